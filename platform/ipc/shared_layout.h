// The byte layout of the device's shared window table (".handset/windows.shm"),
// mapped by every program of the device. Guarded by a process-shared robust
// mutex, so a program that dies holding it does not stop the others.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

namespace handset::ipc {

constexpr std::uint32_t kSharedMagic = 0x574E4448;  // "HDNW"
constexpr std::uint32_t kSharedVersion = 1;
constexpr int kMaxPrograms = 64;
constexpr int kMaxWindows = 4096;
constexpr int kMaxNames = 256;
constexpr std::size_t kClassLength = 64;
constexpr std::size_t kTitleLength = 256;
constexpr std::size_t kNameLength = 260;

// Window handles: 32 bits with the low bits clear, counted up for the life
// of the device.
constexpr std::uint32_t kFirstWindowHandle = 0x00010010;
constexpr std::uint32_t kWindowHandleStep = 4;

struct SharedProgram {
    std::uint32_t serial;       // 0: a free entry
    std::int32_t pid;
    std::uint64_t startTime;    // tells the process apart from a later one with its id
    std::uint32_t frontOrder;   // larger: more recently in front
    std::uint32_t reserved;
    char16_t path[260];         // its executable's handset path
};

struct SharedWindow {
    std::uint32_t handle;       // 0: a free entry
    std::uint32_t parent;
    std::uint32_t owner;
    std::uint32_t program;
    std::int32_t pid;
    std::uint32_t thread;
    std::uint32_t style;
    std::uint32_t exStyle;
    std::int32_t id;
    std::uint32_t z;
    std::int32_t left, top, right, bottom;  // screen coordinates
    char16_t className[kClassLength];
    char16_t text[kTitleLength];
};

struct SharedName {
    std::uint32_t program;      // 0: a free entry
    std::uint32_t reserved;
    char16_t name[kNameLength];
};

struct SharedDevice {
    std::uint32_t magic;
    std::uint32_t version;
    pthread_mutex_t lock;
    std::uint32_t nextHandle;
    std::uint32_t nextProgram;
    std::uint32_t frontCounter;
    std::uint32_t foreground;
    SharedProgram programs[kMaxPrograms];
    SharedWindow windows[kMaxWindows];
    SharedName names[kMaxNames];
};

static_assert(sizeof(SharedProgram) == 544);
static_assert(sizeof(SharedWindow) == 56 + 2 * (kClassLength + kTitleLength));
static_assert(offsetof(SharedWindow, className) == 56);
static_assert(sizeof(SharedName) == 8 + 2 * kNameLength);

} // namespace handset::ipc
