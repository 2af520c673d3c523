/*
 * Points the base source at a block its caller keeps: Attach stores the address and passes the
 * size to Init, copying nothing.
 */
#include "foundation/memory_source.h"

#include "foundation/error_ids.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"

CMemorySource::~CMemorySource()
{
    m_block = nullptr;
    m_current = nullptr;
}

const CWideString &CMemorySource::GetName()
{
    // A function-local constant: made once, thread-safely, then only read.
    static const CWideString empty;
    return empty;
}

void CMemorySource::Attach(const void *pointer, DWORD size)
{
    // Raised before any member changes, so an earlier block stays attached.
    if (pointer == nullptr || size == 0) ThrowException(new CYxException(IDS_ERR_INVALID_ARG));
    m_block = m_current = static_cast<const BYTE *>(pointer);
    Init(size);
}
