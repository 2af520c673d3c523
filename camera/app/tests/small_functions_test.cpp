// FormatDuration and FlushInputMessages.
#include "camera/app/format_duration.h"
#include "camera/app/tests/main_window_support.h"

namespace camdeck_test {
namespace {

// Checks two free functions against tables of rows. The first table compares the text
// FormatDuration writes for a span in milliseconds; the second queues the same messages for two
// windows, lets FlushInputMessages work on one of them, and reads back what stayed. A row carries
// both the input and the expected result, so a new case needs no new code.
struct DurationRow {
    DWORD milliseconds;
    BOOL hundredths;
    const char16_t *text;
};

class DurationTable : public testing::TestWithParam<DurationRow> {};

TEST_P(DurationTable, MinutesSecondsAndHundredths)
{
    const DurationRow &row = GetParam();
    CWideString text;
    FormatDuration(text, row.milliseconds, row.hundredths);
    EXPECT_EQ(std::u16string(text.GetString()), row.text);
}

// With hundredths, 995 rounds up to 1.00 s and 994 stays at 0.99. The largest DWORD must not wrap
// while it is rounded: 4294967295 ms is 71582 minutes and 47.295 s. Minutes never turn into hours,
// so 3723 s reads 62:03.
INSTANTIATE_TEST_SUITE_P(Rows, DurationTable,
                         testing::Values(DurationRow{0, TRUE, u"00:00.00"}, DurationRow{4, TRUE, u"00:00.00"},
                                         DurationRow{5, TRUE, u"00:00.01"}, DurationRow{994, TRUE, u"00:00.99"},
                                         // The rounding carries into the seconds and the minutes.
                                         DurationRow{995, TRUE, u"00:01.00"}, DurationRow{1996, TRUE, u"00:02.00"},
                                         DurationRow{59995, TRUE, u"01:00.00"}, DurationRow{61234, TRUE, u"01:01.23"},
                                         DurationRow{6000000, TRUE, u"100:00.00"},
                                         DurationRow{0xFFFFFFFFu, TRUE, u"71582:47.30"},
                                         // Without hundredths the seconds are cut, not rounded.
                                         DurationRow{1999, FALSE, u"00:01"}, DurationRow{59999, FALSE, u"00:59"},
                                         DurationRow{60000, FALSE, u"01:00"}, DurationRow{3723000, FALSE, u"62:03"}));

// ---- FlushInputMessages -----------------------------------------------------------

struct FlushRow {
    const char *name;
    BOOL commands;
    std::vector<UINT> left;   // what stays of the queued messages, in order
};

class FlushTable : public MainWindowTest, public testing::WithParamInterface<FlushRow> {};

// WM_KEYLAST and WM_MOUSELAST are the last values of their ranges, and the two "+ 1" entries lie
// just outside, so a bound that is off by one shows up.
const UINT kQueued[] = {WM_KEYDOWN,   WM_KEYUP,      WM_CHAR,    WM_KEYLAST, WM_MOUSEMOVE, WM_LBUTTONDOWN,
                        WM_MOUSELAST, WM_HOTKEY,     WM_COMMAND, WM_TIMER,   WM_USER + 1,  WM_KEYLAST + 1,
                        WM_MOUSELAST + 1};

TEST_P(FlushTable, DropsTheWindowsInput)
{
    const FlushRow &row = GetParam();
    HWND other = MakeOtherWindow();
    // The comparisons below are exact, so whatever making the window queued has to be gone before
    // the posting starts.
    Pump();
    for (UINT message : kQueued) {
        PostMessageW(Main(), message, 0, 0);
        PostMessageW(other, message, 0, 0);
    }
    FlushInputMessages(Main(), row.commands);
    std::vector<UINT> left, otherLeft;
    MSG message;
    while (PeekMessageW(&message, Main(), 0, 0, PM_REMOVE)) left.push_back(message.message);
    while (PeekMessageW(&message, other, 0, 0, PM_REMOVE)) otherLeft.push_back(message.message);
    // The order counts too: messages that survive must not be taken out and posted again in
    // another order.
    EXPECT_EQ(left, row.left);
    // Another window keeps all of its own.
    EXPECT_EQ(otherLeft, std::vector<UINT>(std::begin(kQueued), std::end(kQueued)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FlushTable,
    testing::Values(FlushRow{"WithCommands", TRUE, {WM_TIMER, WM_USER + 1, WM_KEYLAST + 1, WM_MOUSELAST + 1}},
                    FlushRow{"WithoutCommands", FALSE,
                             {WM_COMMAND, WM_TIMER, WM_USER + 1, WM_KEYLAST + 1, WM_MOUSELAST + 1}}),
    [](const testing::TestParamInfo<FlushRow> &info) { return std::string(info.param.name); });

} // namespace
} // namespace camdeck_test
