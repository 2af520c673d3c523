// Parents, owners, siblings and finding windows, for this program's windows
// and, through the device's record, for other programs' windows.
#include <algorithm>

#include "platform/ipc/device_windows.h"
#include "window_tree.h"

using namespace handset::user;
using handset::ipc::WindowRecord;

namespace {

// The device's records: top-level windows in the device's order, then
// children.
std::vector<WindowRecord> Records() { return handset::ipc::DeviceWindows(); }

// The result points into the vector, so it holds only as long as the vector lives unchanged.
// GetWindow also relies on it being the very element's address.
const WindowRecord *FindIn(const std::vector<WindowRecord> &records, std::uint32_t handle)
{
    for (const auto &r : records)
        if (r.handle == handle) return &r;
    return nullptr;
}

// Siblings of a record in Z order: children of the same parent, or the
// device's top-level order.
std::vector<const WindowRecord *> SiblingsOf(const std::vector<WindowRecord> &records, std::uint32_t parent)
{
    std::vector<const WindowRecord *> siblings;
    for (const auto &r : records)
        if (r.parent == parent) siblings.push_back(&r);
    // Children are ordered by the z that PublishLocked wrote, their index in the parent's list, so
    // records with z 2, 0, 1 come out as 0, 1, 2 and the topmost is first.
    if (parent != 0)
        std::stable_sort(siblings.begin(), siblings.end(),
                         [](const WindowRecord *a, const WindowRecord *b) { return a->z < b->z; });
    return siblings;  // top-level records already come in the device's order
}

// A null pattern matches any text; otherwise the whole text must match, ignoring case.
bool TextMatches(LPCWSTR wanted, const std::u16string &have)
{
    return !wanted || _wcsicmp(wanted, have.c_str()) == 0;
}

} // namespace

namespace handset::user {

// The lock covers only the local lookup and is released before the device is asked. No record is
// needed here, just whether one exists.
bool IsWindowHandle(HWND window)
{
    {
        WmLock lock;
        if (FindLocked(window)) return true;
    }
    return handset::ipc::FindWindowRecord(HandleValue(window), nullptr);
}

} // namespace handset::user

HWND GetParent(HWND window)
{
    {
        WmLock lock;
        if (Window *w = FindLocked(window)) {
            // The parent is preferred to the owner. A live window with neither gives nullptr
            // without touching the last error, which sets it apart from the bad handle below.
            if (w->parent) return w->parent->handle;
            if (w->owner) return w->owner->handle;
            return nullptr;
        }
    }
    WindowRecord r;
    if (!handset::ipc::FindWindowRecord(HandleValue(window), &r)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return HandleFrom(r.parent ? r.parent : r.owner);
}

HWND GetWindow(HWND window, UINT command)
{
    // The GW_ commands run from 0 to GW_CHILD, so one unsigned comparison rejects the rest.
    if (command > GW_CHILD) HANDSET_UNSUPPORTED("GetWindow", "command", ERROR_INVALID_PARAMETER, nullptr);
    // The device's record answers for every program alike; this program's own
    // record is kept up to date with each change.
    std::vector<WindowRecord> records = Records();
    const WindowRecord *r = FindIn(records, HandleValue(window));
    if (!r) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (command == GW_OWNER) return HandleFrom(r->owner);
    if (command == GW_CHILD) {
        auto children = SiblingsOf(records, r->handle);
        return children.empty() ? nullptr : HandleFrom(children.front()->handle);
    }
    auto siblings = SiblingsOf(records, r->parent);
    // The sibling pointers and r point into the same vector, and r has the parent searched for, so
    // r is found and the list is not empty. With siblings A, B, C from the top, B gives C as next
    // and A as previous, while C has no next.
    auto it = std::find(siblings.begin(), siblings.end(), r);
    switch (command) {
    case GW_HWNDFIRST: return HandleFrom(siblings.front()->handle);
    case GW_HWNDLAST: return HandleFrom(siblings.back()->handle);
    case GW_HWNDNEXT: return (it + 1) != siblings.end() ? HandleFrom((*(it + 1))->handle) : nullptr;
    case GW_HWNDPREV: return it != siblings.begin() ? HandleFrom((*(it - 1))->handle) : nullptr;
    default: return nullptr;
    }
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param)
{
    if (!callback) HANDSET_UNSUPPORTED("EnumWindows", "a callback", ERROR_INVALID_PARAMETER, FALSE);
    // Handles are copied out before the first callback, so callbacks may create or destroy windows
    // without disturbing the loop.
    std::vector<std::uint32_t> handles;
    for (const auto &r : Records())
        if (r.parent == 0) handles.push_back(r.handle);
    for (std::uint32_t h : handles) {
        if (!IsWindowHandle(HandleFrom(h))) continue;  // went while the callback ran
        if (!callback(HandleFrom(h), param)) break;
    }
    return TRUE;
}

// Gathers the handles under the lock but calls back without it, so that a callback can send
// messages or change the tree.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param)
{
    if (!callback) HANDSET_UNSUPPORTED("EnumChildWindows", "a callback", ERROR_INVALID_PARAMETER, FALSE);
    std::vector<HWND> handles;
    {
        WmLock lock;
        Window *p = FindLocked(parent);
        if (!p) HANDSET_UNSUPPORTED("EnumChildWindows", "a window of this program", ERROR_INVALID_WINDOW_HANDLE, FALSE);
        std::vector<Window *> all;
        CollectSubtree(p, all);
        // CollectSubtree puts the window itself first, so index 0 is skipped. If P has children A
        // and B, and A has child A1, the callbacks get A, A1, B.
        for (std::size_t i = 1; i < all.size(); ++i) handles.push_back(all[i]->handle);
    }
    for (HWND h : handles) {
        // An earlier callback may have destroyed this window.
        if (!IsWindowHandle(h)) continue;
        if (!callback(h, param)) break;
    }
    return TRUE;
}

// Looks at top-level windows in the device's order and returns the first for which both class and
// title match. Either may be null to leave it out of the test.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    if (className && IS_INTRESOURCE(className))
        HANDSET_UNSUPPORTED("FindWindowW", "class atoms", ERROR_INVALID_PARAMETER, nullptr);
    for (const auto &r : Records()) {
        if (r.parent != 0) continue;
        if (TextMatches(className, r.className) && TextMatches(windowName, r.text)) return HandleFrom(r.handle);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

// Windows of this program are answered from the record too, since PublishLocked writes the process
// and thread ids there.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    WindowRecord r;
    if (!handset::ipc::FindWindowRecord(HandleValue(window), &r)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId) *processId = static_cast<DWORD>(r.processId);
    return r.threadId;
}

// Searches direct children only, not deeper descendants. If several share an id, the topmost wins,
// because the list is in Z order.
HWND GetDlgItem(HWND parent, int id)
{
    WmLock lock;
    Window *p = CheckLocked(parent);
    if (!p) return nullptr;
    for (Window *c : p->children)
        if (c->id == id) return c->handle;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    WmLock lock;
    Window *w = CheckLocked(window);
    if (!w) return 0;
    // A top-level window gives 0 whatever id is stored in it, and the last error stays as it was.
    return w->parent ? static_cast<int>(w->id) : 0;
}
