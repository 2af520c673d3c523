// QelFSrc: the outside library whose five stdio-like functions the image
// decoding library reads its files through. Ours works as C stdio over the
// device's mapping from handset paths to host files.
#pragma once

#include <cstddef>

#include "handset/module.h"
#include "handset/types.h"

// The record SetupFileSourcePointers fills: five functions, in this order.
struct FILESOURCEPOINTERS {
    // path, mode -> handle, NULL when the file cannot be opened.
    void *(*open)(const WCHAR *path, const WCHAR *mode);
    // handle, offset, origin 0 start / 1 current / 2 end -> 0 on success.
    int (*seek)(void *handle, LONG offset, int origin);
    // buffer, item size, item count, handle -> the items read.
    std::size_t (*read)(void *buffer, std::size_t size, std::size_t count, void *handle);
    // handle -> 0 on success.
    int (*close)(void *handle);
    // handle -> the byte offset from the start, -1 on failure.
    LONG (*tell)(void *handle);
};
static_assert(sizeof(FILESOURCEPOINTERS) == 5 * sizeof(void *));

extern "C" {
// Fills out with the library's five functions (NULL does nothing). The
// functions honour mode "rb" only; a handle of NULL fails each of them
// safely, and read then gives 0. Files of 2 GiB or more do not open, since
// positions are 32-bit.
HANDSET_EXPORT void SetupFileSourcePointers(FILESOURCEPOINTERS *out);
}
