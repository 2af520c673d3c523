// The device's programs for the launcher and tests: registering a handset
// path with a host executable, starting it in the device as CreateProcessW
// does, and waiting for it.
#pragma once

#include <string>
#include <vector>

#include "handset/types.h"

namespace handset::test {

// Registers a program: the handset path ("\Windows\repllog.exe") maps to the
// host executable, and a file appears at that path. Idempotent. False with a
// reason on failure.
HANDSET_API bool RegisterProgram(const std::u16string &handsetPath, const std::string &hostFile,
                                 std::string *error = nullptr);
// The host executable that starting the handset path runs (registered
// programs and the system's own programs in "\Windows").
HANDSET_API bool ProgramHostFile(const std::u16string &handsetPath, std::string *hostFile);

// Starts the program in the device (as CreateProcessW: the arguments alone as
// its command line); its process id. extraEnvironment adds NAME=VALUE lines.
HANDSET_API bool StartProgram(const std::u16string &handsetPath, const std::u16string &commandLine, DWORD *processId,
                              const std::vector<std::string> &extraEnvironment = {});
// Waits (real time) for a program this process started to end; its exit
// status. False on time-out.
HANDSET_API bool WaitForProgramExit(DWORD processId, DWORD milliseconds, int *exitStatus = nullptr);
// Ends a program this process started (SIGKILL: as a crash would).
HANDSET_API void KillProgram(DWORD processId);

struct RunningProgram {
    DWORD processId = 0;
    std::u16string path;
    bool front = false;
};
// The programs of the device that run now, the front one first.
HANDSET_API std::vector<RunningProgram> RunningPrograms();

} // namespace handset::test
