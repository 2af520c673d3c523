// Reading dialog templates. Every read is bounded by the resource's size
// when it is known, so a damaged template is refused, never overrun.
#include "dialog_template.h"

#include <cstring>
#include <limits>

namespace handset::ui {

namespace {

// Turns the bytes of a template into a DialogTemplate, or names the first problem met.
// ReadDialogTemplate hands the work to ReadTemplateBody, which goes through the bytes once with a
// Reader: header, menu, class, title, font, then the items. The order is fixed, since each field
// starts where the one before it ended. A refusal can leave the output partly filled, so it is
// meaningful only after Ok.
constexpr DWORD kDialogStyles = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | WS_CLIPSIBLINGS |
                                WS_CLIPCHILDREN | DS_SETFONT | DS_MODALFRAME | DS_CENTER | DS_3DLOOK | DS_FIXEDSYS |
                                DS_SETFOREGROUND | DS_NOIDLEMSG | DS_ABSALIGN;
constexpr std::size_t kMaxText = 1024;  // when only the pointer is known
constexpr WORD kMaxItems = 255;

// A cursor over the template whose offset at_ never passes size_. A failed read ends the parse, so
// nothing restores the offset after one.
class Reader {
public:
    // Size 0 means unknown: the limit becomes the largest size_t, and bounded_ makes Text apply
    // its own cap instead.
    Reader(const BYTE *data, std::size_t size)
        : data_(data), size_(size ? size : std::numeric_limits<std::size_t>::max()), bounded_(size != 0)
    {
    }
    bool Bytes(void *out, std::size_t n)
    {
        // Compares with what is left, which cannot wrap because at_ is at most size_; at_ + n
        // could overflow and pass.
        if (size_ - at_ < n) return false;
        std::memcpy(out, data_ + at_, n);
        at_ += n;
        return true;
    }
    bool Word(WORD *out) { return Bytes(out, 2); }
    bool Text(std::u16string *out)
    {
        out->clear();
        for (WORD c; Word(&c);) {
            if (c == 0) return true;
            // Tested after the terminator, so a text of exactly 1024 characters passes and a
            // 1025th character is refused.
            if (!bounded_ && out->size() >= kMaxText) return false;
            out->push_back(static_cast<char16_t>(c));
        }
        return false;
    }
    // A text or 0xFFFF and an ordinal.
    bool TextOrOrdinal(std::u16string *text, WORD *ordinal, bool *isOrdinal)
    {
        WORD first;
        if (!Word(&first)) return false;
        if (first == 0xFFFF) {
            *isOrdinal = true;
            text->clear();
            return Word(ordinal);
        }
        *isOrdinal = false;
        if (first == 0) {
            text->clear();
            return true;
        }
        // The word just read was the text's first character; stepping back lets Text read it
        // again.
        at_ -= 2;
        return Text(text);
    }
    bool Skip(std::size_t n)
    {
        if (size_ - at_ < n) return false;
        at_ += n;
        return true;
    }
    // Counts from the template's start: offset 26 skips 2 bytes, and the outer remainder makes
    // offset 28 skip 0 instead of 4.
    bool AlignToDword() { return Skip((4 - at_ % 4) % 4); }

private:
    const BYTE *data_;
    std::size_t size_;
    bool bounded_;
    std::size_t at_ = 0;
};

// Null for any other atom, which ReadTemplateBody turns into a refusal.
const char16_t *ClassOfAtom(WORD atom)
{
    switch (atom) {
    case DLG_CLASS_BUTTON: return WC_BUTTONW;
    case DLG_CLASS_EDIT: return WC_EDITW;
    case DLG_CLASS_STATIC: return WC_STATICW;
    case DLG_CLASS_LISTBOX: return WC_LISTBOXW;
    default: return nullptr;
    }
}

// ReadDialogTemplate recognises this problem by its address, not its text, so each cut-short
// failure must pass this constant and not a literal with the same words.
constexpr const char *kCutShort = "a template cut short";

// Always false, so a caller can record the problem and leave in one return statement.
bool Fail(const char **problem, const char *what)
{
    *problem = what;
    return false;
}

bool ReadTemplateBody(const void *bytes, std::size_t size, DialogTemplate *out, const char **problem);

} // namespace

TemplateCheck ReadDialogTemplate(const void *bytes, std::size_t size, DialogTemplate *out, const char **problem)
{
    *problem = "";
    if (!bytes) {
        *problem = "no template";
        return TemplateCheck::Damaged;
    }
    if (ReadTemplateBody(bytes, size, out, problem)) return TemplateCheck::Ok;
    return *problem == kCutShort ? TemplateCheck::Damaged : TemplateCheck::Unsupported;
}

namespace {

bool ReadTemplateBody(const void *bytes, std::size_t size, DialogTemplate *out, const char **problem)
{
    Reader reader(static_cast<const BYTE *>(bytes), size);
    DLGTEMPLATE head;
    if (!reader.Bytes(&head, sizeof head)) return Fail(problem, kCutShort);
    // An extended template begins with the words 1 and 0xFFFF, which read as a style give
    // 0xFFFF0001. Tested before the style mask, which would refuse it too but with a misleading
    // problem.
    if ((head.style & 0xFFFF) == 0x0001 && (head.style >> 16) == 0xFFFF)
        return Fail(problem, "an extended template (DLGTEMPLATEEX)");
    if (head.style & ~kDialogStyles) return Fail(problem, "dialog styles beyond the honoured ones");
    if (head.cdit > kMaxItems) return Fail(problem, "more than 255 controls");
    out->style = head.style;
    out->exStyle = head.dwExtendedStyle;
    out->x = head.x;
    out->y = head.y;
    out->cx = head.cx;
    out->cy = head.cy;

    std::u16string text;
    WORD ordinal = 0;
    bool isOrdinal = false;
    if (!reader.TextOrOrdinal(&text, &ordinal, &isOrdinal)) return Fail(problem, kCutShort);
    // No menu is a single zero word, which arrives here as an empty text. The class after it
    // follows the same rule.
    if (isOrdinal || !text.empty()) return Fail(problem, "a dialog menu");
    if (!reader.TextOrOrdinal(&text, &ordinal, &isOrdinal)) return Fail(problem, kCutShort);
    if (isOrdinal || !text.empty()) return Fail(problem, "a dialog class other than the default");
    if (!reader.Text(&out->title)) return Fail(problem, kCutShort);
    // Size and face are in the bytes only with this style; reading them without it would consume
    // the start of the first item.
    out->hasFont = (head.style & DS_SETFONT) != 0;
    if (out->hasFont && (!reader.Word(&out->pointSize) || !reader.Text(&out->face)))
        return Fail(problem, kCutShort);

    out->items.clear();
    for (WORD i = 0; i < head.cdit; ++i) {
        DLGITEMTEMPLATE raw;
        // The texts before an item have any length, so each item is aligned first. With an 18-byte
        // header, empty menu and class, the title "A" and no font, the offset is 26 and the first
        // item starts at 28.
        if (!reader.AlignToDword() || !reader.Bytes(&raw, sizeof raw)) return Fail(problem, kCutShort);
        DialogItem item;
        item.style = raw.style;
        item.exStyle = raw.dwExtendedStyle;
        item.x = raw.x;
        item.y = raw.y;
        item.cx = raw.cx;
        item.cy = raw.cy;
        item.id = raw.id;
        if (!reader.TextOrOrdinal(&item.className, &ordinal, &isOrdinal)) return Fail(problem, kCutShort);
        if (isOrdinal) {
            const char16_t *name = ClassOfAtom(ordinal);
            if (!name) return Fail(problem, "a control class atom other than button, edit, static and listbox");
            item.className = name;
        } else if (item.className.empty()) {
            return Fail(problem, "a control without a class");
        }
        if (!reader.TextOrOrdinal(&item.text, &ordinal, &isOrdinal)) return Fail(problem, kCutShort);
        if (isOrdinal) return Fail(problem, "a control text given by ordinal");
        // Values 0 to 2 leave nothing to skip, and the test also keeps the subtraction from going
        // below zero. A value of 6 skips 4 bytes; the data is not kept.
        WORD extra = 0;
        if (!reader.Word(&extra)) return Fail(problem, kCutShort);
        // The creation data's size counts its own size word.
        if (extra > 2 && !reader.Skip(extra - 2u)) return Fail(problem, kCutShort);
        out->items.push_back(std::move(item));
    }
    return true;
}

} // namespace

} // namespace handset::ui
