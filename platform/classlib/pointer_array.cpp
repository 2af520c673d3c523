/*
 * Checks indexes for single elements itself and leaves inserting, removing and freeing to
 * PlainArray. That helper takes the members by reference, so it replaces the block and updates
 * count and capacity in place.
 */
#include "platform/classlib/pointer_array.h"

#include "platform/classlib/array_growth.h"

namespace {
using Store = classlib::PlainArray<void *>;
}

CPointerArray::~CPointerArray() { Store::Free(m_items, m_count, m_capacity); }

void *CPointerArray::GetAt(int index) const
{
    classlib::CheckIndex("CPointerArray::GetAt", index, m_count);
    return m_items[index];
}

// The reference points into the block, so it must not be kept across an insertion that grows the
// array or across RemoveAll.
void *&CPointerArray::ElementAt(int index)
{
    classlib::CheckIndex("CPointerArray::ElementAt", index, m_count);
    return m_items[index];
}

void CPointerArray::SetAt(int index, void *pointer)
{
    classlib::CheckIndex("CPointerArray::SetAt", index, m_count);
    m_items[index] = pointer;
}

int CPointerArray::Add(void *pointer)
{
    Store::Insert("CPointerArray::Add", m_items, m_count, m_capacity, m_count, pointer, 1);
    return m_count - 1;
}

void CPointerArray::InsertAt(int index, void *pointer, int count)
{
    Store::Insert("CPointerArray::InsertAt", m_items, m_count, m_capacity, index, pointer, count);
}

void CPointerArray::RemoveAt(int index, int count) { Store::Remove("CPointerArray::RemoveAt", m_items, m_count, index, count); }

// Gives the block back as well, so the next Add allocates anew.
void CPointerArray::RemoveAll() noexcept { Store::Free(m_items, m_count, m_capacity); }
