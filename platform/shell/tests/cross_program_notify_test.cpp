// Change notifications from the file calls and card changes of a second
// program on the same device.
#include <cstdio>
#include <string>

#include "notify_test_support.h"

namespace {

using notifytest::NotifyTest;
using notifytest::Seen;

// Runs the peer on this device and waits for it; its exit status.
int Peer(const std::string &arguments)
{
    // popen hands the line to a shell, so the callers put device paths in single quotes to keep
    // their backslashes and spaces.
    std::string command = std::string(SHELL_PEER) + " " + arguments;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[256];
    // The output is thrown away but must be read to its end, or a talkative peer could block on a
    // full pipe and never exit.
    while (std::fgets(buffer, sizeof buffer, pipe)) {
    }
    // This is the wait status from pclose; zero means the peer exited normally with code 0, which
    // is what the callers assert.
    return ::pclose(pipe);
}

TEST_F(NotifyTest, FileCallsOfAnotherProgramArrive)
{
    ASSERT_TRUE(Register(window_, 0x239FF, u"\\My Documents"));
    ASSERT_EQ(Peer("write '\\My Documents\\peer.txt' hello"), 0);
    EXPECT_EQ(Events(), (std::vector<Seen>{{SHCNE_CREATE, u"\\My Documents\\peer.txt", u""},
                                           {SHCNE_UPDATEITEM, u"\\My Documents\\peer.txt", u""}}));
    // The five bytes of "hello", taken from the last record received, which here is the update.
    EXPECT_EQ(Last().nFileSize, 5u);
    // The delete names the file in capitals, but the event carries the spelling it was created
    // with.
    ASSERT_EQ(Peer("delete '\\My Documents\\PEER.TXT'"), 0);
    EXPECT_EQ(Events(), (std::vector<Seen>{{SHCNE_DELETE, u"\\My Documents\\peer.txt", u""}}));
    // This file lies outside the registered folder, so no event may arrive.
    ASSERT_EQ(Peer("write '\\elsewhere.txt' x"), 0);
    EXPECT_TRUE(Events().empty());
    // WatchProc frees each record it receives, so none may be left alive.
    EXPECT_EQ(handset::test::LiveChangeNotifications(), 0u);
}

TEST_F(NotifyTest, TheCardPulledAndPutInByAnotherProgramArrives)
{
    // No folder is given, so the card's root is covered; in both directions the media event comes
    // before the drive event.
    ASSERT_TRUE(Register(window_, 0x239FF, nullptr, TRUE));
    ASSERT_EQ(Peer("card out"), 0);
    EXPECT_EQ(Events(), (std::vector<Seen>{{SHCNE_MEDIAREMOVED, u"\\Storage Card", u""},
                                           {SHCNE_DRIVEREMOVED, u"\\Storage Card", u""}}));
    ASSERT_EQ(Peer("card in"), 0);
    EXPECT_EQ(Events(), (std::vector<Seen>{{SHCNE_MEDIAINSERTED, u"\\Storage Card", u""},
                                           {SHCNE_DRIVEADD, u"\\Storage Card", u""}}));
}

} // namespace
