// The program entry: the command line WinMain gets and the exit status.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "handset/test/modules.h"

// Runs small programs as child processes and checks what they print and how they exit. RunProgram
// joins the child's standard output to a pipe, reads it to the end, then collects the exit status,
// so a test sees both in one Outcome.
extern char **environ;

namespace {

// A status of -1 means there was no normal exit; output then holds a marker if the child could not
// be started at all.
struct Outcome {
    std::string output;
    int status;
};

Outcome RunProgram(const std::vector<std::string> &arguments, const char *program = "modprogram")
{
    std::string path = handset::test::ModuleFolder() + "/" + program;
    std::vector<char *> argv{path.data()};
    // argv needs writable strings that stay in place until the spawn, and the arguments come in
    // const.
    std::vector<std::string> copies = arguments;
    for (auto &argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {"<no pipe>", -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child;
    int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the reading starts, or read would never report the
    // end.
    close(pipeEnds[1]);
    Outcome run{"", -1};
    char chunk[256];
    // Reading comes before waitpid: a child that filled the pipe would otherwise block while the
    // parent waited for it.
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        run.output.append(chunk, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    if (spawned != 0)
        return {"<not started>", -1};
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ProgramEntryTest, WinMainGetsTheArgumentsAsOneLine)
{
    struct Row {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Row rows[] = {
        {{}, ""},
        {{"/i"}, "/i"},
        {{"-v", "clip"}, "-v clip"},
        {{"/t", "\\My Documents\\Frames", "x"}, "/t \"\\My Documents\\Frames\" x"},
        {{"caf\xC3\xA9", "\xE2\x82\xAC"}, "caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const auto &row : rows) {
        Outcome run = RunProgram(row.arguments);
        EXPECT_EQ(run.output, "[" + row.line + "] own-instance no-previous 5\n");
        EXPECT_EQ(run.status, 0);
    }
}

TEST(ProgramEntryTest, TheExitStatusIsWinMainsResultModulo256)
{
    EXPECT_EQ(RunProgram({"exit=3"}).status, 3);
    // Only the low eight bits survive: 300 - 256 = 44, and -1 becomes 255.
    EXPECT_EQ(RunProgram({"exit=300"}).status, 44);
    EXPECT_EQ(RunProgram({"exit=-1"}).status, 255);
}

TEST(ProgramEntryTest, ALinkedLibraryThatRefusesToAttachStopsTheProgram)
{
    // The argument asks for status 0, so the 1 below cannot come from WinMain.
    Outcome run = RunProgram({"exit=0"}, "modrefusing");
    EXPECT_EQ(run.output, ""); // WinMain never ran
    EXPECT_EQ(run.status, 1);
}

} // namespace
