// Growth and bounds shared by the class library's arrays. Internal.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/classlib/module_link.h"

namespace classlib {

// Far beyond any handset list; keeps the byte counts in range.
constexpr long long kMaxArrayCount = 0x0FFFFFFF;

// The capacity for at least needed elements, doubling as lists grow.
inline int GrownCapacity(const char *call, int capacity, long long needed)
{
    if (needed > kMaxArrayCount) IndexFault(call, needed, kMaxArrayCount);
    const long long grown = std::max<long long>({needed, static_cast<long long>(capacity) * 2, 8});
    return static_cast<int>(std::min(grown, kMaxArrayCount));
}

// Arrays of plain values (32-bit values, pointers): one block, moved bytewise.
template <class T>
struct PlainArray {
    static void Insert(const char *call, T *&items, int &count, int &capacity, int index, T value, int n)
    {
        if (index < 0 || index > count) IndexFault(call, index, count);
        if (n < 0) IndexFault(call, n, count);
        if (n == 0) return;
        const long long needed = static_cast<long long>(count) + n;
        if (needed > capacity) {
            const int grown = GrownCapacity(call, capacity, needed);
            T *fresh = static_cast<T *>(ModuleAllocate(static_cast<size_t>(grown) * sizeof(T)));
            if (count > 0) std::memcpy(fresh, items, static_cast<size_t>(count) * sizeof(T));
            if (items != nullptr) ModuleFree(items);
            items = fresh;
            capacity = grown;
        }
        std::memmove(items + index + n, items + index, static_cast<size_t>(count - index) * sizeof(T));
        std::fill_n(items + index, n, value);
        count += n;
    }

    static void Remove(const char *call, T *items, int &count, int index, int n)
    {
        if (index < 0 || index > count) IndexFault(call, index, count);
        if (n < 0 || n > count - index) IndexFault(call, static_cast<long long>(index) + n, count);
        std::memmove(items + index, items + index + n, static_cast<size_t>(count - index - n) * sizeof(T));
        count -= n;
    }

    static void Free(T *&items, int &count, int &capacity) noexcept
    {
        if (items != nullptr) ModuleFree(items);
        items = nullptr;
        count = 0;
        capacity = 0;
    }
};

inline void CheckIndex(const char *call, int index, int count)
{
    if (index < 0 || index >= count) IndexFault(call, index, count);
}

} // namespace classlib
