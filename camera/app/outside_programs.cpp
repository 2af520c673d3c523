/*
 * Starts the log program if it is not already running, then leaves it alone.
 */
#include "camera/app/outside_programs.h"

#include "handset/handset.h"

void StartReplicationLog()
{
    if (FindWindowW(u"ReplLog", nullptr) != nullptr) return;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(u"\\Windows\\repllog.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                       &process)) {
        // Closing the handles does not end the process.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}
