/*
 * Parses a MENU statement into a tree of items and then writes that tree as the binary template.
 * ReadMenu drives both passes: ReadItems reads one level and calls itself for each pop-up, and
 * Write walks the finished tree in the same order. The tree is needed because the end flag belongs
 * on the last item of a level, which is known only once the whole level has been read. Empty
 * levels are refused on the way in, since they would have no item to carry that flag.
 */
#include "menu_statement.h"

#include <memory>

#include "window_styles.h"

namespace rc {

namespace {

using namespace styles;

// A separator is an Item left at its defaults. A pop-up carries kMenuPopup in flags and leaves id
// at 0, which Write does not emit for it.
struct Item {
    std::uint16_t flags = 0;
    std::uint16_t id = 0;
    std::u16string text;
    std::vector<Item> items; // a pop-up's
};

// The refusal text in ReadItems spells this number out, so change both together.
constexpr int kMaxDepth = 8;

// The option words after an item; commas between them are optional.
std::uint16_t ReadOptions(StatementReader &reader)
{
    std::uint16_t flags = 0;
    while (true) {
        bool comma = reader.PeekPunct(",");
        if (comma) reader.Take();
        Token next = reader.Peek();
        // Zero stands for "not an option word", which works only while each option constant is
        // nonzero.
        std::uint16_t flag = 0;
        if (next.kind == TokenKind::Identifier) {
            if (next.text == "GRAYED") flag = kMenuGrayed;
            else if (next.text == "CHECKED") flag = kMenuChecked;
            else if (next.text == "INACTIVE") flag = kMenuInactive;
        }
        // Without a comma, a word that is no option simply ends the list and stays unread for the
        // caller, such as the next MENUITEM. After a comma an option must follow, so "id,
        // MENUITEM" is refused.
        if (!flag) {
            if (comma) reader.Fail(next, "menu option expected (GRAYED, CHECKED, INACTIVE), found " +
                                             StatementReader::Describe(next));
            return flags;
        }
        reader.Take();
        flags |= flag;
    }
}

std::vector<Item> ReadItems(StatementReader &reader, int depth)
{
    Token open = reader.Open("MENU");
    std::vector<Item> items;
    while (!reader.AtClose(open)) {
        Token keyword = reader.Take();
        Item item;
        if (keyword.kind == TokenKind::Identifier && keyword.text == "MENUITEM") {
            if (reader.PeekWord("SEPARATOR")) {
                reader.Take();
            } else {
                item.text = reader.ExpectString("menu item text").string;
                reader.ExpectComma("the item's id");
                item.id = reader.Word("menu item id");
                item.flags = ReadOptions(reader);
            }
        } else if (keyword.kind == TokenKind::Identifier && keyword.text == "POPUP") {
            // The top level is depth 0, so pop-ups at depths 0 to 7 pass and a ninth nested one is
            // refused before its body is read.
            if (depth >= kMaxDepth) reader.Fail(keyword, "pop-ups nested more than 8 deep");
            item.text = reader.ExpectString("pop-up text").string;
            item.flags = static_cast<std::uint16_t>(ReadOptions(reader) | kMenuPopup);
            item.items = ReadItems(reader, depth + 1);
            if (item.items.empty()) reader.Fail(keyword, "a pop-up needs at least one item");
        } else {
            reader.Fail(keyword, "MENUITEM or POPUP expected, found " + StatementReader::Describe(keyword));
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Each item is its flags, its id unless it is a pop-up, its text, then a pop-up's children. For
// POPUP "File" holding "Open" and "Exit", followed by "Help", the order is File, Open, Exit, Help,
// with the end flag on Exit and on Help.
void Write(BinaryWriter &out, const std::vector<Item> &items)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item &item = items[i];
        out.Word(static_cast<std::uint16_t>(item.flags | (i + 1 == items.size() ? kMenuEnd : 0)));
        if (!(item.flags & kMenuPopup)) out.Word(item.id);
        out.Text(item.text);
        if (item.flags & kMenuPopup) Write(out, item.items);
    }
}

} // namespace

Resource ReadMenu(StatementReader &reader, const ResourceId &name, const Token &keyword)
{
    reader.SkipMemoryOptions();
    std::vector<Item> items = ReadItems(reader, 0);
    if (items.empty()) reader.Fail(keyword, "a menu needs at least one item");
    BinaryWriter out;
    out.Word(0); // version
    out.Word(0); // header size
    Write(out, items);
    Resource resource;
    resource.type = ResourceId::Number(kTypeMenu);
    resource.name = name;
    resource.bytes = out.Take();
    resource.where = keyword.where;
    return resource;
}

} // namespace rc
