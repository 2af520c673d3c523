// Calendar conversions and local time.
#include <gtest/gtest.h>

#include "kernel_test_support.h"

using kernel_test::Date;
using kernel_test::FileTime;
using kernel_test::Value;

namespace {

// Sets the bias for one scope and clears it even when an ASSERT leaves the test early. It clears
// the override and does not bring back an earlier one, so these must not be nested.
struct TimeZoneBias {
    explicit TimeZoneBias(LONG minutes) { handset::test::SetTimeZoneBias(minutes); }
    ~TimeZoneBias() { handset::test::ResetTimeZoneBias(); }
};

// Checks each row in both directions against fixed values, with Sunday as day 0. The rows sit at
// the edges: the zero of the scale, one millisecond after it (10000 units), both sides of the
// missing leap day in 1900, and the end of the last year accepted.
TEST(Calendar, SystemTimeAndFileTimeRoundTrip)
{
    struct Row {
        SYSTEMTIME time;
        ULONGLONG fileTime;
        WORD dayOfWeek;
    };
    const Row rows[] = {
        {Date(1601, 1, 1), 0, 1},
        {Date(1601, 1, 1, 0, 0, 0, 1), 10000, 1},
        {Date(1900, 2, 28, 23, 59, 59, 999), 94405823999990000ULL, 3},  // 1900 has no leap day
        {Date(1900, 3, 1), 94405824000000000ULL, 4},
        {Date(1970, 1, 1), 116444736000000000ULL, 4},
        {Date(2000, 2, 29, 12), 125962992000000000ULL, 2},  // 2000 has one
        {Date(2024, 2, 29, 23, 59, 59, 999), 133537247999990000ULL, 4},
        {Date(2038, 1, 19, 3, 14, 8), 137919572480000000ULL, 2},
        {Date(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ULL, 5},
    };
    for (const Row &row : rows) {
        SYSTEMTIME in = row.time;
        // No row falls on a Saturday, so 6 is wrong for each of them and a conversion that checked
        // the field would fail.
        in.wDayOfWeek = 6;  // not read
        FILETIME file;
        ASSERT_TRUE(SystemTimeToFileTime(&in, &file)) << row.fileTime;
        EXPECT_EQ(Value(file), row.fileTime);

        SYSTEMTIME out;
        ASSERT_TRUE(FileTimeToSystemTime(&file, &out)) << row.fileTime;
        EXPECT_EQ(out.wYear, row.time.wYear);
        EXPECT_EQ(out.wMonth, row.time.wMonth);
        EXPECT_EQ(out.wDay, row.time.wDay);
        EXPECT_EQ(out.wHour, row.time.wHour);
        EXPECT_EQ(out.wMinute, row.time.wMinute);
        EXPECT_EQ(out.wSecond, row.time.wSecond);
        EXPECT_EQ(out.wMilliseconds, row.time.wMilliseconds);
        EXPECT_EQ(out.wDayOfWeek, row.dayOfWeek) << row.fileTime;
    }
}

TEST(Calendar, EveryDayOfFourHundredYearsRoundTrips)
{
    // A full Gregorian cycle, day by day, against a plain day counter.
    FILETIME file;
    SYSTEMTIME start = Date(2000, 1, 1);
    ASSERT_TRUE(SystemTimeToFileTime(&start, &file));
    ULONGLONG value = Value(file);
    WORD dayOfWeek = 6;  // 2000-01-01 was a Saturday
    // 400 years of 365 days are 146000, plus 97 leap days, as 2100, 2200 and 2300 have none. That
    // is also exactly 20871 weeks.
    for (int day = 0; day < 146097; ++day) {
        SYSTEMTIME out;
        FILETIME current = FileTime(value);
        // ASSERT rather than EXPECT, so one wrong day ends the test instead of failing again on
        // the days after it.
        ASSERT_TRUE(FileTimeToSystemTime(&current, &out));
        ASSERT_EQ(out.wDayOfWeek, dayOfWeek) << day;
        FILETIME back;
        ASSERT_TRUE(SystemTimeToFileTime(&out, &back)) << day;
        ASSERT_EQ(Value(back), value) << day;
        // One day: 86400 seconds of 10000000 units.
        value += 864000000000ULL;
        dayOfWeek = static_cast<WORD>((dayOfWeek + 1) % 7);
    }
    // The counter now stands one day past the last one checked, which must be the first day of the
    // next cycle.
    SYSTEMTIME end;
    FILETIME last = FileTime(value);
    ASSERT_TRUE(FileTimeToSystemTime(&last, &end));
    EXPECT_EQ(end.wYear, 2400);
    EXPECT_EQ(end.wMonth, 1);
    EXPECT_EQ(end.wDay, 1);
}

TEST(Calendar, OutOfRangeFieldsAreRefused)
{
    // Each row has one thing wrong: a year just outside 1601 to 30827, a day its month lacks, or a
    // field one step past its limit, such as hour 24 or millisecond 1000.
    const SYSTEMTIME rows[] = {Date(1600, 12, 31, 23, 59, 59), Date(30828, 1, 1), Date(1900, 2, 29),
                               Date(2023, 2, 29),  Date(2023, 4, 31),            Date(2023, 0, 1),
                               Date(2023, 13, 1),  Date(2023, 1, 0),             Date(2023, 1, 32),
                               Date(2023, 1, 1, 24), Date(2023, 1, 1, 0, 60),    Date(2023, 1, 1, 0, 0, 60),
                               Date(2023, 1, 1, 0, 0, 0, 1000)};
    for (const SYSTEMTIME &row : rows) {
        FILETIME file{1, 2};
        // Cleared first, so the error checked below must come from this call and not from the row
        // before.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&row, &file)) << row.wYear << "-" << row.wMonth << "-" << row.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The top bit is set, which makes the value negative when read as a signed 64-bit number.
    const FILETIME negative = FileTime(0x8000000000000000ULL);
    SYSTEMTIME out;
    EXPECT_FALSE(FileTimeToSystemTime(&negative, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Local time is UTC less the bias, in both directions. At 5 hours after the start of 1601, a bias
// of 300 minutes gives exactly 0, which is still valid, while 360 would end an hour before the
// scale begins. The last row fails at the other end, where an added hour passes the largest signed
// value.
TEST(Calendar, LocalFileTimesShiftByTheBias)
{
    struct Row {
        LONG bias;
        ULONGLONG utc;
        bool toLocal;     // FileTimeToLocalFileTime succeeds
        ULONGLONG local;  // its result
    };
    constexpr ULONGLONG kHour = 36000000000ULL;
    const Row rows[] = {
        {0, 5 * kHour, true, 5 * kHour},
        {-60, 5 * kHour, true, 6 * kHour},    // an hour east of UTC
        {300, 5 * kHour, true, 0},            // five hours west, down to 1601 exactly
        {360, 5 * kHour, false, 0},           // before 1601
        {-60, 0x7FFFFFFFFFFFFFFFULL, false, 0},
    };
    for (const Row &row : rows) {
        // Lives for one pass of the loop, so the way back below uses the same bias and the next
        // row starts without it.
        TimeZoneBias bias(row.bias);
        const FILETIME utc = FileTime(row.utc);
        FILETIME local{};
        SetLastError(0);
        ASSERT_EQ(FileTimeToLocalFileTime(&utc, &local) != FALSE, row.toLocal) << row.bias;
        if (!row.toLocal) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            continue;
        }
        EXPECT_EQ(Value(local), row.local) << row.bias;
        FILETIME back{};
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(Value(back), row.utc);
    }
}

// The rows make the shift cross a date border: with -120, 23:30 on 28 February becomes 01:30 on
// the 29th in 2024 but on 1 March in 2023, and 300 takes New Year's Day back into the old year.
TEST(Calendar, LocalTimeIsSystemTimeLessTheBias)
{
    struct Row {
        LONG bias;
        SYSTEMTIME utc;
        SYSTEMTIME local;
    };
    const Row rows[] = {
        {-120, Date(2024, 2, 28, 23, 30), Date(2024, 2, 29, 1, 30)},
        {-120, Date(2023, 2, 28, 23, 30), Date(2023, 3, 1, 1, 30)},
        {300, Date(2024, 1, 1, 2, 0), Date(2023, 12, 31, 21, 0)},
        {0, Date(2024, 6, 1, 12, 0), Date(2024, 6, 1, 12, 0)},
    };
    for (const Row &row : rows) {
        // With virtual time the date stays at the row's value until the test moves it, so exact
        // fields can be compared.
        handset::test::VirtualClock clock(0, row.utc);
        TimeZoneBias bias(row.bias);
        SYSTEMTIME local;
        GetLocalTime(&local);
        EXPECT_EQ(local.wYear, row.local.wYear) << row.bias;
        EXPECT_EQ(local.wMonth, row.local.wMonth) << row.bias;
        EXPECT_EQ(local.wDay, row.local.wDay) << row.bias;
        EXPECT_EQ(local.wHour, row.local.wHour) << row.bias;
        EXPECT_EQ(local.wMinute, row.local.wMinute) << row.bias;

        // Setting the calendar by local time gives the same UTC back.
        ASSERT_TRUE(handset::test::SetVirtualLocalTime(row.local));
        SYSTEMTIME utc;
        // For the first row, local 01:30 on the 29th must come back as 23:30 on the 28th; a bias
        // applied with the wrong sign would give 03:30 on the 29th.
        GetSystemTime(&utc);
        EXPECT_EQ(utc.wDay, row.utc.wDay);
        EXPECT_EQ(utc.wHour, row.utc.wHour);
    }
}

// Sets no bias of its own and expects no fixed offset, so it holds in whatever zone the tests run.
TEST(Calendar, HostBiasIsTheDefault)
{
    // Whatever the host's zone, local and UTC differ by the bias the layer
    // reports through the file-time conversions.
    handset::test::VirtualClock clock(0, Date(2024, 7, 1, 12));
    SYSTEMTIME utc, local;
    // Both reads describe the same instant because virtual time stands still between them; on a
    // running clock the exact comparison at the end could fail by a millisecond.
    GetSystemTime(&utc);
    GetLocalTime(&local);
    FILETIME utcFile, localFile, converted;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &utcFile));
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localFile));
    ASSERT_TRUE(FileTimeToLocalFileTime(&utcFile, &converted));
    EXPECT_EQ(Value(converted), Value(localFile));
}

} // namespace
