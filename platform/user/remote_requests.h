// The window system's side of requests from other programs of the device.
// Each runs on this program's channel thread, lock not held; anything that
// calls a window procedure goes to the window's own thread, and `done`
// runs once it has finished (also when the window is gone).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "handset/handset.h"

namespace handset::user {

bool PostFromOtherProgram(std::uint32_t window, UINT message, WPARAM wParam, LPARAM lParam);
// copyData: the WM_COPYDATA payload (dwData in wParam of the record).
struct CopyDataPayload {
    ULONG_PTR dwData = 0;
    std::vector<BYTE> bytes;
};
void SendFromOtherProgram(std::uint32_t window, UINT message, WPARAM wParam, LPARAM lParam,
                          const CopyDataPayload *copyData, std::function<void(LRESULT)> done);
bool InvalidateFromOtherProgram(std::uint32_t window, const RECT *rect, bool erase);
void UpdateFromOtherProgram(std::uint32_t window, std::function<void(LRESULT)> done);
void ForegroundFromOtherProgram(std::uint32_t window, bool withOwned, std::function<void(LRESULT)> done);
void DeactivateFromOtherProgram(std::uint32_t old, std::uint32_t next);
// Test-control commands (test_control.cpp).
void ControlFromOtherProgram(const std::string &command, const std::vector<std::string> &arguments,
                             std::function<void(const std::string &)> done);

// Runs work (a blocking exchange with another program) on a helper thread
// while the calling thread serves sends to its own windows; returns work's
// result. Lock NOT held.
LRESULT WaitServingSends(std::function<LRESULT()> work);

} // namespace handset::user
