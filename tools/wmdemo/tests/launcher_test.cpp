// The launcher as a new user runs it, from a fresh device: init, register,
// run headless with a key script that ends in a screenshot (read back by
// ImageMagick's identify), and the desktop window on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "handset/handset.h"
#include "handset/test/device.h"
#include "handset/test/gdi.h"

// Judges the launcher from outside, by the exit status of its child processes and by the PNG files
// they write. Start spawns the tool on a device root, Wait turns its end into one number, and
// Handset joins the two for commands that finish by themselves. The tests keep one order on the
// shared root_: init makes the device, register adds the program to it, and run comes last because
// it needs both.
extern char **environ;

namespace {

namespace fs = std::filesystem;

struct Run {
    pid_t pid = 0;
};

// Starts `handset ARGS...` with HANDSET_ROOT=root and extra environment.
pid_t Start(const std::string &root, std::vector<std::string> args, std::vector<std::string> env = {})
{
    args.insert(args.begin(), HANDSET_TOOL);
    std::vector<std::string> environment{"HANDSET_ROOT=" + root};
    // An inherited HANDSET_ROOT is dropped, so that a device set in the caller's shell cannot
    // compete with the root given here.
    for (char **e = environ; *e; ++e)
        if (std::string(*e).rfind("HANDSET_ROOT=", 0) != 0) environment.push_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    // The pointers are taken only once both string vectors are complete, because a later insert
    // could move the strings and leave the pointers dangling. Both arrays end in a null pointer,
    // as posix_spawn requires.
    std::vector<char *> argv, envp;
    for (auto &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, HANDSET_TOOL, nullptr, nullptr, argv.data(), envp.data()) != 0) return 0;
    return pid;
}

// A death by signal gives 128 plus the signal number, so an unhandled SIGTERM (15) reads as 143
// and cannot pass for a clean 0.
int Wait(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Handset(const std::string &root, std::vector<std::string> args) { return Wait(Start(root, std::move(args))); }

// Error output is merged in, so the reason for a failed read shows up in the test's comparison.
std::string Identify(const std::string &png)
{
    std::string command = "identify -format '%w %h %[channels]' '" + png + "' 2>&1";
    FILE *p = popen(command.c_str(), "r");
    if (!p) return "";
    char line[256] = {};
    if (!std::fgets(line, sizeof line, p)) line[0] = 0;
    pclose(p);
    return line;
}

class LauncherTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        root_ = (fs::temp_directory_path() / ("launcher-" + std::to_string(getpid()) + "-" + GetParam())).string();
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Script(const std::string &name, const std::string &text)
    {
        // The script lies beside root_, not in it, so removing the device does not remove it; the
        // destructor does that from scripts_.
        std::string path = root_ + "-" + name + ".keys";
        std::ofstream(path) << text;
        scripts_.push_back(path);
        return path;
    }
    ~LauncherTest() override
    {
        for (auto &s : scripts_) fs::remove(s);
    }
    std::string root_;
    std::vector<std::string> scripts_;
};

TEST_P(LauncherTest, HeadlessRunWithAKeyScriptEndsInAScreenshot)
{
    const std::string layout = GetParam();
    ASSERT_EQ(Handset(root_, {"init", "--layout", layout}), 0);
    ASSERT_EQ(Handset(root_, {"register", "\\Windows\\WmDemo.exe", WMDEMO_PROGRAM}), 0);
    std::string shot = root_ + "-shot.png";
    std::string script = Script("shot", "# keys, then the screen\npress 4\npress down 150\ntype 12*#\nwait 20\nshot " +
                                            shot + "\n");
    ASSERT_EQ(Handset(root_, {"run", "--keys", script, "\\Windows\\WmDemo.exe"}), 0);
    // For "176x220" this builds "176 220 srgb", the form Identify returns.
    std::string size = layout.substr(0, layout.find('x')) + " " + layout.substr(layout.find('x') + 1) + " srgb";
    EXPECT_EQ(Identify(shot), size);
    fs::remove(shot);
}

TEST_P(LauncherTest, ABadScriptLineIsRefusedBeforeAnythingRuns)
{
    ASSERT_EQ(Handset(root_, {"init", "--layout", GetParam()}), 0);
    ASSERT_EQ(Handset(root_, {"register", "\\Windows\\WmDemo.exe", WMDEMO_PROGRAM}), 0);
    std::string script = Script("bad", "press soft1\npress thumb\n");
    // The first script line is valid and the second is not. Status 2 stands for the refused
    // script, while the unregistered program below, run without a script, gives 1.
    EXPECT_EQ(Handset(root_, {"run", "--keys", script, "\\Windows\\WmDemo.exe"}), 2);
    EXPECT_EQ(Handset(root_, {"run", "\\Windows\\Nothing.exe"}), 1);
}

TEST_P(LauncherTest, TheDesktopWindowTakesKeysAndClosesThePrograms)
{
    ASSERT_EQ(Handset(root_, {"init", "--layout", GetParam()}), 0);
    ASSERT_EQ(Handset(root_, {"register", "\\Windows\\WmDemo.exe", WMDEMO_PROGRAM}), 0);
    std::string shot = root_ + "-window.png";
    std::string script = Script("window", "press 7\nshot " + shot + "\n");
    // Start is used without Wait because the window stays open after the script, and the test must
    // poll for the picture meanwhile.
    pid_t launcher = Start(root_, {"run", "--window", "--scale", "2", "--keys", script, "\\Windows\\WmDemo.exe"},
                           {"SDL_VIDEODRIVER=offscreen",
                            // SDL's video and input back ends keep what they load until exit: not ours to free.
                            "LSAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(launcher, 0);
    // The other process writes the picture: wait until it reads back whole.
    std::vector<std::uint8_t> got, want;
    int gw = 0, gh = 0, ww, wh;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!handset::test::LoadPngRgb(shot, got, gw, gh) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(launcher, SIGTERM);  // closing the window, as SDL reports it
    // The launcher is stopped and reaped before the assertions that can leave the test early, so
    // no child outlives a failure. Status 0 shows that it handled the signal and exited by itself.
    EXPECT_EQ(Wait(launcher), 0);
    ASSERT_GT(gw, 0) << "no screenshot from the desktop window's run";
    // The key reached the program: its screen differs from the reference.
    ASSERT_TRUE(handset::test::LoadPngRgb(std::string(WMDEMO_REFERENCES) + "/wmdemo-" + GetParam() + ".png", want, ww, wh));
    EXPECT_NE(got, want);
    fs::remove(shot);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LauncherTest, ::testing::Values("176x220", "240x320"),
                         [](const auto &info) { return std::string("L") + info.param; });

} // namespace
