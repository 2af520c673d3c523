/*
 * Keeps 32-bit values in one block: element access checks the index first, while growth, removal
 * and freeing go to PlainArray, which works on this object's pointer and counts.
 */
#include "platform/classlib/value_array.h"

#include "platform/classlib/array_growth.h"

namespace {
using Store = classlib::PlainArray<DWORD>;
}

CValueArray::~CValueArray() { Store::Free(m_items, m_count, m_capacity); }

DWORD CValueArray::GetAt(int index) const
{
    classlib::CheckIndex("CValueArray::GetAt", index, m_count);
    return m_items[index];
}

// The reference points into the current block, so do not keep it across a call that can grow or
// free the array.
DWORD &CValueArray::ElementAt(int index)
{
    classlib::CheckIndex("CValueArray::ElementAt", index, m_count);
    return m_items[index];
}

void CValueArray::SetAt(int index, DWORD value)
{
    classlib::CheckIndex("CValueArray::SetAt", index, m_count);
    m_items[index] = value;
}

int CValueArray::Add(DWORD value)
{
    // Inserting at m_count appends; the new item's index is then the raised count less one.
    Store::Insert("CValueArray::Add", m_items, m_count, m_capacity, m_count, value, 1);
    return m_count - 1;
}

void CValueArray::InsertAt(int index, DWORD value, int count)
{
    Store::Insert("CValueArray::InsertAt", m_items, m_count, m_capacity, index, value, count);
}

void CValueArray::RemoveAt(int index, int count) { Store::Remove("CValueArray::RemoveAt", m_items, m_count, index, count); }

void CValueArray::RemoveAll() noexcept { Store::Free(m_items, m_count, m_capacity); }
