/*
 * Keeps a read position between 0 and the data's size, and raises before the position changes when
 * a move would leave that range. Pointers come from derived sources; the base's Skip only moves
 * and gives null.
 */
#include "foundation/data_source.h"

#include "foundation/error_ids.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"

void RaiseEndOfData() { ThrowException(new CYxException(IDS_ERR_END_OF_DATA)); }

CDataSource::~CDataSource() = default;

CDataSource *CDataSource::Init(DWORD size)
{
    m_size = size;
    m_position = 0;
    return this;
}

void CDataSource::Reset()
{
    m_size = 0;
    m_position = 0;
}

const BYTE *CDataSource::Skip(DWORD n)
{
    Advance(n);
    return nullptr;
}

DWORD CDataSource::GetPosition() { return m_position; }

void CDataSource::SeekToEnd() { Seek(0, 2); }

void CDataSource::SeekToBegin() { Seek(0, 0); }

DWORD CDataSource::SeekTarget(LONG offset, int origin) const
{
    // In 64 bits, -1 from position 0 stays -1 and raises, where a DWORD would wrap to 4294967295.
    // The size itself is a valid target.
    long long base = origin == 0 ? 0 : origin == 2 ? static_cast<long long>(m_size) : static_cast<long long>(m_position);
    long long target = base + offset;
    if (target < 0 || target > static_cast<long long>(m_size)) RaiseEndOfData();
    return static_cast<DWORD>(target);
}

void CDataSource::Seek(LONG offset, int origin) { m_position = SeekTarget(offset, origin); }
