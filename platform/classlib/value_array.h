// CValueArray: a growable array of 32-bit values, in the module's allocation.
// Indexes run from 0 to GetSize() - 1; an index outside ends the program with
// a line naming the call. A failed allocation (46040) leaves it as it was.
#pragma once

#include "handset/types.h"

class CValueArray {
public:
    CValueArray() noexcept = default;
    CValueArray(const CValueArray &) = delete;
    CValueArray &operator=(const CValueArray &) = delete;
    ~CValueArray();

    int GetSize() const noexcept { return m_count; }
    int GetCount() const noexcept { return m_count; }
    BOOL IsEmpty() const noexcept { return m_count == 0; }

    DWORD GetAt(int index) const;
    DWORD &ElementAt(int index);
    DWORD operator[](int index) const { return GetAt(index); }
    DWORD &operator[](int index) { return ElementAt(index); }
    void SetAt(int index, DWORD value);

    int Add(DWORD value);
    void InsertAt(int index, DWORD value, int count = 1);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() noexcept;

private:
    DWORD *m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};
