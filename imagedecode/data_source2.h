// CDataSource2: the byte source every decoder of Pixread reads through, a
// sized, seekable stream with a path. Callers may derive their own (the
// pixread tool reads host files through one); the library makes
// CFileDataSource2 for the path forms. Inline, so every module that derives
// from it carries its own copy and nothing of it is exported.
#pragma once

#include "handset/types.h"

class CDataSource2 {
public:
    CDataSource2() noexcept : m_size(0) {}

    // Virtual slots, in this order.
    virtual ~CDataSource2() {}
    // Copies up to count bytes from the position and moves past them: the
    // bytes copied, fewer at the end of the data, 0 past it.
    virtual int Read(void *buffer, int count) = 0;
    // The position in bytes from the start.
    virtual int Tell() = 0;
    // origin 0 from the start, 1 from the position, 2 from the end; any
    // other does nothing. 0 on success.
    virtual int Seek(int offset, int origin) = 0;
    // The file behind the source; "" (never NULL) for a source without one.
    virtual const WCHAR *GetPath() = 0;

    // The total number of bytes; 0 is an empty source.
    int GetSize() const noexcept { return m_size; }

    CDataSource2(const CDataSource2 &) = delete;
    CDataSource2 &operator=(const CDataSource2 &) = delete;

protected:
    int m_size;
};
