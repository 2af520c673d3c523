// The device root: making a device, no device at all, its settings and log.
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device/tests/device_test_support.h"

namespace {

using namespace handset::testing;
namespace device = handset::device;

// Checks device creation, the settings, the clock and the log, both through handset calls and in
// the host files beneath them. All tests but the one without a device start from a TemporaryDevice
// of their own, and several look straight into .handset to see what was stored. The test without a
// device runs in a child process, because it changes the environment and standard error for the
// whole program.
TEST(DeviceRoot, FreshDeviceHasItsFoldersAndAnInsertedCard)
{
    handset::test::TemporaryDevice fresh;
    struct Row {
        const WCHAR *path;
        DWORD attributes;
    } rows[] = {
        {u"\\", FILE_ATTRIBUTE_DIRECTORY},
        {u"\\Windows", FILE_ATTRIBUTE_DIRECTORY},
        {u"\\My Documents", FILE_ATTRIBUTE_DIRECTORY},
        {u"\\Storage Card", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY},
        {u"\\STORAGE CARD\\", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY},
    };
    for (const Row &row : rows) EXPECT_EQ(GetFileAttributesW(row.path), row.attributes) << Utf8(row.path);
    EXPECT_TRUE(device::CardInserted());
    EXPECT_EQ(device::ReadSetting("layout"), "176x220");
    struct stat st;
    EXPECT_EQ(::stat((fresh.Root() + "/.handset/registry.reg").c_str(), &st), 0);
}

TEST(DeviceRoot, InitKeepsAnExistingDeviceUnlessFresh)
{
    handset::test::TemporaryDevice fresh;
    ASSERT_TRUE(PutFile(u"\\My Documents\\kept.txt", "kept"));
    device::DeviceOptions options;
    options.layout = "240x320";
    // With false, an existing device counts as success and the options are ignored, so the layout
    // stays 176x220. With true the same folder is made anew: the file is gone and 240x320 takes
    // effect.
    ASSERT_TRUE(device::CreateDevice(fresh.Root(), options, false));
    EXPECT_EQ(GetFile(u"\\My Documents\\kept.txt"), "kept");
    EXPECT_EQ(device::ReadSetting("layout"), "176x220");
    ASSERT_TRUE(device::CreateDevice(fresh.Root(), options, true));
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\kept.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(device::ReadSetting("layout"), "240x320");
}

TEST(DeviceRoot, NeverReplacesAFolderThatIsNoDevice)
{
    handset::test::TemporaryDevice fresh;
    std::string other = fresh.Root() + "/My Documents/not-a-device";
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    // The file shows that the refusal comes before anything is deleted, even with the last
    // argument true.
    PutHostFile(other + "/precious", "x");
    EXPECT_FALSE(device::CreateDevice(other, {}, true));
    EXPECT_EQ(GetHostFile(other + "/precious"), "x");
}

TEST(DeviceRoot, SeedsTheHiveFromRegText)
{
    handset::test::TemporaryDevice fresh;
    std::string root = fresh.Root() + "/My Documents/seeded";
    device::DeviceOptions options;
    options.registrySeeds.push_back("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Seed]\n\"n\"=dword:00000007\n");
    ASSERT_TRUE(device::CreateDevice(root, options, false));
    // The new device's host file is read directly, so the test needs no switch of root to see the
    // seeded value.
    EXPECT_NE(GetHostFile(root + "/.handset/registry.reg").find("\"n\"=dword:00000007"), std::string::npos);
}

TEST(DeviceRoot, WithoutADeviceTheFirstCallFailsAfterOneLineNamingTheVariable)
{
    // In this style the child runs the test binary afresh, so the statement does not start in a
    // fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child answers by exit status: 0 only if the file call and the registry call both fail
    // with ERROR_PATH_NOT_FOUND and the captured text is a single line, so the second failure must
    // print nothing. The variable is unset before UseDeviceRoot because its first call saves the
    // value, and an empty root puts the saved value back.
    EXPECT_EXIT(
        {
            ::unsetenv("HANDSET_ROOT");
            handset::test::UseDeviceRoot({});
            char name[] = "/tmp/handset-stderr-XXXXXX";
            int fd = ::mkstemp(name);
            ::dup2(fd, 2);
            DWORD first = GetFileAttributesW(u"\\");
            DWORD firstError = GetLastError();
            HKEY key = nullptr;
            LONG registry = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_ALL_ACCESS, &key);
            std::string text = GetHostFile(name);
            ::unlink(name);
            bool oneLine = text.find("HANDSET_ROOT") != std::string::npos &&
                           text.find('\n') == text.size() - 1;
            std::exit(first == INVALID_FILE_ATTRIBUTES && firstError == ERROR_PATH_NOT_FOUND &&
                              registry == ERROR_PATH_NOT_FOUND && oneLine
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DeviceSettings, ReadAtEachUseAndWrittenWhole)
{
    handset::test::TemporaryDevice fresh;
    EXPECT_EQ(device::ReadSetting("battery", "100"), "100");
    ASSERT_TRUE(device::WriteSetting("battery", "15"));
    EXPECT_EQ(device::ReadSetting("battery"), "15");
    // Another program edits the file: the next read sees it.
    std::string settings = GetHostFile(fresh.Root() + "/.handset/settings");
    // The added line changes the file's size and with it the identity, so the cached map is
    // dropped even if the timestamps were equal.
    PutHostFile(fresh.Root() + "/.handset/settings", settings + "memory=4096\n");
    EXPECT_EQ(device::ReadSetting("memory"), "4096");
    // Removing battery must keep memory, which came from the outside edit alone; an update based
    // on an older map would lose it.
    ASSERT_TRUE(device::WriteSetting("battery", ""));
    EXPECT_EQ(device::ReadSetting("battery", "none"), "none");
    EXPECT_EQ(device::ReadSetting("memory"), "4096");

    // The rows cover an empty name, an equals sign or line break in the name, a line break in the
    // value, and a card state other than in or out.
    struct Bad {
        std::string name, value;
    } bad[] = {{"", "x"}, {"a=b", "x"}, {"line\nbreak", "x"}, {"name", "two\nlines"}, {"card", "half"}};
    for (const Bad &row : bad) EXPECT_FALSE(device::WriteSetting(row.name, row.value)) << row.name;
}

TEST(DeviceSettings, ClockSettingShiftsTheCalendar)
{
    handset::test::TemporaryDevice fresh;
    SYSTEMTIME before;
    GetSystemTime(&before);
    ASSERT_TRUE(device::WriteSetting("clock", "2031-02-03 04:05:06"));
    SYSTEMTIME after;
    GetSystemTime(&after);
    // Only the date is compared, since the clock may move on between the calls; starting at
    // 04:05:06 leaves almost twenty hours before the day changes.
    EXPECT_EQ(after.wYear, 2031);
    EXPECT_EQ(after.wMonth, 2);
    EXPECT_EQ(after.wDay, 3);
    ASSERT_TRUE(device::WriteSetting("clock", ""));
    GetSystemTime(&after);
    EXPECT_EQ(after.wYear, before.wYear);
}

TEST(DeviceLog, DebugLinesGoToTheDeviceLog)
{
    handset::test::TemporaryDevice fresh;
    handset::DebugLog("a line for the device log %d", 42);
    std::string log = GetHostFile(fresh.Root() + "/.handset/log");
    // The format has no newline, so finding one after 42 shows that DebugLog ends the line itself.
    EXPECT_NE(log.find("a line for the device log 42\n"), std::string::npos) << log;
    // The log carries the writer's process id in brackets, which tells apart lines from different
    // programs on one device.
    EXPECT_NE(log.find("[" + std::to_string(::getpid()) + "]"), std::string::npos);
}

} // namespace
