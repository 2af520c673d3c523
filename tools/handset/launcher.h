// What `handset run` and the desktop window share: starting a program and
// waiting for it, and ending the device's programs.
#pragma once

#include <string>
#include <vector>

#include "handset/types.h"

namespace handset_tool {

// The program is up: one of its windows is in front. False when it ended or
// the time ran out.
bool WaitForProgramInFront(DWORD program, DWORD milliseconds);
bool ProgramEnded(DWORD program);
// WM_CLOSE to every top-level window of the device, then, after a grace
// period, the programs still running are ended.
void EndDevicePrograms();
// Arguments joined as the program entry splits them again: one blank
// between, an argument holding a blank in double quotes.
std::u16string CommandLineOf(const std::vector<std::string> &arguments);

} // namespace handset_tool
