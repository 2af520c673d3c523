// Reading, writing, seeking, sizes and file times on the device clock.
#include "handset/test/clock.h"
#include "platform/device/tests/device_test_support.h"

namespace {

using namespace handset::testing;

// Joins the halves into one count of 100 ns units, which can be compared and subtracted. The high
// half is widened first, as a 32-bit value cannot be shifted by 32.
ULONGLONG Value(const FILETIME &time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

class FileIo : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = CreateFileW(u"\\My Documents\\io.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file_, INVALID_HANDLE_VALUE);
    }
    // gtest runs this even when an ASSERT_ ended the test early, so the handle is closed before
    // device_ is destroyed.
    void TearDown() override { CloseHandle(file_); }
    handset::test::TemporaryDevice device_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// Reaching the end is not a failure: ReadFile returns TRUE and a count of 0 is what marks it.
// Reads and writes share one position, so after writing "abc" the first read starts at 3 and finds
// nothing; from 1 it gets two bytes although eight were asked for.
TEST_F(FileIo, ReadAtTheEndIsTrueWithNothing)
{
    DWORD done = 99;
    ASSERT_TRUE(WriteFile(file_, "abc", 3, &done, nullptr));
    EXPECT_EQ(done, 3u);
    char buffer[8];
    EXPECT_TRUE(ReadFile(file_, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 0u);
    ASSERT_EQ(SetFilePointer(file_, 1, nullptr, FILE_BEGIN), 1u);
    EXPECT_TRUE(ReadFile(file_, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "bc");
    // Written data is in the host file at once, before any flush or close.
    EXPECT_EQ(GetHostFile(device_.Root() + "/My Documents/io.bin"), "abc");
}

// The rows depend on their order, since FILE_CURRENT counts from where the row before ended: 4, 6,
// 2, 10, 0, 15. The three refused rows each aim at -1: from 0, from the position 15 less 16, and
// from the size 10 less 11.
TEST_F(FileIo, SeeksFromEachOrigin)
{
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file_, "0123456789", 10, &done, nullptr));
    struct Row {
        LONG distance;
        DWORD method;
        DWORD result;
        DWORD error;
    } rows[] = {
        {4, FILE_BEGIN, 4, ERROR_SUCCESS},
        {2, FILE_CURRENT, 6, ERROR_SUCCESS},
        {-4, FILE_CURRENT, 2, ERROR_SUCCESS},
        {0, FILE_END, 10, ERROR_SUCCESS},
        {-10, FILE_END, 0, ERROR_SUCCESS},
        {5, FILE_END, 15, ERROR_SUCCESS}, // past the end is allowed
        {-1, FILE_BEGIN, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
        {-16, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
        {-11, FILE_END, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(SetFilePointer(file_, row.distance, nullptr, row.method), row.result) << row.distance << "/" << row.method;
        // Callers need the last error as well as the result, because INVALID_SET_FILE_POINTER,
        // 0xFFFFFFFF, can also be the low half of a valid position.
        EXPECT_EQ(GetLastError(), row.error);
    }
    // A refused seek leaves the position where it was.
    EXPECT_EQ(SetFilePointer(file_, 0, nullptr, FILE_CURRENT), 15u);
}

TEST_F(FileIo, HighPartsAndSizesBeyondFourGigabytes)
{
    // The high part goes in as the upper half of a signed 64-bit distance and comes back as the
    // upper half of the new position.
    LONG high = 1;
    ASSERT_EQ(SetFilePointer(file_, 16, &high, FILE_BEGIN), 16u); // 4 GiB + 16
    EXPECT_EQ(high, 1);
    // The size is set to the current position, so the file grows past 4 GiB without that much data
    // being written.
    ASSERT_TRUE(SetEndOfFile(file_));
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(file_, &sizeHigh), 16u);
    EXPECT_EQ(sizeHigh, 1u);
    // Without the high part the position must fit in 32 bits.
    EXPECT_EQ(SetFilePointer(file_, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    high = -1;
    // A high part of -1 makes the distance a 64-bit -32 instead of a large positive number. From
    // the end, 4 GiB + 16 - 32 is 4 GiB - 16, which fits in the low half, so high comes back as 0.
    EXPECT_EQ(SetFilePointer(file_, -32, &high, FILE_END), 0xFFFFFFF0u); // 4 GiB - 16
    EXPECT_EQ(high, 0);
    ASSERT_EQ(SetFilePointer(file_, 3, nullptr, FILE_BEGIN), 3u);
    ASSERT_TRUE(SetEndOfFile(file_));
    EXPECT_EQ(GetFileSize(file_, &sizeHigh), 3u);
    EXPECT_EQ(sizeHigh, 0u);
}

// An event is a valid handle of the wrong kind, and the file and search calls must check the kind
// before using it.
TEST_F(FileIo, HandlesOfOtherKindsAreRefused)
{
    DWORD done = 0;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(WriteFile(event, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(event, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(FindClose(event));
    CloseHandle(event);
    // One variable serves as both buffer and count, which works because the handle is refused and
    // nothing is read.
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &done, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The clock moves one minute at a time: created at 0, written at 1, flushed at 2, closed at 3,
// then reopened and written at 3, closed at 4, emptied and closed at 5. Only the flush at 2 and
// the closes at 4 and 5 stamp the file.
TEST(FileTimes, FollowTheDeviceClock)
{
    handset::test::TemporaryDevice device;
    // The third member is the day of the week, which SystemTimeToFileTime ignores, so 0 will do
    // for any date.
    SYSTEMTIME start{2024, 3, 0, 1, 10, 0, 0, 0};
    handset::test::VirtualClock clock(1000, start);
    FILETIME startTime;
    SystemTimeToFileTime(&start, &startTime);
    const ULONGLONG t0 = Value(startTime), minute = 60ULL * 10000000ULL;
    // Also checks on each use that the access time equals the write time, so the callers compare
    // just creation and last write.
    auto times = [](HANDLE file) {
        FILETIME created, accessed, written;
        EXPECT_TRUE(GetFileTime(file, &created, &accessed, &written));
        EXPECT_EQ(Value(accessed), Value(written));
        return std::pair{Value(created), Value(written)};
    };

    HANDLE file = CreateFileW(u"\\My Documents\\t.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(times(file), std::pair(t0, t0));
    handset::test::AdvanceClock(60 * 1000);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "one", 3, &done, nullptr));
    EXPECT_EQ(times(file), std::pair(t0, t0)); // stamped at the flush, not at the write
    handset::test::AdvanceClock(60 * 1000);
    ASSERT_TRUE(FlushFileBuffers(file));
    EXPECT_EQ(times(file), std::pair(t0, t0 + 2 * minute));
    handset::test::AdvanceClock(60 * 1000);
    CloseHandle(file); // nothing written since the flush
    file = CreateFileW(u"\\My Documents\\t.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The close happened at minute 3, so a time still at minute 2 shows that closing stamps
    // nothing when the flush has already covered the writes.
    EXPECT_EQ(times(file), std::pair(t0, t0 + 2 * minute));
    ASSERT_TRUE(WriteFile(file, "two", 3, &done, nullptr));
    handset::test::AdvanceClock(60 * 1000);
    CloseHandle(file);

    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(u"\\My Documents\\t.txt", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(Value(data.ftCreationTime), t0);
    EXPECT_EQ(Value(data.ftLastWriteTime), t0 + 4 * minute);
    EXPECT_EQ(Value(data.ftLastAccessTime), t0 + 4 * minute);
    EXPECT_EQ(data.nFileSizeLow, 3u); // "two" over "one"

    // Truncating keeps the creation time; the replacing handle stamps its close.
    handset::test::AdvanceClock(60 * 1000);
    file = CreateFileW(u"\\My Documents\\t.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    search = FindFirstFileW(u"\\My Documents\\t.txt", &data);
    FindClose(search);
    EXPECT_EQ(Value(data.ftCreationTime), t0);
    EXPECT_EQ(Value(data.ftLastWriteTime), t0 + 5 * minute);
}

} // namespace
