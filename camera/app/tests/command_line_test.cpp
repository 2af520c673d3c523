#include <gtest/gtest.h>

#include <string>

#include "camera/app/command_line.h"
#include "camera/app/shift_color.h"

namespace {

struct ParseRow {
    const char16_t *line;
    LONG code;
    const char16_t *argument;
};

class ParseCommandLineTable : public testing::TestWithParam<ParseRow> {};

TEST_P(ParseCommandLineTable, GivesTheCodeAndTheArgument)
{
    const ParseRow &row = GetParam();
    CWideString argument(u"untouched");
    EXPECT_EQ(ParseCommandLine(row.line, argument), row.code);
    EXPECT_EQ(std::u16string(argument.GetString()), std::u16string(row.argument));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLineTable,
    testing::Values(
        // Both forms of every switch.
        ParseRow{u"/i", COMMAND_PHOTO, u""}, ParseRow{u"-i", COMMAND_PHOTO, u""},
        ParseRow{u"/v", COMMAND_VIDEO, u""}, ParseRow{u"-v", COMMAND_VIDEO, u""},
        ParseRow{u"/m", COMMAND_MESSAGING_VIDEO, u""}, ParseRow{u"-m", COMMAND_MESSAGING_VIDEO, u""},
        ParseRow{u"/p", COMMAND_FIXED_PHOTO, u""}, ParseRow{u"-p", COMMAND_FIXED_PHOTO, u""},
        ParseRow{u"/t", COMMAND_FRAME_PHOTO, u""}, ParseRow{u"-t", COMMAND_FRAME_PHOTO, u""},
        ParseRow{u"/c", COMMAND_REMOTE_SHUTTER, u""}, ParseRow{u"-c", COMMAND_REMOTE_SHUTTER, u""},
        // Switches are case-sensitive: "/V" is no switch, the whole line is the argument.
        ParseRow{u"/V", COMMAND_PHOTO, u"/V"},
        // A switch inside a word, or followed by letters, still counts.
        ParseRow{u"foo/ibar", COMMAND_PHOTO, u"o/ibar"}, ParseRow{u"/video", COMMAND_VIDEO, u"ideo"},
        // Two switches: the order of the search decides, not their place; the
        // argument is the line after its first two characters.
        ParseRow{u"/t \\frames\\a-v.gif", COMMAND_VIDEO, u"\\frames\\a-v.gif"},
        ParseRow{u"/c /i", COMMAND_PHOTO, u"/i"},
        // Blanks, then double quotes, come off both ends.
        ParseRow{u"/i \"\\My Documents\\a b.jpg\"", COMMAND_PHOTO, u"\\My Documents\\a b.jpg"},
        ParseRow{u"/v   \"x y\"  ", COMMAND_VIDEO, u"x y"},
        ParseRow{u"/i\"\"quoted\"\"", COMMAND_PHOTO, u"quoted"},
        ParseRow{u"/i \" padded \"", COMMAND_PHOTO, u" padded "},
        // No switch: a photo, the whole line (trimmed) the argument.
        ParseRow{u"  \\My Documents\\x.jpg ", COMMAND_PHOTO, u"\\My Documents\\x.jpg"},
        ParseRow{u"   ", COMMAND_PHOTO, u""},
        // Empty: nothing asked, the argument left as it was.
        ParseRow{u"", COMMAND_NONE, u"untouched"}));

TEST(ParseCommandLine, NullIsTheEmptyLine)
{
    CWideString argument(u"untouched");
    EXPECT_EQ(ParseCommandLine(nullptr, argument), COMMAND_NONE);
    EXPECT_EQ(std::u16string(argument.GetString()), u"untouched");
}

struct ShiftRow {
    COLORREF colour;
    int delta;
    COLORREF expected;
};

TEST(ShiftColor, EachChannelMovesAndStopsAtItsLimits)
{
    const ShiftRow rows[] = {
        {RGB(10, 20, 30), 24, RGB(34, 44, 54)},
        {RGB(240, 231, 232), 24, RGB(255, 255, 255)},    // each channel clamps alone
        {RGB(250, 0, 100), 24, RGB(255, 24, 124)},
        {RGB(10, 30, 200), -24, RGB(0, 6, 176)},
        {RGB(0, 0, 0), 0, RGB(0, 0, 0)},
    };
    for (const ShiftRow &row : rows) {
        EXPECT_EQ(ShiftColor(row.colour, row.delta), row.expected) << std::hex << row.colour << " " << row.delta;
    }
}

} // namespace
