// The `handset` command on a device of its own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "handset/handset.h"
#include "handset/test/device.h"

namespace {

// What one run of the tool left behind; status is -1 when it did not start or did not exit
// normally.
struct Outcome {
    int status;
    std::string output;
};

// Runs the tool through the shell with HANDSET_ROOT set for that command alone. The arguments stay
// unquoted so that the shell splits them into words, and stderr joins stdout, so output holds
// messages of both kinds.
Outcome Handset(const std::string &root, const std::string &arguments)
{
    std::string command = "HANDSET_ROOT='" + root + "' " + HANDSET_TOOL + " " + arguments + " 2>&1";
    FILE *pipe = ::popen(command.c_str(), "r");
    Outcome run{-1, {}};
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    int status = pipe ? ::pclose(pipe) : -1;
    // pclose gives a wait status, not an exit code, so it has to be unpacked. A tool ended by a
    // signal gives -1 here.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class HandsetCommand : public ::testing::Test {
protected:
    // Each test gets a new temporary folder. The device root is a subfolder that does not exist
    // yet, so init has to make it; mkdtemp writes the final name into the array, which is why it
    // is not a constant string.
    void SetUp() override
    {
        char name[] = "/tmp/handset-tool-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        root_ = folder_ + "/device";
    }
    void TearDown() override
    {
        // This process lets go of the device root before the folder under it is deleted.
        handset::test::UseDeviceRoot({});
        std::filesystem::remove_all(folder_);
    }
    std::string folder_, root_;
};

// A file in My Documents serves as the marker: it must outlive a plain init and be gone after
// --fresh.
TEST_F(HandsetCommand, InitMakesADeviceOnceAndFreshReplacesIt)
{
    Outcome made = Handset(root_, "init --layout 240x320");
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_EQ(made.output, "made a device in " + root_ + "\n");
    // The test process opens the same device as the tool's runs, so it can check directly what
    // they changed.
    handset::test::UseDeviceRoot(root_);
    EXPECT_EQ(handset::device::ReadSetting("layout"), "240x320");
    HANDLE file = CreateFileW(u"\\My Documents\\kept", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    CloseHandle(file);
    EXPECT_EQ(Handset(root_, "init").output, "kept the device in " + root_ + "\n");
    EXPECT_NE(GetFileAttributesW(u"\\My Documents\\kept"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Handset(root_, "init --fresh").status, 0);
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\kept"), INVALID_FILE_ATTRIBUTES);
    // The fresh init named no layout, so the default is back in place of 240x320.
    EXPECT_EQ(handset::device::ReadSetting("layout"), "176x220");
    // A well-formed layout that is not accepted gives 1, unlike the 2 for bad usage.
    EXPECT_EQ(Handset(root_, "init --layout 100x100 --fresh").status, 1);
}

// The card's file must vanish while the card is out and be back once it is in. Both "card out" and
// "set card in" are used, so the two commands must work on the same state.
TEST_F(HandsetCommand, PullsAndInsertsTheCardAndSetsSettings)
{
    ASSERT_EQ(Handset(root_, "init").status, 0);
    handset::test::UseDeviceRoot(root_);
    HANDLE file = CreateFileW(u"\\Storage Card\\photo.jpg", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    CloseHandle(file);
    EXPECT_EQ(Handset(root_, "card out").status, 0);
    EXPECT_EQ(Handset(root_, "card").output, "out\n");
    EXPECT_EQ(GetFileAttributesW(u"\\Storage Card\\photo.jpg"), INVALID_FILE_ATTRIBUTES);
    // "card" is not among SetDeviceSetting's names, so this goes through WriteSetting as a plain
    // setting.
    EXPECT_EQ(Handset(root_, "set card in").status, 0);
    EXPECT_NE(GetFileAttributesW(u"\\Storage Card\\photo.jpg"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Handset(root_, "set battery 12").status, 0);
    EXPECT_EQ(handset::device::ReadSetting("battery"), "12");
    EXPECT_EQ(Handset(root_, "card sideways").status, 2);
    // A missing value is refused by SetDeviceSetting itself, with the usage status.
    EXPECT_EQ(Handset(root_, "set battery").status, 2);
}

TEST_F(HandsetCommand, FreeSpaceAndLog)
{
    ASSERT_EQ(Handset(root_, "init").status, 0);
    // The count is above 4294967295, so a value cut to 32 bits would show up in the output below.
    EXPECT_EQ(Handset(root_, "free card 5000000000").status, 0);
    Outcome shown = Handset(root_, "free");
    EXPECT_NE(shown.output.find("card  5000000000 bytes free"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("main "), std::string::npos);
    // A count that is not plain decimal bytes within 64 bits is refused, the setting kept.
    for (const char *bad : {"-5", "+5", "5k", "18446744073709551616"})
        EXPECT_EQ(Handset(root_, std::string("free card ") + bad).status, 2) << bad;
    EXPECT_NE(Handset(root_, "free").output.find("card  5000000000 bytes free"), std::string::npos);
    EXPECT_EQ(Handset(root_, "free card host").status, 0);
    // The text searched for crosses a line end: the host's figures must close the line just before
    // the card's.
    EXPECT_NE(Handset(root_, "free").output.find("(the host's figures)\ncard"), std::string::npos);
    EXPECT_EQ(Handset(root_, "card out").status, 0);
    EXPECT_NE(Handset(root_, "free").output.find("card  absent"), std::string::npos);
    // Each call is a process of its own, so the entry written by "card out" must have been kept
    // with the device.
    EXPECT_NE(Handset(root_, "log").output.find("storage card pulled"), std::string::npos);
    EXPECT_EQ(Handset(root_, "log --clear").status, 0);
    EXPECT_EQ(Handset(root_, "log").output, "");
}

// The folder "none" is not created by anything, so the command must fail with 1 and name the
// variable that selects a device.
TEST_F(HandsetCommand, WithoutADeviceItSaysSo)
{
    Outcome run = Handset(folder_ + "/none", "card out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("HANDSET_ROOT"), std::string::npos);
}

} // namespace
