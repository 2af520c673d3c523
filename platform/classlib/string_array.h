// CWideStringArray: a growable array of CWideString, in the module's
// allocation. Indexes run from 0 to GetSize() - 1; an index outside ends the
// program with a line naming the call. Growing allocates first, so a failed
// allocation (46040) leaves the array as it was.
#pragma once

#include "handset/types.h"
#include "platform/classlib/wide_string.h"

class CWideStringArray {
public:
    CWideStringArray() noexcept = default;
    CWideStringArray(const CWideStringArray &) = delete;
    CWideStringArray &operator=(const CWideStringArray &) = delete;
    ~CWideStringArray();

    int GetSize() const noexcept { return m_count; }
    int GetCount() const noexcept { return m_count; }
    BOOL IsEmpty() const noexcept { return m_count == 0; }

    const CWideString &GetAt(int index) const;
    CWideString &ElementAt(int index); // in place, e.g. to sort
    const CWideString &operator[](int index) const { return GetAt(index); }
    CWideString &operator[](int index) { return ElementAt(index); }
    void SetAt(int index, const CWideString &text);

    // Appends; returns the new element's index.
    int Add(const CWideString &text);
    // count copies before index (0 to GetSize()).
    void InsertAt(int index, const CWideString &text, int count = 1);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() noexcept;

private:
    void Reserve(int count);

    CWideString *m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};
