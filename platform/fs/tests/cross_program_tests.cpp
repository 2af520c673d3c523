// Two programs of one device: attributes, file times and the card as the
// other program sees them.
#include <cstdio>

#include "handset/test/clock.h"
#include "platform/device/tests/device_test_support.h"

namespace {

using namespace handset::testing;

// Runs the peer on this device; its output, and its status in *status.
std::string Peer(const std::string &arguments, int *status = nullptr)
{
    // The command runs through a shell, so callers put single quotes around device paths to keep
    // their backslashes and spaces intact.
    std::string command = std::string(FS_PEER) + " " + arguments;
    FILE *pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for the peer to end, so its changes can be checked as soon as this function
    // returns. The value is the raw wait status, where 0 means a normal exit with code 0; a failed
    // popen gives -1.
    int result = pipe ? ::pclose(pipe) : -1;
    if (status) *status = result;
    return output;
}

class CrossProgram : public ::testing::Test {
protected:
    handset::test::TemporaryDevice device_;
};

TEST_F(CrossProgram, AttributesTravelBothWays)
{
    ASSERT_TRUE(PutFile(u"\\My Documents\\shared.txt", "shared"));
    ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\shared.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    // READONLY is 1 and HIDDEN is 2, hence 3. The upper-case name shows that the peer finds the
    // file without regard to case.
    EXPECT_EQ(Peer("attributes '\\My Documents\\SHARED.TXT'"), "3\n");
    int status = -1;
    // The number is read as hexadecimal: SYSTEM is 0x04 and ARCHIVE 0x20. The new set replaces the
    // old one, so HIDDEN and READONLY must be gone afterwards.
    Peer("set-attributes '\\My Documents\\shared.txt' 24", &status); // SYSTEM | ARCHIVE
    ASSERT_EQ(status, 0);
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\shared.txt"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(CrossProgram, FileTimesMadeUnderVirtualTimeReadAlikeInTheOther)
{
    SYSTEMTIME start{2023, 7, 0, 14, 9, 30, 0, 0};
    handset::test::VirtualClock clock(0, start);
    HANDLE file = CreateFileW(u"\\My Documents\\t.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD done = 0;
    WriteFile(file, "x", 1, &done, nullptr);
    // Moving the clock between the write and the close drives the two times apart: creation stays
    // at the start, and the last write time is stamped at the close, one hour later.
    handset::test::AdvanceClock(3600 * 1000);
    CloseHandle(file);
    WIN32_FIND_DATAW data;
    FindClose(FindFirstFileW(u"\\My Documents\\t.txt", &data));
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    auto value = [](const FILETIME &t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    EXPECT_EQ(Peer("times '\\My Documents\\t.txt'"),
              std::to_string(value(data.ftCreationTime)) + " " + std::to_string(value(data.ftLastWriteTime)) + "\n");
    // FILETIME counts units of 100 ns, 10,000,000 to the second, so one hour is 36,000,000,000.
    EXPECT_EQ(value(data.ftLastWriteTime) - value(data.ftCreationTime), 3600ULL * 10000000ULL);
}

TEST_F(CrossProgram, ACardPulledByTheOtherIsSeenAtTheNextCall)
{
    ASSERT_TRUE(PutFile(u"\\Storage Card\\a.txt", "on the card"));
    HANDLE file = CreateFileW(u"\\Storage Card\\a.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    int status = -1;
    Peer("card out", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(GetFileAttributesW(u"\\Storage Card\\a.txt"), INVALID_FILE_ATTRIBUTES);
    char buffer[4];
    DWORD done = 0;
    // The handle was opened while the card was in. It reports the missing device rather than
    // ERROR_INVALID_HANDLE, and it still has to be closed.
    EXPECT_FALSE(ReadFile(file, buffer, 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    Peer("card in", &status);
    EXPECT_EQ(GetFile(u"\\Storage Card\\a.txt"), "on the card");
    CloseHandle(file);
    // Between programs nothing is checked: the other may replace a file held open here.
    HANDLE held = CreateFileW(u"\\Storage Card\\a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    Peer("write '\\Storage Card\\a.txt' replaced", &status);
    EXPECT_EQ(status, 0);
    CloseHandle(held);
    EXPECT_EQ(GetFile(u"\\Storage Card\\a.txt"), "replaced");
}

} // namespace
