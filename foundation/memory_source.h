// CMemorySource: a block the caller owns (a loaded resource), read where it
// lies. The block must outlive the decode; the source never frees it.
#pragma once

#include "foundation/data_source.h"
#include "handset/diag.h"

class CMemorySource : public CDataSource {
public:
    CMemorySource() noexcept : m_block(nullptr), m_current(nullptr) {}
    // Forgets the block.
    ~CMemorySource() override;

    // Forgets the block; the size and position stay until the next Attach,
    // before which the source is not read.
    void Reset() override
    {
        m_block = nullptr;
        m_current = nullptr;
    }
    // One empty text shared by every source, safe on every thread.
    const CWideString &GetName() override;
    const BYTE *GetBuffer(DWORD &len) override
    {
        HANDSET_DEBUG_ASSERT(m_block != nullptr || m_size == 0);
        DWORD left = m_size - m_position;
        if (len > left) len = left;
        return m_current;
    }
    const BYTE *GetCurrent() override { return m_current; }
    const BYTE *Skip(DWORD n) override
    {
        HANDSET_DEBUG_ASSERT(m_block != nullptr || m_size == 0);
        Advance(n);
        const BYTE *consumed = m_current;
        m_current += n;
        return consumed;
    }
    void Seek(LONG offset, int origin) override
    {
        m_position = SeekTarget(offset, origin);
        m_current = m_block + m_position;
    }

    // The added last slot: NULL or a size of 0 raises 46002.
    virtual void Attach(const void *pointer, DWORD size);

    const BYTE *m_block;
    const BYTE *m_current;
};
