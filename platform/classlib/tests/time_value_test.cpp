// CTimeValue: from calendar fields and local file times, back to fields,
// and ordering.
#include <gtest/gtest.h>

#include "handset/kernel.h"
#include "platform/classlib/time_value.h"

namespace {

// The weekday, third in SYSTEMTIME, is left 0. SystemTimeToFileTime ignores it, so a weekday read
// back later comes from the calendar and not from here.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0, WORD ms = 0)
{
    return SYSTEMTIME{year, month, 0, day, hour, minute, second, ms};
}

// The cast keeps the low 32 bits of the tick count and the shift supplies the high 32.
FILETIME FileTime(ULONGLONG ticks) { return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

// Each row is turned into seconds and back, so an error in either direction shows in the fields.
TEST(TimeValue, FieldsRoundTrip)
{
    struct Row {
        SYSTEMTIME time;
        int dayOfWeek;
    };
    const Row rows[] = {
        {Time(2024, 2, 29, 23, 59, 58), 4},  // a leap day, a Thursday
        {Time(2000, 2, 29, 12, 0, 0), 2},    // 2000 is a leap year
        {Time(1970, 1, 1, 0, 0, 1), 4},
        {Time(1601, 1, 1, 0, 0, 1), 1},      // the first second after none
        {Time(2099, 12, 31, 23, 59, 59), 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        const CTimeValue value(row.time);
        ASSERT_FALSE(value.IsNone());
        EXPECT_EQ(value.GetYear(), row.time.wYear);
        EXPECT_EQ(value.GetMonth(), row.time.wMonth);
        EXPECT_EQ(value.GetDay(), row.time.wDay);
        EXPECT_EQ(value.GetHour(), row.time.wHour);
        EXPECT_EQ(value.GetMinute(), row.time.wMinute);
        EXPECT_EQ(value.GetSecond(), row.time.wSecond);
        EXPECT_EQ(value.GetDayOfWeek(), row.dayOfWeek);
    }
}

TEST(TimeValue, TimesTheCalendarCannotHoldGiveNone)
{
    // These fail for a day, month or hour out of range, or for a year before 1601. The constructor
    // stores seconds only after a successful conversion, so the value stays 0.
    const SYSTEMTIME bad[] = {Time(2023, 2, 29), Time(2024, 13, 1), Time(2024, 4, 31), Time(2024, 1, 1, 24),
                              Time(2024, 1, 0), Time(1600, 12, 31)};
    for (const SYSTEMTIME &time : bad) EXPECT_TRUE(CTimeValue(time).IsNone()) << "row " << (&time - bad);
    // FileTimeToSystemTime refuses file times with the top bit set.
    EXPECT_TRUE(CTimeValue(FileTime(0x8000000000000000ull)).IsNone());
    EXPECT_TRUE(CTimeValue(FileTime(0)).IsNone()); // a file time of 0 is no time
}

TEST(TimeValue, FromALocalFileTime)
{
    // The 999 milliseconds show that the division truncates: the second stays 15 and is not
    // rounded up to 16.
    SYSTEMTIME time = Time(2008, 7, 14, 9, 30, 15, 999);
    FILETIME fileTime;
    ASSERT_TRUE(SystemTimeToFileTime(&time, &fileTime));
    const CTimeValue value(fileTime);
    EXPECT_EQ(value, CTimeValue(time)); // milliseconds dropped both ways
    SYSTEMTIME back;
    ASSERT_TRUE(value.GetAsSystemTime(back));
    EXPECT_EQ(back.wSecond, 15);
    EXPECT_EQ(back.wMilliseconds, 0);
    EXPECT_EQ(back.wDayOfWeek, 1);
}

TEST(TimeValue, Ordering)
{
    const CTimeValue earlier(Time(2024, 12, 31, 23, 59, 59));
    const CTimeValue later(Time(2025, 1, 1));
    EXPECT_LT(earlier, later);
    EXPECT_GT(later, earlier);
    EXPECT_EQ(later, CTimeValue(Time(2025, 1, 1)));
    EXPECT_LT(CTimeValue(), earlier); // none sorts first
    // The two times lie on either side of the year's end, one second apart, so the difference is
    // in whole seconds.
    EXPECT_EQ(later.GetTime() - earlier.GetTime(), 1);
}

} // namespace
