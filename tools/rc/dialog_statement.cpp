/*
 * Parses one DIALOG statement and turns it into the bytes of a dialog template. ReadDialog takes
 * the frame, the optional statements and then one control after another through ReadControl, all
 * from the same reader, so the order of the calls is the grammar. Writing starts only after the
 * whole block is read, because the template's head holds the control count and a style that
 * depends on the caption and font. What the script gets wrong ends in the reader's Fail, and the
 * code after such a call relies on it not returning.
 */
#include "dialog_statement.h"

#include <optional>

#include "window_styles.h"

namespace rc {

namespace {

using namespace styles;

// ReadDialog also uses one of these for the dialog's own frame, where only the rectangle is filled
// in.
struct Control {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    // Signed, so a position may be negative; the cast to an unsigned word on output keeps the
    // bits, and -1 is written as 0xFFFF.
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    // Zero means no predefined class, and then className is what gets written.
    std::uint16_t atom = 0;    // a predefined class, else the name
    std::u16string className;
    std::u16string text;
};

// One keyword's row in the table below; hasText tells whether a string and a comma come before the
// id.
struct ControlKind {
    const char *keyword;
    bool hasText;
    std::uint16_t atom;
    std::uint32_t defaults;
};

// The control statements and what each one is when its style is not given.
const ControlKind kKinds[] = {
    {"LTEXT", true, kStaticAtom, kStaticLeft | kGroup},
    {"CTEXT", true, kStaticAtom, kStaticCenter | kGroup},
    {"RTEXT", true, kStaticAtom, kStaticRight | kGroup},
    {"EDITTEXT", false, kEditAtom, kEditLeft | kBorder | kTabStop},
    {"LISTBOX", false, kListBoxAtom, kListNotify | kBorder},
    {"AUTOCHECKBOX", true, kButtonAtom, kAutoCheckBox | kTabStop},
};

// Ignores case for ASCII letters only; other characters must be equal as they stand.
bool SameLetters(const std::u16string &a, const char *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] - u'A' + u'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != static_cast<char16_t>(y)) return false;
    }
    // Both strings must end together, otherwise "edit" would match "edits".
    return i == a.size() && !b[i];
}

// The predefined classes by name, as the platform's compiler turns them into atoms.
std::uint16_t AtomOf(const std::u16string &className)
{
    static const std::pair<const char *, std::uint16_t> kAtoms[] = {
        {"button", kButtonAtom}, {"edit", kEditAtom}, {"static", kStaticAtom}, {"listbox", kListBoxAtom}};
    for (const auto &[name, atom] : kAtoms)
        if (SameLetters(className, name)) return atom;
    // No atom has this value, so ReadDialog takes it as the sign to write the class by name.
    return 0;
}

// Starts at x itself: a comma before it is the caller's to take, because a control has one there
// and the dialog's frame does not.
void ReadRectangle(StatementReader &reader, Control &control)
{
    control.x = reader.Coordinate("x");
    reader.ExpectComma("y");
    control.y = reader.Coordinate("y");
    reader.ExpectComma("the width");
    control.cx = reader.Coordinate("width");
    reader.ExpectComma("the height");
    control.cy = reader.Coordinate("height");
}

// Handles two layouts. The keyword controls have the rectangle first and optional styles after it;
// CONTROL names its class and style before the rectangle, and only its extended style is optional.
Control ReadControl(StatementReader &reader)
{
    Token keyword = reader.Take();
    Control control;
    const ControlKind *kind = nullptr;
    // CONTROL has no row in kKinds, since its class and style come from the script.
    bool generic = keyword.kind == TokenKind::Identifier && keyword.text == "CONTROL";
    for (const ControlKind &k : kKinds)
        if (keyword.kind == TokenKind::Identifier && keyword.text == k.keyword) kind = &k;
    // Past this check either generic is set or kind points to a row, which the uses of kind below
    // depend on.
    if (!kind && !generic)
        reader.Fail(keyword, "control statement expected (LTEXT, CTEXT, RTEXT, EDITTEXT, LISTBOX, AUTOCHECKBOX, "
                             "CONTROL), found " + StatementReader::Describe(keyword));

    // generic is tested first because kind is null for CONTROL.
    if (generic || kind->hasText) {
        control.text = reader.ExpectString("control text").string;
        reader.ExpectComma("the control id");
    }
    control.id = reader.Word("control id");
    if (generic) {
        reader.ExpectComma("the control class");
        Token cls = reader.Take();
        if (cls.kind == TokenKind::String) {
            control.className = cls.string;
        } else if (cls.kind == TokenKind::Identifier &&
                   (cls.text == "BUTTON" || cls.text == "EDIT" || cls.text == "STATIC" || cls.text == "LISTBOX")) {
            // These four words are plain ASCII, so widening them character by character gives
            // correct UTF-16.
            control.className = std::u16string(cls.text.begin(), cls.text.end());
        } else {
            reader.Fail(cls, "control class expected, found " + StatementReader::Describe(cls));
        }
        if (control.className.empty()) reader.Fail(cls, "empty control class");
        // A quoted "Button" gets the same atom as the bare word BUTTON; a class outside the table
        // gets 0 and keeps its name.
        control.atom = AtomOf(control.className);
        reader.ExpectComma("the control style");
        // The base holds no class defaults here, so a border or tab stop has to be written out in
        // the script.
        control.style = reader.Style("control style", kChild | kVisible);
        reader.ExpectComma("x");
        ReadRectangle(reader, control);
        if (reader.TakePunct(",")) control.exStyle = reader.Style("extended style", 0);
        return control;
    }
    reader.ExpectComma("x");
    ReadRectangle(reader, control);
    control.atom = kind->atom;
    control.style = kind->defaults | kChild | kVisible;
    if (reader.TakePunct(",")) {
        // The defaults go in as the base, so the script's style can add to them or take bits away.
        control.style = reader.Style("control style", control.style);
        // An extended style can only follow a style, as both are told apart by position alone.
        if (reader.TakePunct(",")) control.exStyle = reader.Style("extended style", 0);
    }
    return control;
}

} // namespace

Resource ReadDialog(StatementReader &reader, const ResourceId &name, const Token &keyword)
{
    reader.SkipMemoryOptions();
    Control frame;
    ReadRectangle(reader, frame);

    // Optional, because a written STYLE 0 differs from no STYLE at all: the first is kept and the
    // second gets the defaults.
    std::optional<std::uint32_t> style;
    std::uint32_t exStyle = 0;
    std::optional<std::u16string> caption;
    std::optional<std::pair<std::uint16_t, std::u16string>> font;
    // The statements may come in any order, and a repeated one replaces the earlier value.
    while (true) {
        // Only peeked at, so that the word which ends the loop is still there for Open.
        Token next = reader.Peek();
        if (next.kind != TokenKind::Identifier) break;
        if (next.text == "STYLE") {
            reader.Take();
            style = reader.Style("dialog style", 0);
        } else if (next.text == "EXSTYLE") {
            reader.Take();
            exStyle = reader.Style("extended style", 0);
        } else if (next.text == "CAPTION") {
            reader.Take();
            caption = reader.ExpectString("caption").string;
        } else if (next.text == "FONT") {
            reader.Take();
            auto points = static_cast<std::uint16_t>(reader.Number("point size", 1, 0x7FFF));
            reader.ExpectComma("the font's face");
            Token face = reader.ExpectString("font face");
            if (face.string.empty()) reader.Fail(face, "empty font face");
            font.emplace(points, face.string);
        } else if (next.text == "MENU" || next.text == "CLASS" || next.text == "LANGUAGE" || next.text == "VERSION" ||
                   next.text == "CHARACTERISTICS") {
            // Refused by name here; otherwise the word would end the loop and be met where the
            // block should open.
            reader.Fail(next, next.text + " is not offered in a dialog: the handset's dialogs have no menu or class");
        } else {
            break;
        }
    }

    std::vector<Control> controls;
    Token open = reader.Open("DIALOG");
    while (!reader.AtClose(open)) controls.push_back(ReadControl(reader));
    // The template stores the count in 16 bits, and a larger one would be cut short by the cast
    // below.
    if (controls.size() > 0xFFFF) reader.Fail(open, "more than 65535 controls");

    // A written STYLE is taken as it stands. The defaults apply only without one, and include
    // kCaption only when there is a caption.
    std::uint32_t dialogStyle = style ? *style : (kPopup | kBorder | kSysMenu | (caption ? kCaption : 0));
    // The flag and the font fields must agree: a reader of the template looks for a size and face
    // only when the flag is set, and would otherwise take the wrong bytes for them.
    if (font) dialogStyle |= kSetFont;
    else if (dialogStyle & kSetFont) reader.Fail(keyword, "DS_SETFONT needs a FONT statement");

    // The writes below follow the template's field order, so none may be moved.
    BinaryWriter out;
    out.Dword(dialogStyle);
    out.Dword(exStyle);
    out.Word(static_cast<std::uint16_t>(controls.size()));
    out.Word(static_cast<std::uint16_t>(frame.x));
    out.Word(static_cast<std::uint16_t>(frame.y));
    out.Word(static_cast<std::uint16_t>(frame.cx));
    out.Word(static_cast<std::uint16_t>(frame.cy));
    out.Word(0); // no menu
    out.Word(0); // the standard dialog class
    out.Text(caption.value_or(u""));
    if (font) {
        out.Word(font->first);
        out.Text(font->second);
    }
    for (const Control &c : controls) {
        // Texts vary in length, so the previous item can end off a 4-byte boundary, and the
        // template requires each item to start on one.
        out.AlignToDword();
        out.Dword(c.style);
        out.Dword(c.exStyle);
        out.Word(static_cast<std::uint16_t>(c.x));
        out.Word(static_cast<std::uint16_t>(c.y));
        out.Word(static_cast<std::uint16_t>(c.cx));
        out.Word(static_cast<std::uint16_t>(c.cy));
        out.Word(c.id);
        if (c.atom) {
            // 0xFFFF marks the next word as an atom; without it the word would be read as the
            // first character of a class name.
            out.Word(0xFFFF);
            out.Word(c.atom);
        } else {
            out.Text(c.className);
        }
        out.Text(c.text);
        out.Word(0); // no creation data
    }

    Resource resource;
    resource.type = ResourceId::Number(kTypeDialog);
    resource.name = name;
    resource.bytes = out.Take();
    resource.where = keyword.where;
    return resource;
}

} // namespace rc
