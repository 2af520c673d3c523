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

// A block of bytes for the engine's own buffers (never NULL).
void *AllocateDecodeBlock(std::size_t bytes, const AllocationSite &site);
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

} // namespace pixread
