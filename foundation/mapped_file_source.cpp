/*
 * Maps an existing file read-only in one view and serves its bytes from there through the base
 * source. Open acquires file, size, mapping and view in that order and stores each handle in its
 * member before the next step can raise. Close releases whatever those members hold, so it serves
 * a complete source and a half-opened one alike.
 */
#include "foundation/mapped_file_source.h"

#include "foundation/error_ids.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/fs.h"
#include "handset/errors.h"
#include "handset/kernel.h"

namespace {

[[noreturn]] void Raise(DWORD id) { ThrowException(new CYxException(id)); }

// Both values count as none: the members start as INVALID_HANDLE_VALUE, while a failed
// CreateFileMappingW leaves NULL in m_mapping.
bool Held(HANDLE handle) { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }

} // namespace

CMappedFileSource::CMappedFileSource() noexcept
    : m_file(INVALID_HANDLE_VALUE), m_mapping(INVALID_HANDLE_VALUE), m_view(nullptr), m_current(nullptr)
{
}

CMappedFileSource::~CMappedFileSource() { Close(); }

void CMappedFileSource::Open(LPCWSTR path)
{
    // Opening an open source is not provided for.
    HANDSET_DEBUG_ASSERT(m_view == nullptr && !Held(m_file) && !Held(m_mapping));
    if (path == nullptr || path[0] == 0) Raise(IDS_ERR_INVALID_ARG);
    m_path = path;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) Raise(IDS_ERR_FILE_NOT_FOUND);
    m_file = CreateFileForMappingW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, attributes & 0xA7,
                                   nullptr);
    if (!Held(m_file)) Raise(IDS_ERR_FILE_IO);
    // A failed size must not pass for 4 GiB, nor a file of 4 GiB or more for its low part.
    DWORD high = 0;
    DWORD size = GetFileSize(m_file, &high);
    if ((size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) || high != 0) Raise(IDS_ERR_FILE_IO);
    m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!Held(m_mapping)) Raise(IDS_ERR_FILE_IO);
    m_view = static_cast<const BYTE *>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
    if (m_view == nullptr) Raise(IDS_ERR_FILE_IO);
    m_current = m_view;
    // Runs last, so the size reaches the base only once there is a view to read.
    Init(size);
}

void CMappedFileSource::Close()
{
    // Qualified on purpose: the virtual Reset of this class calls Close and would recurse.
    CDataSource::Reset();
    if (m_view) UnmapViewOfFile(m_view);
    if (Held(m_mapping)) CloseHandle(m_mapping);
    if (Held(m_file)) CloseHandle(m_file);
    // With the members back at none, a second Close, such as the destructor's, releases nothing
    // twice.
    m_view = nullptr;
    m_current = nullptr;
    m_mapping = INVALID_HANDLE_VALUE;
    m_file = INVALID_HANDLE_VALUE;
}
