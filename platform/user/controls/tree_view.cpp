// The tree view ("SysTreeView32"; TVS_HASBUTTONS, TVS_HASLINES,
// TVS_LINESATROOT, TVS_SHOWSELALWAYS accepted, buttons drawn, no lines):
// TVM_INSERTITEMW (under TVI_ROOT or an item; after TVI_FIRST, TVI_LAST,
// TVI_SORT (by text, any case) or a sibling; TVIF_TEXT, TVIF_IMAGE,
// TVIF_SELECTEDIMAGE, TVIF_CHILDREN, TVIF_PARAM), TVM_SETITEMW and
// TVM_GETITEMW (TVIF_HANDLE with TVIF_TEXT, TVIF_CHILDREN, TVIF_STATE,
// TVIF_IMAGE, TVIF_SELECTEDIMAGE, TVIF_PARAM), TVM_GETNEXTITEM (TVGN_ROOT,
// TVGN_CHILD, TVGN_NEXT, TVGN_PREVIOUS, TVGN_PARENT, TVGN_CARET), TVM_EXPAND
// (TVE_EXPAND, TVE_COLLAPSE), TVM_SELECTITEM (TVGN_CARET; NULL clears),
// TVM_DELETEITEM (with children; TVI_ROOT all), TVM_SETIMAGELIST
// (TVSIL_NORMAL), TVM_GETCOUNT. TVN_ITEMEXPANDINGW goes to the parent for
// the first TVM_EXPAND of an item and for every expand or collapse from the
// keyboard; a non-zero answer vetoes it.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "control_support.h"
#include "controls.h"
#include "image_list.h"

namespace handset::ui {

namespace {

// Holds a tree of items, shows the expanded part of it as indented rows and lets the keyboard walk
// through it. TreeViewProc creates one TreeState per window at WM_NCCREATE and passes it to the
// handlers. Callers know items by handle; inside, items owns them while roots, children, parent
// and caret are bare pointers into it, so removal must clear all of those. Paint and OnKeyDown
// each rebuild the list of visible rows with Visible instead of keeping one. Expand and Collapse
// may call out to the parent window, after which an item must be looked up again by its handle.
constexpr DWORD kTreeStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | 0x0010u /* no drag */ |
                              TVS_SHOWSELALWAYS;
constexpr UINT kItemMasks = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
// Room for the closing zero is counted in, so a stored text has at most 259 characters.
constexpr std::size_t kMaxText = 260;
constexpr int kIndent = 10;

// Allocated singly and never moved, so pointers to it stay good while the tree around it changes,
// until Erase or a full delete.
struct TreeItem {
    HTREEITEM handle = nullptr;
    std::u16string text;
    int image = 0, selectedImage = 0;
    // Lets an owner fill a branch late: the button shows, and the children can be inserted while
    // it handles TVN_ITEMEXPANDINGW.
    int childrenMark = 0;  // cChildren: 1 shows a button before any child exists
    // TVIS_SELECTED is never stored here; GetItem derives it from the caret.
    UINT state = 0;        // TVIS_EXPANDED, TVIS_EXPANDEDONCE
    LPARAM param = 0;
    TreeItem *parent = nullptr;
    std::vector<TreeItem *> children;
};

struct TreeState {
    // The sole owner of the items, keyed by handle.
    std::unordered_map<UINT_PTR, std::unique_ptr<TreeItem>> items;
    std::vector<TreeItem *> roots;
    // The selected item, or null. It may lie inside a collapsed branch, where Paint and OnKeyDown
    // do not find it among the visible rows.
    TreeItem *caret = nullptr;
    // Next handle: 0x100, then 0x104 and so on. It never goes back, not even when the tree is
    // emptied, so an old handle does not come to mean a new item.
    UINT_PTR next = 0x100;
    HIMAGELIST images = nullptr;
    int top = 0;  // first visible row shown
    HFONT font = nullptr;

    ~TreeState()
    {
        // Gives back the reference taken by TVM_SETIMAGELIST; a list held by nobody else goes with
        // it.
        if (images) ReleaseImageList(images);
    }
    // Null for an unknown or deleted handle; each caller has to check.
    TreeItem *Find(HTREEITEM handle)
    {
        auto it = items.find(reinterpret_cast<UINT_PTR>(handle));
        return it == items.end() ? nullptr : it->second.get();
    }
    // Top-level items have no parent and sit in roots, so inserting, deleting and stepping need no
    // separate case for them.
    std::vector<TreeItem *> &SiblingsOf(TreeItem *parent) { return parent ? parent->children : roots; }
    bool HasChildren(const TreeItem *item) const { return !item->children.empty() || item->childrenMark == 1; }
    bool Expanded(const TreeItem *item) const { return (item->state & TVIS_EXPANDED) != 0; }

    // The items shown, in order (every ancestor expanded).
    void Visible(std::vector<TreeItem *> &out, const std::vector<TreeItem *> &level, int depth,
                 std::vector<int> *depths) const
    {
        for (TreeItem *item : level) {
            out.push_back(item);
            if (depths) depths->push_back(depth);
            if (Expanded(item)) Visible(out, item->children, depth + 1, depths);
        }
    }
    // Removes an item and everything below it. Delete chooses a new caret beforehand; here a caret
    // on an erased item just becomes null.
    void Erase(TreeItem *item)
    {
        // Goes over a copy because each child takes itself out of item->children while the loop
        // runs.
        for (TreeItem *child : std::vector<TreeItem *>(item->children)) Erase(child);
        auto &siblings = SiblingsOf(item->parent);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
        if (caret == item) caret = nullptr;
        // Has to come last: this destroys the item.
        items.erase(reinterpret_cast<UINT_PTR>(item->handle));
    }
};

// Compares character by character with case folded. When one text begins the other, the shorter is
// less; texts that differ only in case are equal.
bool FoldedLess(const std::u16string &a, const std::u16string &b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        WCHAR x = handset::text::FoldCase(a[i]), y = handset::text::FoldCase(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// Asks the parent; true when it let the change go ahead.
bool AskToExpand(HWND window, TreeItem *item, UINT action)
{
    NMTREEVIEWW change{};
    change.action = action;
    change.itemNew.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    change.itemNew.hItem = item->handle;
    change.itemNew.state = item->state;
    change.itemNew.lParam = item->param;
    return NotifyParent(window, &change.hdr, TVN_ITEMEXPANDINGW) == 0;
}

// False when the item does not exist, the parent refused, or the handler deleted the item.
bool Expand(HWND window, const std::shared_ptr<TreeState> &s, HTREEITEM handle, bool fromKeyboard)
{
    TreeItem *item = s->Find(handle);
    if (!item) return false;
    // Set only after a successful expansion, so a vetoed item asks again next time. TVM_SETITEMW
    // can clear TVIS_EXPANDEDONCE to bring the question back.
    bool first = !(item->state & TVIS_EXPANDEDONCE);
    if (fromKeyboard || first) {
        if (!AskToExpand(window, item, TVE_EXPAND)) return false;
        item = s->Find(handle);  // the handler may have changed the tree
        if (!item) return false;
    }
    item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    Redraw(window);
    return true;
}

// Asks the parent only for a key; a collapse by message goes straight through. TVIS_EXPANDEDONCE
// stays set, so a later TVM_EXPAND by message does not ask.
bool Collapse(HWND window, const std::shared_ptr<TreeState> &s, HTREEITEM handle, bool fromKeyboard)
{
    TreeItem *item = s->Find(handle);
    if (!item) return false;
    if (fromKeyboard) {
        if (!AskToExpand(window, item, TVE_COLLAPSE)) return false;
        item = s->Find(handle);
        if (!item) return false;
    }
    // The loop below climbs from the caret's parent: with the caret on C in A > B > C, collapsing
    // A finds A at the second step and moves the caret there.
    item->state &= ~TVIS_EXPANDED;
    // The caret does not stay hidden inside a collapsed branch.
    for (TreeItem *p = s->caret ? s->caret->parent : nullptr; p; p = p->parent)
        if (p == item) s->caret = item;
    Redraw(window);
    return true;
}

// Answers the new handle, or 0 when the request is refused or the named parent does not exist.
LRESULT Insert(HWND window, TreeState &s, const TVINSERTSTRUCTW *insert)
{
    if (!insert || (insert->item.mask & ~kItemMasks))
        HANDSET_UNSUPPORTED("TVM_INSERTITEMW", "TVIF_TEXT, TVIF_IMAGE, TVIF_SELECTEDIMAGE, TVIF_CHILDREN, TVIF_PARAM",
                            ERROR_INVALID_PARAMETER, 0);
    TreeItem *parent = nullptr;
    if (insert->hParent && insert->hParent != TVI_ROOT) {
        parent = s.Find(insert->hParent);
        if (!parent) return 0;
    }
    auto item = std::make_unique<TreeItem>();
    const TVITEMW &in = insert->item;
    // Without a text the item is kept with an empty one.
    if ((in.mask & TVIF_TEXT) && in.pszText) item->text = std::u16string(in.pszText).substr(0, kMaxText - 1);
    if (in.mask & TVIF_IMAGE) item->image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE) item->selectedImage = in.iSelectedImage;
    if (in.mask & TVIF_CHILDREN) item->childrenMark = in.cChildren == 1 ? 1 : 0;
    if (in.mask & TVIF_PARAM) item->param = in.lParam;
    item->parent = parent;
    auto &siblings = s.SiblingsOf(parent);
    std::size_t at;
    HTREEITEM after = insert->hInsertAfter;
    if (after == TVI_FIRST) {
        at = 0;
    } else if (after == TVI_LAST || !after) {
        at = siblings.size();
    } else if (after == TVI_SORT) {
        // Stops before the first sibling with a greater text: "b" among "a" and "c" goes to 1. An
        // equal text goes after the ones already there. The result is in order only if the
        // siblings were.
        at = 0;
        while (at < siblings.size() && !FoldedLess(item->text, siblings[at]->text)) ++at;
    } else {
        TreeItem *a = s.Find(after);
        auto it = a ? std::find(siblings.begin(), siblings.end(), a) : siblings.end();
        // A sibling that is unknown or sits under another parent counts as "last".
        at = it == siblings.end() ? siblings.size() : static_cast<std::size_t>(it - siblings.begin()) + 1;
    }
    auto handle = reinterpret_cast<HTREEITEM>(s.next);
    s.next += 4;
    item->handle = handle;
    // Must come before the next line, which moves the ownership out of item and leaves it null.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), item.get());
    s.items.emplace(reinterpret_cast<UINT_PTR>(handle), std::move(item));
    Redraw(window);
    return reinterpret_cast<LRESULT>(handle);
}

// Fills just the fields named in mask and leaves the rest of the caller's structure as it was.
LRESULT GetItem(TreeState &s, TVITEMW *out)
{
    if (!out || !(out->mask & TVIF_HANDLE) || (out->mask & ~(kItemMasks | TVIF_HANDLE | TVIF_STATE)))
        HANDSET_UNSUPPORTED("TVM_GETITEMW", "TVIF_HANDLE with TVIF_TEXT, TVIF_CHILDREN, TVIF_STATE, TVIF_IMAGE",
                            ERROR_INVALID_PARAMETER, FALSE);
    TreeItem *item = s.Find(out->hItem);
    if (!item) return FALSE;
    if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        // Cut to fit with its closing zero: "folder" with cchTextMax 5 gives "fold".
        std::size_t n = std::min(item->text.size(), static_cast<std::size_t>(out->cchTextMax) - 1);
        std::copy_n(item->text.data(), n, out->pszText);
        out->pszText[n] = 0;
    }
    // Reports 1 for real children as well as for the mark set by the owner.
    if (out->mask & TVIF_CHILDREN) out->cChildren = s.HasChildren(item) ? 1 : 0;
    // A zero stateMask asks for all bits. TVIS_SELECTED is added from the caret.
    if (out->mask & TVIF_STATE)
        out->state = (item->state | (s.caret == item ? TVIS_SELECTED : 0u)) & (out->stateMask ? out->stateMask : ~0u);
    if (out->mask & TVIF_IMAGE) out->iImage = item->image;
    if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = item->selectedImage;
    if (out->mask & TVIF_PARAM) out->lParam = item->param;
    return TRUE;
}

// Changes only the fields named in mask. TVIS_SELECTED is not accepted, since the selection moves
// through TVM_SELECTITEM.
LRESULT SetItem(HWND window, TreeState &s, const TVITEMW *in)
{
    if (!in || !(in->mask & TVIF_HANDLE) || (in->mask & ~(kItemMasks | TVIF_HANDLE | TVIF_STATE)) ||
        ((in->mask & TVIF_STATE) && (in->stateMask & ~(TVIS_EXPANDED | TVIS_EXPANDEDONCE))))
        HANDSET_UNSUPPORTED("TVM_SETITEMW", "TVIF_HANDLE with TVIF_TEXT, TVIF_CHILDREN, TVIF_IMAGE, TVIF_STATE "
                            "(TVIS_EXPANDED, TVIS_EXPANDEDONCE)", ERROR_INVALID_PARAMETER, FALSE);
    TreeItem *item = s.Find(in->hItem);
    if (!item) return FALSE;
    if (in->mask & TVIF_TEXT)
        item->text = in->pszText ? std::u16string(in->pszText).substr(0, kMaxText - 1) : std::u16string();
    if (in->mask & TVIF_CHILDREN) item->childrenMark = in->cChildren == 1 ? 1 : 0;
    // Sets the bits directly: unlike Expand and Collapse it does not ask the parent, and it leaves
    // the caret where it is even if its branch closes.
    if (in->mask & TVIF_STATE) item->state = (item->state & ~in->stateMask) | (in->state & in->stateMask);
    if (in->mask & TVIF_IMAGE) item->image = in->iImage;
    if (in->mask & TVIF_SELECTEDIMAGE) item->selectedImage = in->iSelectedImage;
    if (in->mask & TVIF_PARAM) item->param = in->lParam;
    Redraw(window);
    return TRUE;
}

// Answers a handle, or 0 when there is no such neighbour. It follows the whole tree, whether or
// not the branches are expanded.
LRESULT NextItem(TreeState &s, WPARAM relation, HTREEITEM from)
{
    auto handleOf = [](TreeItem *i) { return reinterpret_cast<LRESULT>(i ? i->handle : nullptr); };
    switch (relation) {
    case TVGN_ROOT: return handleOf(s.roots.empty() ? nullptr : s.roots.front());
    case TVGN_CARET: return handleOf(s.caret);
    case TVGN_CHILD: {
        // The root itself is no item, so its first child is the first top-level item.
        if (!from || from == TVI_ROOT) return handleOf(s.roots.empty() ? nullptr : s.roots.front());
        TreeItem *item = s.Find(from);
        return handleOf(item && !item->children.empty() ? item->children.front() : nullptr);
    }
    case TVGN_PARENT: {
        TreeItem *item = s.Find(from);
        return handleOf(item ? item->parent : nullptr);
    }
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        TreeItem *item = s.Find(from);
        if (!item) return 0;
        auto &siblings = s.SiblingsOf(item->parent);
        auto it = std::find(siblings.begin(), siblings.end(), item);
        if (relation == TVGN_NEXT) return handleOf(it + 1 < siblings.end() ? *(it + 1) : nullptr);
        return handleOf(it != siblings.begin() ? *(it - 1) : nullptr);
    }
    default:
        HANDSET_UNSUPPORTED("TVM_GETNEXTITEM", "TVGN_ROOT, TVGN_CHILD, TVGN_NEXT, TVGN_PREVIOUS, TVGN_PARENT, TVGN_CARET",
                            ERROR_INVALID_PARAMETER, 0);
    }
}

// Takes out one item with its branch, or the whole tree for TVI_ROOT or a null handle.
LRESULT Delete(HWND window, TreeState &s, HTREEITEM handle)
{
    if (!handle || handle == TVI_ROOT) {
        s.items.clear();
        s.roots.clear();
        // Must be reset here, as this path does not go through Erase.
        s.caret = nullptr;
        s.top = 0;
        Redraw(window);
        return TRUE;
    }
    TreeItem *item = s.Find(handle);
    if (!item) return FALSE;
    // A deleted caret moves to the item's parent, else a sibling.
    bool caretInside = false;
    // Climbs from the caret to the root, so a caret deep inside the deleted branch counts too.
    for (TreeItem *c = s.caret; c; c = c->parent)
        if (c == item) caretInside = true;
    TreeItem *heir = nullptr;
    if (caretInside) {
        // Has to be worked out before Erase, which takes the item out of its siblings. With
        // top-level items A, B and C, deleting B passes the caret to C and deleting C passes it to
        // B; with a single item it becomes null.
        auto &siblings = s.SiblingsOf(item->parent);
        auto it = std::find(siblings.begin(), siblings.end(), item);
        heir = item->parent ? item->parent
                            : (it + 1 < siblings.end() ? *(it + 1) : (it != siblings.begin() ? *(it - 1) : nullptr));
    }
    s.Erase(item);
    // Set after Erase, which has cleared the caret on its way through the branch.
    if (caretInside) s.caret = heir;
    Redraw(window);
    return TRUE;
}

// Lays out the visible rows, scrolls so that the caret is in view and draws each row from left to
// right: button, picture, label.
void Paint(HWND window, TreeState &s)
{
    ControlPaint paint(window, s.font);
    HDC dc = paint.dc();
    if (!dc) return;
    RECT client = paint.client();
    FillSolid(dc, client, kControlBack);
    // Zero by zero without a list, so the row height then comes from the font alone.
    SIZE image = ImageSize(s.images);
    int rowHeight = std::max<int>(LineHeight(dc) + 2, image.cy + 2);
    int rows = std::max(1, static_cast<int>(client.bottom - client.top) / rowHeight);
    std::vector<TreeItem *> shown;
    std::vector<int> depths;
    s.Visible(shown, s.roots, 0, &depths);
    // A caret inside a collapsed branch is not found, and the view then stays where it was.
    auto caretAt = std::find(shown.begin(), shown.end(), s.caret);
    if (caretAt != shown.end()) {
        int c = static_cast<int>(caretAt - shown.begin());
        if (c < s.top) s.top = c;
        // With 4 rows, top 0 and the caret in row 6, top becomes 3 and rows 3 to 6 are shown.
        if (c >= s.top + rows) s.top = c - rows + 1;
    }
    // Collapsing or deleting can shorten the list below the old top; 10 rows with 4 fitting allow
    // 6 at most.
    s.top = std::clamp(s.top, 0, std::max(0, static_cast<int>(shown.size()) - rows));
    COLORREF ink = paint.enabled() ? kControlText : kGrayText;
    int button = 7;
    for (int i = s.top; i < static_cast<int>(shown.size()) && i < s.top + rows; ++i) {
        TreeItem *item = shown[static_cast<std::size_t>(i)];
        int y = client.top + (i - s.top) * rowHeight;
        // Each level moves 10 pixels to the right: at depth 2 in a client area starting at 0, x is
        // 22.
        int x = client.left + 2 + depths[static_cast<std::size_t>(i)] * kIndent;
        if (s.HasChildren(item)) {
            RECT box{x, y + (rowHeight - button) / 2, x + button, y + (rowHeight - button) / 2 + button};
            FrameSolid(dc, box, kControlBorder);
            // The box is 7 pixels square, so its middle line is 3 below the top. The flat bar
            // alone makes a minus for an expanded item; the upright one added below makes a plus.
            int my = box.top + button / 2;
            FillSolid(dc, RECT{box.left + 2, my, box.right - 2, my + 1}, ink);
            if (!s.Expanded(item)) FillSolid(dc, RECT{box.left + button / 2, box.top + 2, box.left + button / 2 + 1,
                                                      box.bottom - 2}, ink);
        }
        // Added for items without a button too, so that the labels of one level line up.
        x += button + 2;
        bool selected = item == s.caret;
        if (s.images) {
            // An index outside the list draws nothing, but the picture's width is still left free.
            DrawImage(s.images, selected ? item->selectedImage : item->image, dc, x, y + (rowHeight - image.cy) / 2);
            x += image.cx + 2;
        }
        SIZE text{};
        GetTextExtentPoint32W(dc, item->text.data(), static_cast<int>(item->text.size()), &text);
        // The selection bar is as wide as the text plus 4 pixels and ends at the client's right
        // edge.
        RECT label{x, y, std::min<LONG>(client.right, x + text.cx + 4), y + rowHeight};
        if (selected) FillSolid(dc, label, kSelectionBack);
        label.left += 2;
        DrawLine(dc, item->text, label, selected ? kSelectionText : ink, DT_LEFT);
    }
}

// Up and down step through the visible rows, right opens a branch and then enters it, left closes
// it and then goes to its parent. Moving the caret sends no notification.
LRESULT OnKeyDown(HWND window, const std::shared_ptr<TreeState> &s, WPARAM key)
{
    std::vector<TreeItem *> shown;
    s->Visible(shown, s->roots, 0, nullptr);
    if (shown.empty()) return 0;
    auto at = std::find(shown.begin(), shown.end(), s->caret);
    // A hidden caret counts as none, so up or down restarts at the first row and left or right do
    // nothing.
    TreeItem *caret = at == shown.end() ? nullptr : *at;
    switch (key) {
    case VK_UP:
    case VK_DOWN: {
        TreeItem *next;
        if (!caret) next = shown.front();
        else if (key == VK_UP) next = at == shown.begin() ? caret : *(at - 1);
        else next = at + 1 < shown.end() ? *(at + 1) : caret;
        if (next != s->caret) {
            s->caret = next;
            Redraw(window);
        }
        return 0;
    }
    case VK_RIGHT:
        if (!caret || !s->HasChildren(caret)) return 0;
        if (!s->Expanded(caret)) {
            // Passes the handle, not the pointer, because Expand has to look the item up again
            // after asking the parent.
            Expand(window, s, caret->handle, true);
        } else if (!caret->children.empty()) {
            // The item is already open, so a second press enters it. One that only carries the
            // children mark has nowhere to go.
            s->caret = caret->children.front();
            Redraw(window);
        }
        return 0;
    case VK_LEFT:
        if (!caret) return 0;
        if (s->Expanded(caret)) {
            Collapse(window, s, caret->handle, true);
        } else if (caret->parent) {
            s->caret = caret->parent;
            Redraw(window);
        }
        return 0;
    default: return 0;
    }
}

} // namespace

// Judged by the tree state kept for the window; a null handle answers false.
bool IsTreeView(HWND control) { return control && StatesOf<TreeState>().Find(control) != nullptr; }

LRESULT CALLBACK TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        if ((static_cast<DWORD>(create->style) & 0xFFFFu) & ~kTreeStyles)
            HANDSET_UNSUPPORTED("SysTreeView32", "styles beyond TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT, "
                                "TVS_SHOWSELALWAYS", ERROR_INVALID_FLAGS, FALSE);
        StatesOf<TreeState>().Create(window);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto s = StatesOf<TreeState>().Find(window);
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case TVM_INSERTITEMW: return Insert(window, *s, reinterpret_cast<const TVINSERTSTRUCTW *>(lParam));
    case TVM_GETITEMW: return GetItem(*s, reinterpret_cast<TVITEMW *>(lParam));
    case TVM_SETITEMW: return SetItem(window, *s, reinterpret_cast<const TVITEMW *>(lParam));
    case TVM_GETNEXTITEM: return NextItem(*s, wParam, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETCOUNT: return static_cast<LRESULT>(s->items.size());
    case TVM_EXPAND: {
        auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (wParam == TVE_EXPAND) return Expand(window, s, item, false) ? TRUE : FALSE;
        if (wParam == TVE_COLLAPSE) return Collapse(window, s, item, false) ? TRUE : FALSE;
        HANDSET_UNSUPPORTED("TVM_EXPAND", "TVE_EXPAND or TVE_COLLAPSE", ERROR_INVALID_PARAMETER, FALSE);
    }
    case TVM_SELECTITEM: {
        if (wParam != TVGN_CARET)
            HANDSET_UNSUPPORTED("TVM_SELECTITEM", "TVGN_CARET", ERROR_INVALID_PARAMETER, FALSE);
        auto handle = reinterpret_cast<HTREEITEM>(lParam);
        TreeItem *item = handle ? s->Find(handle) : nullptr;
        // An unknown handle leaves the selection alone, whereas a null one clears it.
        if (handle && !item) return FALSE;
        // Does not open the branches above the item, so the new caret may stay out of sight.
        s->caret = item;
        Redraw(window);
        return TRUE;
    }
    case TVM_DELETEITEM: return Delete(window, *s, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SETIMAGELIST: {
        if (wParam != TVSIL_NORMAL)
            HANDSET_UNSUPPORTED("TVM_SETIMAGELIST", "TVSIL_NORMAL", ERROR_INVALID_PARAMETER, 0);
        auto list = reinterpret_cast<HIMAGELIST>(lParam);
        HIMAGELIST previous = s->images;
        // The new list is held before the old one is released. If the same list is set again, its
        // count goes from 1 to 2 and back; in the other order it would drop to 0 and the list
        // would be gone. A list that no longer exists is stored as null.
        if (list && !HoldImageList(list)) list = nullptr;
        s->images = list;
        if (previous) ReleaseImageList(previous);
        Redraw(window);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_KEYDOWN: return OnKeyDown(window, s, wParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return PaintedControlDefault(window, message, wParam, lParam, *s, Paint, FocusLook::Shown);
    }
}

} // namespace handset::ui
