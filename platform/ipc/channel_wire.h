// The records on a program's request channel: a request header with its
// payload, answered by a reply header with its payload. Little-endian, the
// same on both sides (one build per device), sizes asserted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace handset::ipc {

constexpr std::uint32_t kWireMagic = 0x4E414843;  // "CHAN"

enum class RequestKind : std::uint32_t {
    Post = 1,        // queue a message (answered at once)
    Send = 2,        // run a message on the window's thread, answer its result
    CopyData = 3,    // WM_COPYDATA: the payload is the data, extra is dwData
    Invalidate = 4,  // payload: a RECT or nothing (the whole window)
    Update = 5,      // UpdateWindow over there, answered after the paint
    Deactivate = 6,  // target: the old foreground window, wParam: the new one
    Foreground = 7,  // bring target to front (flags: with its owned windows)
    Control = 8,     // test control: payload is the command and its arguments, NUL-separated
    Shell = 9,       // the shell's own event for a window over there (answered at once)
};

constexpr std::uint32_t kFlagErase = 1;
constexpr std::uint32_t kFlagWithOwned = 2;

constexpr std::uint32_t kStatusDone = 0;
constexpr std::uint32_t kStatusNoWindow = 1;
constexpr std::uint32_t kStatusRefused = 2;

struct RequestHeader {
    std::uint32_t magic;
    std::uint32_t kind;
    std::uint32_t target;
    std::uint32_t message;
    std::uint64_t wParam;
    std::int64_t lParam;
    std::uint64_t extra;
    std::uint32_t flags;
    std::uint32_t payloadBytes;
};
static_assert(sizeof(RequestHeader) == 48);
static_assert(offsetof(RequestHeader, wParam) == 16 && offsetof(RequestHeader, payloadBytes) == 44);

struct ReplyHeader {
    std::uint32_t magic;
    std::uint32_t status;
    std::int64_t result;
    std::uint32_t payloadBytes;
    std::uint32_t reserved;
};
static_assert(sizeof(ReplyHeader) == 24);
static_assert(offsetof(ReplyHeader, result) == 8);

} // namespace handset::ipc
