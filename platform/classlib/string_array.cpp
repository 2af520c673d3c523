/*
 * Keeps CWideString objects in a raw block where only the first m_count slots hold constructed
 * strings. Each method must keep that true, so strings are constructed, moved and destroyed one by
 * one and not copied bytewise. Insertions pass through Reserve, which may replace the block and so
 * ends the life of references to elements.
 */
#include "platform/classlib/string_array.h"

#include <utility>

#include "platform/classlib/array_growth.h"

CWideStringArray::~CWideStringArray() { RemoveAll(); }

const CWideString &CWideStringArray::GetAt(int index) const
{
    classlib::CheckIndex("CWideStringArray::GetAt", index, m_count);
    return m_items[index];
}

CWideString &CWideStringArray::ElementAt(int index)
{
    classlib::CheckIndex("CWideStringArray::ElementAt", index, m_count);
    return m_items[index];
}

void CWideStringArray::SetAt(int index, const CWideString &text)
{
    classlib::CheckIndex("CWideStringArray::SetAt", index, m_count);
    m_items[index] = text;
}

int CWideStringArray::Add(const CWideString &text)
{
    InsertAt(m_count, text, 1);
    return m_count - 1;
}

void CWideStringArray::InsertAt(int index, const CWideString &text, int count)
{
    if (index < 0 || index > m_count) classlib::IndexFault("CWideStringArray::InsertAt", index, m_count);
    if (count < 0) classlib::IndexFault("CWideStringArray::InsertAt", count, m_count);
    if (count == 0) return;
    const CWideString value(text); // text may be one of the elements that move
    // The sum is made in 64 bits and capped one above the limit, so it fits an int and still trips
    // the limit check in GrownCapacity.
    Reserve(static_cast<int>(std::min<long long>(static_cast<long long>(m_count) + count, classlib::kMaxArrayCount + 1)));
    // The new slots are raw memory and need live strings before anything is assigned to them.
    // Inserting 3 at index 1 of 5 constructs slots 5 to 7, moves elements 1 to 4 up to 4 to 7,
    // starting from the back because the ranges overlap, and fills 1 to 3.
    for (int i = 0; i < count; ++i) new (m_items + m_count + i) CWideString();
    std::move_backward(m_items + index, m_items + m_count, m_items + m_count + count);
    for (int i = 0; i < count; ++i) m_items[index + i] = value;
    m_count += count;
}

void CWideStringArray::RemoveAt(int index, int count)
{
    if (index < 0 || index > m_count) classlib::IndexFault("CWideStringArray::RemoveAt", index, m_count);
    if (count < 0 || count > m_count - index)
        classlib::IndexFault("CWideStringArray::RemoveAt", static_cast<long long>(index) + count, m_count);
    std::move(m_items + index + count, m_items + m_count, m_items + index);
    // After the tail has moved down, the last count slots are surplus: removing 3 of 8 at index 1
    // destroys slots 5 to 7.
    for (int i = m_count - count; i < m_count; ++i) m_items[i].~CWideString();
    m_count -= count;
}

void CWideStringArray::RemoveAll() noexcept
{
    for (int i = 0; i < m_count; ++i) m_items[i].~CWideString();
    if (m_items != nullptr) ModuleFree(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void CWideStringArray::Reserve(int needed)
{
    if (needed <= m_capacity) return;
    // Growth and allocation come before any element is touched, so a failure here changes nothing.
    const int grown = classlib::GrownCapacity("CWideStringArray", m_capacity, needed);
    auto *fresh = static_cast<CWideString *>(ModuleAllocate(static_cast<size_t>(grown) * sizeof(CWideString)));
    for (int i = 0; i < m_count; ++i) {
        new (fresh + i) CWideString(std::move(m_items[i]));
        m_items[i].~CWideString();
    }
    if (m_items != nullptr) ModuleFree(m_items);
    m_items = fresh;
    m_capacity = grown;
}
