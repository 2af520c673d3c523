// CPointerArray: a growable array of pointers, in the module's allocation. It
// never owns what the pointers point to. Indexes run from 0 to GetSize() - 1;
// an index outside ends the program with a line naming the call. A failed
// allocation (46040) leaves it as it was.
#pragma once

#include "handset/types.h"

class CPointerArray {
public:
    CPointerArray() noexcept = default;
    CPointerArray(const CPointerArray &) = delete;
    CPointerArray &operator=(const CPointerArray &) = delete;
    ~CPointerArray();

    int GetSize() const noexcept { return m_count; }
    int GetCount() const noexcept { return m_count; }
    BOOL IsEmpty() const noexcept { return m_count == 0; }

    void *GetAt(int index) const;
    void *&ElementAt(int index);
    void *operator[](int index) const { return GetAt(index); }
    void *&operator[](int index) { return ElementAt(index); }
    void SetAt(int index, void *pointer);

    int Add(void *pointer);
    void InsertAt(int index, void *pointer, int count = 1);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() noexcept;

private:
    void **m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};
