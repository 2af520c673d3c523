// CDataSource: the camera program's byte source that hands out pointers
// straight into the data (no byte is copied). Every move is checked against
// the size before it is made: a move beyond the end raises 46023 (codes 0)
// and leaves the position and the pointer where they were. Pointers handed
// out stay valid until the source is reset, closed or destroyed.
#pragma once

#include "handset/types.h"
#include "platform/classlib/wide_string.h"

// Raises 46023 (out of line: the checks stay small).
[[noreturn]] void RaiseEndOfData();

class CDataSource {
public:
    CDataSource() noexcept : m_size(0), m_position(0) {}

    // Virtual slots, in this order.
    virtual ~CDataSource();
    // Sets the size, position 0; returns the object.
    virtual CDataSource *Init(DWORD size);
    // Size 0, position 0 (the derived sources put their own reset here).
    virtual void Reset();
    virtual const CWideString &GetName() = 0;
    // The current byte; len is lowered to the bytes that remain. Nothing moves.
    virtual const BYTE *GetBuffer(DWORD &len) = 0;
    virtual const BYTE *GetCurrent() = 0;
    // Consumes n bytes; the derived sources give the pointer to them.
    virtual const BYTE *Skip(DWORD n);
    virtual DWORD GetPosition();
    virtual void SeekToEnd();
    virtual void SeekToBegin();
    // origin 0 from the start, 2 from the end, any other from the current place.
    virtual void Seek(LONG offset, int origin);

    // Raises when the position lies beyond the size.
    void CheckBounds() const
    {
        if (m_position > m_size) RaiseEndOfData();
    }
    DWORD GetSize() const { return m_size; }
    const BYTE *ReadPtr1() { return Skip(1); }
    const BYTE *ReadPtr2() { return Skip(2); }
    const BYTE *ReadPtr4() { return Skip(4); }
    // n 0 moves nothing.
    const BYTE *ReadPtrN(DWORD n) { return n != 0 ? Skip(n) : GetCurrent(); }

    CDataSource(const CDataSource &) = delete;
    CDataSource &operator=(const CDataSource &) = delete;

protected:
    // The base moves: tested first, in 64 bits where a sum could wrap.
    void Advance(DWORD n)
    {
        if (n > m_size - m_position) RaiseEndOfData();
        m_position += n;
    }
    DWORD SeekTarget(LONG offset, int origin) const;

    DWORD m_size;
    DWORD m_position;
};
