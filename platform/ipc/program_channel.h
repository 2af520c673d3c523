// Requests between the programs of one device, over a Unix-domain socket
// per program under ".handset": messages sent and posted to another
// program's windows, invalidation and updates carried to them, foreground
// changes with their activation messages, and the test-control requests of
// the launcher. A program's own I/O thread reads its socket and hands each
// request to the thread of the window it names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handset/handset.h"
#include "device_windows.h"

namespace handset::ipc {

// Messages whose wParam or lParam carry a pointer: they cannot travel to
// another program (WM_COPYDATA travels with its bytes).
bool CarriesPointer(UINT message);

// WM_COPYDATA payloads between programs: at most this many bytes.
constexpr std::uint32_t kMaxCopyData = 1u << 20;

bool PostToProgram(const WindowRecord &target, UINT message, WPARAM wParam, LPARAM lParam);
// Waits for the receiver's result without time-out, serving sends to the
// calling thread meanwhile. 0 when the receiver is or becomes invalid.
LRESULT SendToProgram(const WindowRecord &target, UINT message, WPARAM wParam, LPARAM lParam);
// The bytes are copied; FALSE-like 0 with ERROR_INVALID_PARAMETER over 1 MiB.
LRESULT SendCopyDataToProgram(const WindowRecord &target, WPARAM wParam, const COPYDATASTRUCT *data);
void InvalidateInProgram(const WindowRecord &target, const RECT *rect, bool erase);
// Waits until the window has painted.
void UpdateInProgram(const WindowRecord &target);
// The program of the old foreground window deactivates it (no waiting).
void DeactivateInProgram(std::uint32_t program, std::uint32_t old, std::uint32_t next);
// The window's program brings it to front; waits until it has recorded the
// new foreground.
bool ForegroundInProgram(const WindowRecord &target, bool withOwned);

// Hands the shell's bytes to the shell of another program (answered at once,
// never waits for a window); false when the program is gone. Works from a
// process without windows.
bool ShellEventToProgram(std::uint32_t program, const std::string &payload);

// A test-control request to a program: a command word and text arguments;
// the reply is text. Used by the launcher and the test-control interface.
bool ControlProgram(std::uint32_t program, const std::string &command, const std::vector<std::string> &arguments,
                    std::string *reply);

// Starts this program's channel (its socket and I/O thread) if not running.
void StartChannel();
void StopChannel();

} // namespace handset::ipc
