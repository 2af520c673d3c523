// Injected faults: failed and short writes, a full volume, a card pulled in
// the middle of writing; what was written before stays.
#include "platform/device/tests/device_test_support.h"

namespace {

using namespace handset::testing;
using handset::device::Volume;

class Faults : public ::testing::Test {
protected:
    // Starts from an empty file, held with share mode 0. A failed open is recorded but does not
    // stop the test, since gtest's ASSERT_ macros cannot be used in a function that returns a
    // value.
    HANDLE Open(const WCHAR *path)
    {
        HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        return file;
    }
    handset::test::TemporaryDevice device_;
};

// The count starts at 1, so with 2 the first write passes, the second fails and the third passes
// again because the fault is spent. The failed write must not move the file position: "six" lands
// at offset 3, right behind "one".
TEST_F(Faults, TheNthWriteFailsWithTheChosenError)
{
    HANDLE file = Open(u"\\My Documents\\f.bin");
    // Naming a folder covers the files in it, including this one, which was opened before the
    // fault was set.
    handset::test::FailWrite(u"\\My Documents", ERROR_WRITE_FAULT, 2);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "one", 3, &done, nullptr));
    EXPECT_FALSE(WriteFile(file, "two", 3, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(WriteFile(file, "six", 3, &done, nullptr));
    CloseHandle(file);
    EXPECT_EQ(GetFile(u"\\My Documents\\f.bin"), "onesix");
}

TEST_F(Faults, OnlyTheTargetsFilesAreHit)
{
    HANDLE card = Open(u"\\Storage Card\\c.bin");
    HANDLE main = Open(u"\\My Documents\\m.bin");
    // The target is matched without regard to case. With no count given, the first write that
    // reaches the card is the one to fail.
    handset::test::FailWrite(u"\\storage card", ERROR_GEN_FAILURE);
    DWORD done = 0;
    // This write comes first on purpose of the check: if it counted against the fault, it would
    // use it up and the card write below would pass.
    EXPECT_TRUE(WriteFile(main, "m", 1, &done, nullptr));
    EXPECT_FALSE(WriteFile(card, "c", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    CloseHandle(card);
    CloseHandle(main);
}

// Since the call returns TRUE, the byte count is the one sign that 4 of the 6 bytes were not
// written.
TEST_F(Faults, AShortWriteReportsSuccessWithFewerBytes)
{
    HANDLE file = Open(u"\\My Documents\\s.bin");
    handset::test::ShortWrite(u"\\My Documents\\s.bin", 2);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "abcdef", 6, &done, nullptr));
    EXPECT_EQ(done, 2u);
    CloseHandle(file);
    EXPECT_EQ(GetFile(u"\\My Documents\\s.bin"), "ab");
}

// With 10 bytes free, the first write takes 8 and the second finds room for 2. That second call
// returns FALSE and still reports those 2 bytes, so a failed write does not mean that nothing was
// written.
TEST_F(Faults, AFullVolumeTakesWhatFits)
{
    handset::test::SetVolumeFree(Volume::Main, 10);
    HANDLE file = Open(u"\\My Documents\\full.bin");
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "12345678", 8, &done, nullptr));
    EXPECT_FALSE(WriteFile(file, "abcdefgh", 8, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(done, 2u);
    EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr));
    EXPECT_EQ(done, 0u);
    // Rewriting in place needs no new space.
    ASSERT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_TRUE(WriteFile(file, "ABCD", 4, &done, nullptr));
    CloseHandle(file);
    // "12345678" and the "ab" that fitted make ten bytes, and the rewrite replaces the first four.
    EXPECT_EQ(GetFile(u"\\My Documents\\full.bin"), "ABCD5678ab");
    ULARGE_INTEGER available{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\", &available, nullptr, nullptr));
    EXPECT_EQ(available.QuadPart, 0u);
}

TEST_F(Faults, ACardPulledMidWriteKeepsEveryCompletedWrite)
{
    HANDLE file = Open(u"\\Storage Card\\clip.avi");
    // The limit counts bytes, not calls: the first write uses 64 of the 100 and the second is cut
    // after the remaining 36.
    handset::test::PullCardAfter(100);
    std::string piece(64, 'p');
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, piece.data(), 64, &done, nullptr));
    EXPECT_FALSE(WriteFile(file, piece.data(), 64, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_EQ(done, 36u);
    // The fault really takes the card out, so later calls fail as well, not just the write that
    // crossed the limit.
    EXPECT_FALSE(handset::device::CardInserted());
    EXPECT_FALSE(WriteFile(file, piece.data(), 64, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_TRUE(CloseHandle(file));
    // The card has to be back before its files can be read again. The 36 bytes of the failed write
    // are kept along with the 64 of the first.
    ASSERT_TRUE(handset::test::SetCard(true));
    EXPECT_EQ(GetFile(u"\\Storage Card\\clip.avi"), std::string(100, 'p'));
}

TEST_F(Faults, OtherCallsFailOnRequest)
{
    HANDLE file = Open(u"\\My Documents\\o.bin");
    struct Row {
        const char *call;
        bool failed;
    };
    // The root as target covers the file in My Documents. The faults are all set before the first
    // call, and each waits for the call it names.
    handset::test::FailCall("GetFileSize", u"\\", ERROR_GEN_FAILURE);
    handset::test::FailCall("SetFilePointer", u"\\", ERROR_GEN_FAILURE);
    handset::test::FailCall("ReadFile", u"\\", ERROR_READ_FAULT);
    handset::test::FailCall("FlushFileBuffers", u"\\", ERROR_WRITE_FAULT);
    handset::test::FailCall("CloseHandle", u"\\", ERROR_WRITE_FAULT);
    char buffer[4];
    DWORD done = 0;
    // The initialisers make the calls themselves, and a braced list is evaluated from left to
    // right. CloseHandle must stay last, because the other calls need the handle open.
    Row rows[] = {
        {"GetFileSize", GetFileSize(file, nullptr) == INVALID_FILE_SIZE},
        {"SetFilePointer", SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER},
        {"ReadFile", !ReadFile(file, buffer, 4, &done, nullptr)},
        {"FlushFileBuffers", !FlushFileBuffers(file)},
        {"CloseHandle", !CloseHandle(file)},
    };
    for (const Row &row : rows) EXPECT_TRUE(row.failed) << row.call;
    // The failed close still closed the handle.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
