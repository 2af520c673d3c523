// The dialog, menu, soft-key bar and pixel-source statements: the bytes they
// emit in the handset's layouts, with the platform's own headers included,
// and what they refuse.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "compiler.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives each test its own folder, compiles a script in it, and hands back either the bytes of one
// resource (Only) or the message of the refusal (Refusal). The layout tests build the bytes they
// want with Expect and compare the two.
class Statements : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counter and process id together keep the folder unique across fixtures and across test
        // programs running at once.
        static std::atomic<int> counter{0};
        dir_ = fs::temp_directory_path() / ("rc_statements_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Takes plain file names, as no subfolder is created. Binary mode matters for the .bmp and
    // .ico files the picture tests write, and the stream is closed before the path is returned.
    std::string Write(const std::string &name, const std::string &content)
    {
        fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    rc::CompileResult Compile(const std::string &script)
    {
        rc::CompileOptions options;
        options.script = Write("module.rc", script);
        // The macro is a string literal that joins with the next one, so scripts can include
        // "handset/user.h" and the other platform headers from the source tree.
        options.includeDirs = {HANDSET_SOURCE_DIR "/platform/include"};
        options.kind = "library";
        options.handsetName = "Test.dll";
        return rc::Compile(options);
    }

    // The one resource of the type the script defines.
    Bytes Only(const std::string &script, std::uint16_t type)
    {
        for (const auto &resource : Compile(script).resources.Layout())
            if (resource.type == rc::ResourceId::Number(type)) return resource.bytes;
        // Records the failure without leaving the test, which a function returning a value could
        // not do with a fatal assertion. The empty result then fails the caller's comparison as
        // well.
        ADD_FAILURE() << "no resource of type " << type;
        return {};
    }

    // The message with each occurrence of the folder removed, or "accepted" when the script
    // compiles, which equals none of the expected messages.
    std::string Refusal(const std::string &script)
    {
        try {
            Compile(script);
        } catch (const rc::RcError &error) {
            std::string message = error.what();
            std::string prefix = dir_.string() + "/";
            for (std::size_t at; (at = message.find(prefix)) != std::string::npos;) message.erase(at, prefix.size());
            return message;
        }
        return "accepted";
    }

    fs::path dir_;
};

// Little-endian bytes as the test writes them down.
struct Expect {
    Bytes bytes;
    // Low byte first. Returning the object lets a test write a whole record as one chain.
    Expect &W(std::uint16_t v)
    {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    // Low word first, so 0x80000040 becomes 40 00 00 80.
    Expect &D(std::uint32_t v) { return W(static_cast<std::uint16_t>(v)).W(static_cast<std::uint16_t>(v >> 16)); }
    // One word per UTF-16 unit and a closing 0, so an empty text is a single zero word.
    Expect &T(const std::u16string &text)
    {
        for (char16_t c : text) W(c);
        return W(0);
    }
};

// Reads four bytes, lowest first, from any offset; at() throws when they run past the end. The top
// byte is widened to unsigned before the shift, because shifting it as an int could reach the sign
// bit.
std::uint32_t Dword(const Bytes &b, std::size_t at)
{
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) | (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}

// Resource type numbers to look for in the layout. A soft-key bar has no type of its own and is
// found under kRcData.
constexpr std::uint16_t kDialog = 5, kMenu = 4, kRcData = 10, kBitmap = 2;

// Checks a whole template byte for byte: a header with title and font, one control whose class is
// an atom, and one whose class is a name.
TEST_F(Statements, ADialogIsTheHandsetsTemplateWithItemsOnFourByteBoundaries)
{
    Bytes bytes = Only("#include \"handset/user.h\"\n#include \"handset/dialogs.h\"\n"
                       "1 DIALOG DISCARDABLE 0, 0, 100, 50\n"
                       "STYLE WS_POPUP\nCAPTION \"Hi\"\nFONT 8, \"S\"\n"
                       "BEGIN\n"
                       "    LTEXT \"a\", 7, 1, 2, 3, 4\n"
                       "    CONTROL \"\", -1, \"SysTreeView32\", 0x27, 5, 6, 7, 8, WS_EX_CLIENTEDGE\n"
                       "END\n",
                       kDialog);
    Expect e;
    // The script gives WS_POPUP alone; the FONT statement adds 0x40. The count of 2 is the number
    // of controls in the block.
    e.D(0x80000040).D(0).W(2).W(0).W(0).W(100).W(50); // style with DS_SETFONT, exstyle, count, x y cx cy
    e.W(0).W(0).T(u"Hi").W(8).T(u"S");              // no menu, the dialog class, title, font
    // The header so far is 18 + 4 + 6 + 2 + 4 = 34 bytes, so one zero word brings the first item
    // to offset 36.
    e.W(0);                                          // to the boundary
    // 0x50020000 is child, visible and group. The item takes 28 bytes, from 36 to 64, its last
    // word being the zero count of extra data, so nothing has to be filled in before the next one.
    e.D(0x50020000).D(0).W(1).W(2).W(3).W(4).W(7).W(0xFFFF).W(0x82).T(u"a").W(0); // ends on a boundary
    // The id -1 is stored as 0xFFFF, directly before the class name. The template ends at 114
    // bytes, which is no multiple of 4: filling goes before an item, not after the last.
    e.D(0x50000027).D(0x200).W(5).W(6).W(7).W(8).W(0xFFFF).T(u"SysTreeView32").T(u"").W(0);
    EXPECT_EQ(bytes, e.bytes);
}

// Without STYLE the dialog is a pop-up with border and system menu, 0x80880000. Without FONT, bit
// 0x40 stays clear and no font words follow the title.
TEST_F(Statements, ADialogWithoutStyleOrFontGetsThePlatformsDefault)
{
    Expect plain;
    plain.D(0x80880000).D(0).W(0).W(1).W(2).W(3).W(4).W(0).W(0).T(u"");
    EXPECT_EQ(Only("1 DIALOG 1, 2, 3, 4\nBEGIN\nEND\n", kDialog), plain.bytes);
    // CAPTION raises the border bit to the full caption, 0x00C00000, which makes 0x80C80000. The
    // script also shows that the option may follow on the same line and that braces can replace
    // BEGIN and END.
    Expect captioned;
    captioned.D(0x80C80000).D(0).W(0).W(1).W(2).W(3).W(4).W(0).W(0).T(u"T");
    EXPECT_EQ(Only("1 DIALOG 1, 2, 3, 4 CAPTION \"T\"\n{\n}\n", kDialog), captioned.bytes);
}

// One control statement and the fields its item must hold. An empty className means that the class
// is stored as 0xFFFF and the atom.
struct ControlCase {
    const char *statement;
    std::uint32_t style;
    std::uint32_t exStyle;
    std::u16string className; // "" for an atom
    std::uint16_t atom;
};

// Each statement starts from its own defaults, then its terms add or remove bits. EDITTEXT starts
// at 0x50810000; ES_AUTOHSCROLL adds 0x80 and NOT WS_BORDER takes 0x00800000 away, leaving
// 0x50010080.
TEST_F(Statements, ControlsAddTheirStylesToTheirStatementsDefaults)
{
    // CONTROL starts from child and visible alone, 0x50000000, even for a class that has a
    // statement of its own. "Button" and STATIC become atoms whether quoted or not, while other
    // class names stay text. The last case shows that a sum is accepted inside parentheses.
    const ControlCase cases[] = {
        {"LTEXT \"t\", 1, 0, 0, 9, 9", 0x50020000, 0, u"", 0x82},
        {"CTEXT \"t\", 1, 0, 0, 9, 9", 0x50020001, 0, u"", 0x82},
        {"RTEXT \"t\", 1, 0, 0, 9, 9, SS_NOPREFIX", 0x50020082, 0, u"", 0x82},
        {"EDITTEXT 1, 0, 0, 9, 9", 0x50810000, 0, u"", 0x81},
        {"EDITTEXT 1, 0, 0, 9, 9, ES_AUTOHSCROLL | NOT WS_BORDER", 0x50010080, 0, u"", 0x81},
        {"LISTBOX 1, 0, 0, 9, 9", 0x50800001, 0, u"", 0x83},
        {"LISTBOX 1, 0, 0, 9, 9, LBS_NOTIFY | WS_TABSTOP, WS_EX_CLIENTEDGE", 0x50810001, 0x200, u"", 0x83},
        {"AUTOCHECKBOX \"c\", 1, 0, 0, 9, 9", 0x50010003, 0, u"", 0x80},
        {"CONTROL \"\", 1, \"Button\", BS_AUTOCHECKBOX, 0, 0, 9, 9", 0x50000003, 0, u"", 0x80},
        {"CONTROL \"\", 1, STATIC, NOT WS_VISIBLE | SS_CENTER, 0, 0, 9, 9", 0x40000001, 0, u"", 0x82},
        {"CONTROL \"\", 1, \"msctls_updown32\", UDS_AUTOBUDDY | UDS_HORZ | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_WRAP, "
         "0, 0, 9, 9",
         0x50000075, 0, u"msctls_updown32", 0},
        {"CONTROL \"\", 1, \"SysListView32\", LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER | WS_TABSTOP, 0, 0, 9, 9",
         0x50014005, 0, u"SysListView32", 0},
        {"CONTROL \"\", 1, \"DISPLAYCLASS\", (0x10 + 0x20), 0, 0, 9, 9", 0x50000030, 0, u"DISPLAYCLASS", 0},
    };
    for (const auto &c : cases) {
        Bytes bytes = Only(std::string("#include \"handset/user.h\"\n#include \"handset/dialogs.h\"\n"
                                       "1 DIALOG 0, 0, 9, 9\nBEGIN\n    ") +
                               c.statement + "\nEND\n",
                           kDialog);
        // No caption and no font: the item starts at 24.
        ASSERT_GE(bytes.size(), 46u) << c.statement;
        // The header takes 18 bytes, the menu and class words 4 and the empty title 2, which gives
        // 24. The extended style follows 4 bytes later.
        EXPECT_EQ(Dword(bytes, 24), c.style) << c.statement;
        EXPECT_EQ(Dword(bytes, 28), c.exStyle) << c.statement;
        Expect cls;
        if (c.className.empty()) cls.W(0xFFFF).W(c.atom);
        else cls.T(c.className);
        // The class comes after two style dwords, four coordinates and the id: 24 + 8 + 8 + 2 =
        // 42. With an atom it ends at 46, the least size asserted above.
        EXPECT_EQ(Bytes(bytes.begin() + 42, bytes.begin() + 42 + static_cast<std::ptrdiff_t>(cls.bytes.size())),
                  cls.bytes)
            << c.statement;
    }
}

// Items are stored depth first: a pop-up's own items follow its text at once. The last item of
// each level carries MF_END (0x80), which is how a reader knows where the level stops.
TEST_F(Statements, AMenuIsTheHandsetsMenuTemplate)
{
    Bytes bytes = Only("#include \"handset/menus.h\"\n"
                       "7 MENU\nBEGIN\n"
                       "    POPUP \"Menu\"\n    BEGIN\n"
                       "        MENUITEM \"One\", 2001\n"
                       "        MENUITEM SEPARATOR\n"
                       "        POPUP \"Sub\", GRAYED\n        BEGIN\n"
                       "            MENUITEM \"Two\", 2002, CHECKED GRAYED\n"
                       "        END\n"
                       "        MENUITEM \"Three\", 2003, INACTIVE\n"
                       "    END\n"
                       "END\n",
                       kMenu);
    Expect e;
    // Two zero words, the template's version and header size, come before the first item.
    e.W(0).W(0);
    // A pop-up has flags and text but no id word. This one is the only item of the top level, so
    // it also ends that level.
    e.W(0x90).T(u"Menu");                 // MF_POPUP | MF_END
    e.W(0).W(2001).T(u"One");
    e.W(0).W(0).T(u"");                   // the separator
    // No MF_END here, as "Three" follows on the same level.
    e.W(0x11).T(u"Sub");                  // MF_POPUP | MF_GRAYED
    // Two options separated by a space instead of a comma are both taken: 8 | 1 | 0x80 = 0x89.
    e.W(0x89).W(2002).T(u"Two");          // MF_CHECKED | MF_GRAYED | MF_END
    e.W(0x82).W(2003).T(u"Three");        // MF_DISABLED | MF_END
    EXPECT_EQ(bytes, e.bytes);
}

// The statement writes its values as plain words with no names or padding: the menu id, the button
// count, then seven values per button. The comma after the last value is allowed.
TEST_F(Statements, ASoftKeyBarIsOneWordPerValue)
{
    Bytes bytes = Only("#include \"handset/menus.h\"\n"
                       "#define IDM_MENU 200\n"
                       "103 SHMENUBAR DISCARDABLE\nBEGIN\n"
                       "    IDM_MENU, 2,\n"
                       "    I_IMAGENONE, 30002, TBSTATE_ENABLED, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, 40001, 0, NOMENU,\n"
                       "    I_IMAGENONE, 30003, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, 40002, 0, 0,\n"
                       "END\n",
                       kRcData);
    Expect e;
    e.W(200).W(2);
    // I_IMAGENONE is -2 and becomes 0xFFFE; NOMENU becomes 0xFFFF. The second button has 0 in that
    // place and 0x18 (drop-down 8, autosize 0x10) as its style.
    e.W(0xFFFE).W(30002).W(4).W(0x10).W(40001).W(0).W(0xFFFF);
    e.W(0xFFFE).W(30003).W(4).W(0x18).W(40002).W(0).W(0);
    EXPECT_EQ(bytes, e.bytes);
}

// A picture as the platform's readers see it: the pixel source compiled,
// given back its file header and read by ImageMagick.
TEST_F(Statements, APixelSourceBecomesAnEightBitBitmapThatOutsideToolsRead)
{
    // Has a comment line and hex digits in both cases, to show that the reader takes them.
    Write("pic.pxt", "# two colours\nsize 3 2\npalette\n  . 000000\n  r FF0000\n  g 00ff80\npixels\n  r.g\n  ..r\n");
    Bytes bitmap = Only("301 BITMAP \"pic.pxt\"\n", kBitmap);

    Expect header;
    // An info header for 3 x 2 pixels, one plane, 8 bits, with three colours. The image size is 8,
    // since a row of three pixels is filled to 4 bytes and there are two rows.
    header.D(40).D(3).D(2).W(1).W(8).D(0).D(8).D(0).D(0).D(3).D(0);
    header.D(0).D(0x00FF0000).D(0x0000FF80); // B,G,R,0 each
    // A pixel is the position of its colour in the palette: '.' 0, 'r' 1, 'g' 2. So "..r" gives 0
    // 0 1 and "r.g" gives 1 0 2, each with one filling byte.
    header.bytes.insert(header.bytes.end(), {0, 0, 1, 0, 1, 0, 2, 0}); // bottom row first, rows of 4
    ASSERT_EQ(bitmap, header.bytes);

    Bytes file = {'B', 'M'};
    // Rebuilds the 14-byte file header that a bitmap resource lacks. The pixels start at 14 + 40 +
    // 12 = 66, after the info header and three palette entries, and the file is 14 + 60 = 74
    // bytes.
    std::uint32_t total = static_cast<std::uint32_t>(14 + bitmap.size()), offset = 14 + 40 + 12;
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
    file.insert(file.end(), 4, 0);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
    file.insert(file.end(), bitmap.begin(), bitmap.end());
    std::string path = Write("pic.bmp", std::string(file.begin(), file.end()));
    // Prints one line per pixel, with the position before a colon and the colour after a '#'. The
    // test needs ImageMagick's convert on the path.
    std::string command = "convert '" + path + "' -depth 8 txt:- 2>/dev/null";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<std::string, std::string> pixels;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        std::size_t colon = text.find(':'), hash = text.find('#');
        // Passes over the heading, which starts with '#', and lines without a position or a
        // colour.
        if (text[0] == '#' || colon == std::string::npos || hash == std::string::npos) continue;
        pixels[text.substr(0, colon)] = text.substr(hash + 1, 6);
    }
    // popen succeeds once the shell starts, so a missing or failing convert shows up here, as a
    // non-zero exit status.
    ASSERT_EQ(::pclose(pipe), 0);
    // Positions count from the top left, so these also prove that the stored rows were the right
    // way up: 2,1 is the 'r' at the end of the second source row.
    EXPECT_EQ(pixels["0,0"], "FF0000");
    EXPECT_EQ(pixels["1,0"], "000000");
    EXPECT_EQ(pixels["2,0"], "00FF80");
    EXPECT_EQ(pixels["2,1"], "FF0000");
}

// An icon from a pixel source: an .ico file of one 8-bit picture whose mask
// hides the colour "none", as ImageMagick reads it.
TEST_F(Statements, APixelSourceIconIsAnIcoFileWithItsMask)
{
    Write("icon.pxt", "size 3 2\npalette\n  . none\n  r FF0000\n  b 0000FF\npixels\n  r.b\n  .rr\n");
    Bytes icon = Only("30 ICON \"icon.pxt\"\n", 3 /* RT_ICON */);

    Expect e;
    e.W(0).W(1).W(1);                        // directory: an icon of one picture
    // Width and height are single bytes, packed here into one word with the width low. In the next
    // word the low byte is the colour count and the high byte is a zero.
    e.W(3 | (2 << 8)).W(3).W(1).W(8);        // 3 x 2, 3 colours, planes, bits
    // The picture is header, palette, pixels and mask, 68 bytes. It starts after the 6-byte
    // directory and its one 16-byte entry, at 22.
    e.D(40 + 12 + 8 + 8).D(22);              // picture size and where it starts
    // The height counts the pixel rows and the mask rows, 2 + 2 = 4, and the image size of 16
    // covers both parts.
    e.D(40).D(3).D(4).W(1).W(8).D(0).D(16).D(0).D(0).D(3).D(0); // twice the height
    // The transparent colour keeps its place in the palette as black; the mask is what hides it.
    e.D(0).D(0x00FF0000).D(0x000000FF);      // B,G,R,0 each
    e.bytes.insert(e.bytes.end(), {0, 1, 1, 0, 1, 0, 2, 0}); // bottom row first, rows of 4
    // A set bit hides a pixel, and the highest bit of the first byte is the leftmost pixel. ".rr"
    // gives 0x80 and "r.b" gives 0x40, each row filled to 4 bytes.
    e.D(0x80).D(0x40);                       // the mask, bottom row first: '.' at x 0, then x 1
    ASSERT_EQ(icon, e.bytes);

    std::string path = Write("icon.ico", std::string(icon.begin(), icon.end()));
    std::string command = "convert '" + path + "' -depth 8 txt:- 2>/dev/null";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<std::string, std::string> pixels;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        std::size_t colon = text.find(':'), hash = text.find('#');
        if (text[0] == '#' || colon == std::string::npos || hash == std::string::npos) continue;
        // Eight digits here, as the last two are the alpha value that shows the effect of the
        // mask.
        pixels[text.substr(0, colon)] = text.substr(hash + 1, 8);
    }
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(pixels["0,0"], "FF0000FF");
    // Looks at alpha alone, since the colour beneath a hidden pixel does not matter.
    EXPECT_EQ(pixels["1,0"].substr(6), "00"); // transparent
    EXPECT_EQ(pixels["2,0"], "0000FFFF");
    EXPECT_EQ(pixels["0,1"].substr(6), "00");
    EXPECT_EQ(pixels["1,1"], "FF0000FF");
}

// Checks the exact message for each kind of bad statement and pixel source. A pixel source error
// gives two places: the script line that names the file, then the line within that file.
TEST_F(Statements, RefusalsNameTheFileAndLine)
{
    Write("bad.pxt", "size 2 2\npalette\n. 000000\nx FFFFFF\npixels\n.x\n.y\n");
    Write("short.pxt", "size 2 2\npalette\n. 000000\npixels\n..\n");
    Write("twice.pxt", "size 1 1\npalette\n. 000000\n. FFFFFF\npixels\n.\n");
    // Valid for an icon but used as a bitmap below, so the colour "none" is what gets refused.
    Write("clear.pxt", "size 1 1\npalette\n. none\npixels\n.\n");
    Write("clear2.pxt", "size 1 1\npalette\n. none\n, none\npixels\n.\n");
    struct Refused {
        const char *what;
        const char *script;
        const char *message;
    };
    const Refused cases[] = {
        {"unknown control", "1 DIALOG 0, 0, 9, 9\nBEGIN\n  BUTTON \"x\", 1, 0, 0, 9, 9\nEND\n",
         "module.rc:3: error: control statement expected (LTEXT, CTEXT, RTEXT, EDITTEXT, LISTBOX, AUTOCHECKBOX, "
         "CONTROL), found 'BUTTON'"},
        {"missing comma", "1 DIALOG 0, 0, 9, 9\nBEGIN\n  EDITTEXT 1, 0, 0 9, 9\nEND\n",
         "module.rc:3: error: ',' expected before the width, found '9'"},
        {"dialog without end", "1 DIALOG 0, 0, 9, 9\nBEGIN\n  EDITTEXT 1, 0, 0, 9, 9\n",
         "module.rc:2: error: block without END"},
        {"dialog menu", "1 DIALOG 0, 0, 9, 9\nMENU 5\nBEGIN\nEND\n",
         "module.rc:2: error: MENU is not offered in a dialog: the handset's dialogs have no menu or class"},
        {"font flag without font", "1 DIALOG 0, 0, 9, 9\nSTYLE 0x40\nBEGIN\nEND\n",
         "module.rc:1: error: DS_SETFONT needs a FONT statement"},
        {"coordinate too large", "1 DIALOG 0, 0, 40000, 9\nBEGIN\nEND\n",
         "module.rc:1: error: width 40000 is outside -32768-32767"},
        {"style arithmetic", "1 DIALOG 0, 0, 9, 9\nSTYLE 1 + 2\nBEGIN\nEND\n",
         "module.rc:2: error: only '|' and NOT join the terms of a dialog style; put other arithmetic in parentheses"},
        {"empty pop-up", "1 MENU\nBEGIN\n  POPUP \"p\"\n  BEGIN\n  END\nEND\n",
         "module.rc:3: error: a pop-up needs at least one item"},
        {"empty menu", "1 MENU\nBEGIN\nEND\n", "module.rc:1: error: a menu needs at least one item"},
        {"menu option", "1 MENU\nBEGIN\n  MENUITEM \"a\", 1, BOLD\nEND\n",
         "module.rc:3: error: menu option expected (GRAYED, CHECKED, INACTIVE), found 'BOLD'"},
        {"menu item", "1 MENU\nBEGIN\n  ITEM \"a\", 1\nEND\n", "module.rc:3: error: MENUITEM or POPUP expected, found 'ITEM'"},
        {"bar count", "1 SHMENUBAR\nBEGIN\n  0, 2, -2, 1, 4, 0, 9, 0, 0xFFFF\nEND\n",
         "module.rc:1: error: a soft-key bar of 2 buttons has 16 values, this one 9"},
        {"bar value", "1 SHMENUBAR\nBEGIN\n  0, 70000\nEND\n",
         "module.rc:3: error: soft-key bar value 70000 is outside -32768-65535"},
        {"bar separator", "1 SHMENUBAR\nBEGIN\n  0 0\nEND\n",
         "module.rc:3: error: ',' expected between the bar's values, found '0'"},
        {"pixel not in palette", "1 BITMAP \"bad.pxt\"\n",
         "module.rc:1: error: pixel source 'bad.pxt', line 7: 'y' is not in the palette"},
        {"pixel rows", "1 BITMAP \"short.pxt\"\n", "module.rc:1: error: pixel source 'short.pxt', line 4: 2 rows expected, found 1"},
        {"pixel colour twice", "1 BITMAP \"twice.pxt\"\n",
         "module.rc:1: error: pixel source 'twice.pxt', line 4: colour '.' given twice"},
        {"transparent bitmap", "1 BITMAP \"clear.pxt\"\n",
         "module.rc:1: error: pixel source 'clear.pxt', line 3: 'none' (transparent) is only for icons"},
        {"two transparent colours", "1 ICON \"clear2.pxt\"\n",
         "module.rc:1: error: pixel source 'clear2.pxt', line 4: a second transparent colour"},
    };
    for (const auto &c : cases) EXPECT_EQ(Refusal(c.script), c.message) << c.what;
}

} // namespace
