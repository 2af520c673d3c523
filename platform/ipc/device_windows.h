// The device's shared record of windows and programs, as every program of
// one device sees it: window handles (device-unique, never reused), each
// program's windows with their class, title, rectangle and place in the Z
// order, the foreground window and the order in which programs came to front.
//
// It lives in a memory-mapped file under ".handset" guarded by a lock that
// survives a program's death; without a device it is private to the process,
// so one program alone works the same way. Records of a program that died are
// dropped by whoever notices first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handset/types.h"

namespace handset::ipc {

struct WindowRecord {
    std::uint32_t handle = 0;
    std::uint32_t parent = 0;    // a child's parent
    std::uint32_t owner = 0;     // an owned top-level window's owner
    std::uint32_t program = 0;   // the program's serial on the device
    std::int32_t processId = 0;
    std::uint32_t threadId = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::int32_t id = 0;
    std::uint32_t z = 0;         // place among its siblings, 0 = top
    RECT rect{};                 // screen coordinates
    std::u16string className;
    std::u16string text;
};

struct ProgramRecord {
    std::uint32_t serial = 0;
    std::int32_t processId = 0;
    std::u16string path;         // handset path of its executable
    std::uint32_t frontOrder = 0;  // larger: more recently in front
    std::string socket;            // host path of its request channel
};

// This program's serial; attaches it to the device (a frame buffer, a
// request channel) on first use.
std::uint32_t ThisProgram();
// The program's serial without attaching (0 before).
std::uint32_t AttachedProgram();
std::int32_t ThisProcessId();

// A fresh window handle: 32 bits, bit 0 clear, never reused on the device.
std::uint32_t NewWindowHandle();

// Adds or replaces this program's record of a window; removes it.
void PublishWindow(const WindowRecord &record);
void PublishWindows(const std::vector<WindowRecord> &records);
void UnpublishWindow(std::uint32_t handle);

// A live window of any program.
bool FindWindowRecord(std::uint32_t handle, WindowRecord *out);
// Every live window of the device: top-level windows in the device's order
// (the most recently front program first, then each program's Z order),
// children after them in no particular order.
std::vector<WindowRecord> DeviceWindows();
std::vector<ProgramRecord> DevicePrograms();
bool FindProgram(std::uint32_t serial, ProgramRecord *out);
bool FindProgramByProcess(std::int32_t processId, ProgramRecord *out);

// The device's foreground window (0 when none or when its program died).
std::uint32_t Foreground();
// The program most recently brought to front that still runs (0: none).
std::uint32_t FrontProgram();
// Records a new foreground window and brings its program to the front of
// the program order; returns the previous one.
std::uint32_t SetForeground(std::uint32_t handle);

// The device's ".handset" folder on the host, empty when the layer runs
// without a device (then everything stays inside the process).
std::string DeviceFolder();

// Detaches from the device (tests that switch devices); the next use
// attaches again.
void DetachFromDevice();

} // namespace handset::ipc
