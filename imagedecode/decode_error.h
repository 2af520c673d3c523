// The error layer of the decoding engine: raising, handlers and allocation.
// Both builds raise CYxException through their module's own TRY chain; they
// differ only in allocation: Pixread checks its allocations and raises 46040
// with the site's codes, the camera program's allocation raises 46040 with
// codes 0 by itself (library_build/ and camera_build/ hold each build's).
//
//   DECODE_TRY {
//       ...
//   } DECODE_CATCH(e) {
//       free what this scope made;
//       PassOnDecodeError();   // or end the handler: the error is absorbed
//   } DECODE_END_TRY
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/error_ids.h"
#include "foundation/try_chain.h"
#include "handset/types.h"

#define DECODE_TRY YX_TRY
#define DECODE_CATCH(e) YX_CATCH(e)
#define DECODE_END_TRY YX_END_TRY

namespace pixread {

// The codes of an allocation site: component, place, step (code4 is 0).
struct AllocationSite {
    DWORD component;
    DWORD place;
    DWORD step;
};

// Raises a new CYxException(id, component, place, step, 0).
[[noreturn]] void RaiseDecodeError(DWORD id, DWORD component, DWORD place, DWORD step);
// Inside a handler: passes the error it holds on to the next outer TRY.
[[noreturn]] void PassOnDecodeError();

// The largest block the engine asks for: the handset's 32-bit address space
// holds none larger, and here it keeps a header's claims from reserving the
// host's memory. A buffer above it cannot be held: out of memory.
constexpr std::uint64_t kLargestDecodeBlock = 0x7FFFFFFF;

// What the build's allocation raises when a buffer cannot be held: Pixread
// 46040 with the site's codes, the camera program its own 46040 (codes 0).
[[noreturn]] void RaiseAllocationFailure(const AllocationSite &site);

// A block of bytes for the engine's own buffers (never NULL); sizes are
// reckoned in 64 bits by the callers.
void *AllocateDecodeBlock(std::uint64_t bytes, const AllocationSite &site);
void FreeDecodeBlock(void *block) noexcept;

// Storage for one object or an array, released by the matching delete or
// delete[], as callers free what the engine hands them (never NULL).
void *AllocateObjectStorage(std::size_t bytes, const AllocationSite &site);
void *AllocateArrayStorage(std::size_t bytes, const AllocationSite &site);

template <class T, class... Args>
T *NewDecodeObject(const AllocationSite &site, Args &&...args)
{
    void *storage = AllocateObjectStorage(sizeof(T), site);
    static_assert(std::is_nothrow_constructible_v<T, Args...>);
    return ::new (storage) T(std::forward<Args>(args)...);
}

// n pointers, all null; freed with delete[].
template <class T>
T **NewPointerArray(int n, const AllocationSite &site)
{
    T **array = static_cast<T **>(AllocateArrayStorage(sizeof(T *) * static_cast<std::size_t>(n), site));
    for (int i = 0; i < n; ++i)
        array[i] = nullptr;
    return array;
}

namespace test {
// The next allocation at site (matched on all three codes) on this thread
// fails as a full memory would; one at a time, beside the platform's
// allocation hook, so a test can fail one buffer among several.
void FailNextAllocationAt(const AllocationSite &site) noexcept;
// Consumed by the build's allocation: true means "fail this one".
bool ConsumeAllocationFailureAt(const AllocationSite &site) noexcept;
} // namespace test

} // namespace pixread
