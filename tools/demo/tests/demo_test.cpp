// The demonstration program run as it is shipped, and its library loaded and
// unloaded by handset name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/module_object.h"
#include "handset/kernel.h"
#include "handset/module.h"

namespace {

// The status is the raw value from waitpid, to be read with the WIFEXITED family of macros. It
// stays -1 when the temporary files could not be made and nothing was started.
struct DemoRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads from the descriptor's current position until end of file or a read error, then closes it,
// so the caller rewinds first and must not use fd again.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Runs the demonstration program with its output in files, so a large output
// can never block it.
DemoRun RunDemo(const std::vector<std::string> &arguments)
{
    char outName[] = "/tmp/demo-out-XXXXXX";
    char errName[] = "/tmp/demo-err-XXXXXX";
    int out = mkstemp(outName);
    int err = mkstemp(errName);
    DemoRun run;
    if (out < 0 || err < 0)
        return run;
    pid_t child = fork();
    if (child == 0) {
        // The duplicates share one file position with the parent's descriptors, so the child's
        // writes move the parent's position too.
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char *> argv{const_cast<char *>(DEMO_PROGRAM)};
        for (const std::string &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(DEMO_PROGRAM, argv.data());
        // Reached only when execv failed. _exit keeps the forked copy of the test program from
        // running exit handlers or flushing its copied output buffers; 127 then fails the test's
        // expectation of 0.
        _exit(127);
    }
    waitpid(child, &run.status, 0);
    // The position stands at the end of what the child wrote; without the rewind ReadAll would
    // return nothing.
    lseek(out, 0, SEEK_SET);
    lseek(err, 0, SEEK_SET);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    unlink(outName);
    unlink(errName);
    return run;
}

TEST(Demo, ShowsTheLibrarysErrorCaughtByTheProgram)
{
    DemoRun run = RunDemo({});
    ASSERT_TRUE(WIFEXITED(run.status)) << run.err;
    // The program returns 0 only when exactly one message box was recorded.
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.err;
    EXPECT_NE(run.out.find("This text was loaded by its id from the program's resources."), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Demolib.dll raised error 46011"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Message box \"Demonstration\" (type 0x30)"), std::string::npos) << run.out;
    // The four leading blanks come from PrintBox, which indents each line of the box's text.
    EXPECT_NE(run.out.find("    The demonstration could not open holiday.jpg.\n"
                           "    The file could not be found.\n"),
              std::string::npos)
        << run.out;
}

TEST(Demo, AnErrorNobodyCatchesEndsTheProgramThroughTheRaisingLibrary)
{
    DemoRun run = RunDemo({"--unhandled"});
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.out << run.err;
    EXPECT_EQ(WTERMSIG(run.status), SIGABRT);
    EXPECT_NE(run.err.find("\\Windows\\Demolib.dll: unhandled error 46011, codes 0:0:0:0: "
                           "The file could not be found.\n"),
              std::string::npos)
        << run.err;
}

using ModuleObjectProc = const CModule *(*)();

TEST(Demo, UnloadingTheLibraryFreesItsSlot)
{
    HMODULE library = LoadLibraryW(u"Demolib.dll");
    ASSERT_NE(library, nullptr) << GetLastError();
    auto moduleObject = reinterpret_cast<ModuleObjectProc>(reinterpret_cast<void (*)()>(GetProcAddressW(library, u"DemoModuleObject")));
    ASSERT_NE(moduleObject, nullptr);
    // Copied while the library is loaded, because the module object belongs to the library and its
    // pointer is no good after FreeLibrary.
    const DWORD slot = moduleObject()->trySlot;
    ASSERT_NE(slot, CModule::kNoTrySlot);
    // Shows that the slot is in use beforehand, so the failure expected after unloading can only
    // come from its release.
    EXPECT_TRUE(TlsSetValue(slot, nullptr));
    ASSERT_TRUE(FreeLibrary(library));
    EXPECT_FALSE(TlsSetValue(slot, nullptr)) << "the slot outlived the library";
}

} // namespace
