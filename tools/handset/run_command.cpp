// handset run: starts a registered program in the device, headless (a
// screenshot on request) or in the desktop window, fed by a key script.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/programs.h"
#include "tools/handset/command.h"
#include "tools/handset/desktop_window.h"
#include "tools/handset/key_script.h"
#include "tools/handset/launcher.h"

namespace handset_tool {

// A wait of 0 ms turns the exit wait into a poll, so this answers at once and can be called in a
// loop.
bool ProgramEnded(DWORD program) { return handset::test::WaitForProgramExit(program, 0); }

// True once the program is in front and idle; false when it exits first, when the time runs out or
// when the idle wait fails. The idle wait has its own 5000 ms on top of the given time, so Run's
// 20000 ms can become about 25 seconds.
bool WaitForProgramInFront(DWORD program, DWORD milliseconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        // Looked at before the window state, so a program that exits without coming to front ends
        // the wait at once instead of using up the whole time.
        if (ProgramEnded(program)) return false;
        for (const auto &p : handset::test::RunningPrograms())
            if (p.processId == program && p.front) return handset::test::WaitForFrontIdle(5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Ends the device's programs in two stages: a request to close, up to 3 seconds for them to leave,
// then a kill for those still running.
void EndDevicePrograms()
{
    // Windows with a parent are passed over, since they go down with it. The message is posted,
    // not sent, so a program that does not answer cannot hold up this loop.
    for (const auto &w : handset::test::WindowTree())
        if (!w.parent) PostMessageW(w.handle, WM_CLOSE, 0, 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // The tool's own process id is left out of both the wait and the kill; otherwise, when listed,
    // it would wait for itself and then end itself.
    DWORD self = static_cast<DWORD>(getpid());
    auto others = [self] {
        for (const auto &p : handset::test::RunningPrograms())
            if (p.processId != self) return true;
        return false;
    };
    while (others() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const auto &p : handset::test::RunningPrograms())
        if (p.processId != self) handset::test::KillProgram(p.processId);
}

// Joins the arguments into one line and puts those with a blank in double quotes: {"a b", "c"}
// becomes "a b" c, which a splitter such as pixread's SplitCommandLine takes apart again.
std::u16string CommandLineOf(const std::vector<std::string> &arguments)
{
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i) line += ' ';
        bool blank = arguments[i].find(' ') != std::string::npos;
        line += blank ? "\"" + arguments[i] + "\"" : arguments[i];
    }
    return handset::text::ToUtf16(line);
}

namespace {

int Run(const Arguments &arguments)
{
    bool window = false;
    int scale = 2;
    std::string script;
    std::size_t i = 0;
    // The first argument without a leading "--" is the program's path and ends the tool's own
    // options. In "--scale 3 PATH --info" the loop stops at i = 2, and --info goes to the program.
    for (; i < arguments.size() && arguments[i].rfind("--", 0) == 0; ++i) {
        if (arguments[i] == "--window") {
            window = true;
        } else if (arguments[i] == "--scale" && i + 1 < arguments.size()) {
            // atoi gives 0 for text that does not begin with a number, so the range check refuses
            // that too.
            scale = std::atoi(arguments[++i].c_str());
            if (scale < 1 || scale > 8) return Usage("run");
        } else if (arguments[i] == "--keys" && i + 1 < arguments.size()) {
            script = arguments[++i];
        } else {
            return Usage("run");
        }
    }
    if (i >= arguments.size()) return Usage("run");
    if (!HaveDevice()) return 1;
    std::u16string path = handset::text::ToUtf16(arguments[i]);
    std::vector<std::string> programArguments(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());

    // The script is parsed before the program starts, so a mistake in it starts nothing.
    std::vector<ScriptStep> steps;
    std::string error;
    if (!script.empty() && !ParseKeyScript(script, &steps, &error)) {
        std::fprintf(stderr, "handset run: %s\n", error.c_str());
        return 2;
    }
    std::vector<std::string> environment;
    if (window) environment.push_back("HANDSET_AUDIBLE=1");  // sounds are heard in the desktop window
    DWORD program = 0;
    if (!handset::test::StartProgram(path, CommandLineOf(programArguments), &program, environment)) {
        std::fprintf(stderr, "handset run: %s starts nothing (register it: handset register PATH HOST_FILE)\n",
                     arguments[i].c_str());
        return 1;
    }
    bool scriptFailed = false;
    // The script gets a thread of its own because the desktop window runs on this one. The thread
    // holds references to locals of Run, so every path below joins it before returning, and
    // scriptFailed is read after the join.
    std::thread runner;
    if (!steps.empty()) {
        runner = std::thread([&] {
            if (!WaitForProgramInFront(program, 20000)) {
                std::fprintf(stderr, "handset run: the program did not come to front\n");
                scriptFailed = true;
                return;
            }
            std::string why;
            if (!RunKeyScript(script, steps, &why)) {
                std::fprintf(stderr, "handset run: %s\n", why.c_str());
                scriptFailed = true;
            }
        });
    }
    if (window) {
        if (!RunDesktopWindow(scale, program)) {
            // Destroying a std::thread that is still joinable ends the process, so the join comes
            // even on this error path.
            if (runner.joinable()) runner.join();
            EndDevicePrograms();
            return 1;
        }
        if (runner.joinable()) runner.join();
    } else if (runner.joinable()) {
        // Headless with a script: the run ends with the script.
        runner.join();
        EndDevicePrograms();
    }
    int status = 0;
    // Waits in slices of one second for as long as the program runs; headless without a script,
    // this is the whole wait. The call that sees the exit fills in status.
    while (!handset::test::WaitForProgramExit(program, 1000, &status)) {
    }
    // A failed script takes precedence over the program's own exit status.
    return scriptFailed ? 1 : status;
}

Registration g_run({"run", "[--window] [--scale N] [--keys SCRIPT] HANDSET_PATH [ARGS...]",
                    "start a registered program in the device (headless unless --window)", &Run});

} // namespace

} // namespace handset_tool
