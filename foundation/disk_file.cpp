/*
 * Wraps one platform file handle and turns its failed calls into raised CYxException objects,
 * except in Open and GetStatus, which return FALSE. Handle, close flag and name belong together:
 * Open sets them, and Close and Abort clear them. Reads, writes and seeks share the handle's own
 * position. The two path functions at the end cut the file name out of the path that GetStatus
 * reports.
 */
#include "foundation/disk_file.h"

#include <algorithm>
#include <cstring>

#include "foundation/error_ids.h"
#include "foundation/path_names.h"
#include "foundation/try_chain.h"
#include "foundation/yx_exception.h"
#include "handset/diag.h"
#include "handset/kernel.h"
#include "handset/text.h"

namespace {

[[noreturn]] void Raise(DWORD id) { ThrowException(new CYxException(id)); }

bool Valid(HANDLE handle) { return handle != INVALID_HANDLE_VALUE; }

CTimeValue LocalTime(const FILETIME &utc)
{
    FILETIME local;
    if (!FileTimeToLocalFileTime(&utc, &local)) return CTimeValue();
    return CTimeValue(local);
}

} // namespace

CDiskFile::CDiskFile() : m_handle(INVALID_HANDLE_VALUE), m_closeOnDelete(0) {}

CDiskFile::~CDiskFile()
{
    // Never raises: a destructor may run while another error unwinds.
    if (Valid(m_handle) && m_closeOnDelete) CloseHandle(m_handle);
}

DWORD CDiskFile::GetPosition()
{
    // A move by 0 from the current place is how SetFilePointer tells the position.
    DWORD position = SetFilePointer(m_handle, 0, nullptr, FILE_CURRENT);
    if (position == INVALID_SET_FILE_POINTER) Raise(IDS_ERR_FILE_IO);
    return position;
}

CWideString CDiskFile::GetFileName()
{
    DISKFILESTATUS status;
    // The result can be ignored: GetStatus fills fullName before its first step that can fail.
    GetStatus(status);
    WCHAR buffer[MAX_PATH];
    CopyFileNamePart(status.fullName, buffer, MAX_PATH);
    return CWideString(buffer);
}

CWideString CDiskFile::GetFileTitle()
{
    DISKFILESTATUS status;
    GetStatus(status);
    WCHAR buffer[MAX_PATH];
    CopyFileTitlePart(status.fullName, buffer, MAX_PATH);
    return CWideString(buffer);
}

CWideString CDiskFile::GetFilePath()
{
    DISKFILESTATUS status;
    GetStatus(status);
    return CWideString(status.fullName);
}

void CDiskFile::SetFilePath(LPCWSTR path) { m_name = path; }

BOOL CDiskFile::Open(LPCWSTR path, UINT flags, CYxException *error)
{
    // Callers open each object once; an open object would forget its handle.
    HANDSET_DEBUG_ASSERT(!Valid(m_handle));
    // Cleared first, so a failed open leaves an object without a handle; the name keeps the path
    // that was tried.
    m_handle = INVALID_HANDLE_VALUE;
    m_closeOnDelete = 0;
    m_name.Empty();
    m_name = path;

    static const DWORD kAccess[4] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE, 0};
    // The low two bits choose the access; 3 asks for neither reading nor writing.
    DWORD access = kAccess[flags & 0x3];
    DWORD share = 0;
    switch (flags & 0x70) {
    case FILEOPEN_SHARE_DENY_WRITE: share = FILE_SHARE_READ; break;
    case FILEOPEN_SHARE_DENY_READ: share = FILE_SHARE_WRITE; break;
    case FILEOPEN_SHARE_DENY_NONE: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break; // 0x00, 0x10, 0x50, 0x60, 0x70: exclusive
    }
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, (flags & FILEOPEN_NO_INHERIT) ? FALSE : TRUE};
    DWORD disposition = OPEN_EXISTING;
    // CREATE alone empties an existing file; with NO_TRUNCATE its content stays. NO_TRUNCATE
    // without CREATE changes nothing.
    if (flags & FILEOPEN_CREATE) disposition = (flags & FILEOPEN_NO_TRUNCATE) ? OPEN_ALWAYS : CREATE_ALWAYS;

    HANDLE handle = CreateFileW(path, access, share, &security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!Valid(handle)) {
        if (error) error->Set(IDS_ERR_FILE_IO, 0, 0, 0, 0);
        return FALSE;
    }
    m_handle = handle;
    m_closeOnDelete = 1;
    return TRUE;
}

DWORD CDiskFile::Seek(LONG offset, UINT origin)
{
    // The origin is passed on unchanged, so it must be FILE_BEGIN, FILE_CURRENT or FILE_END.
    DWORD position = SetFilePointer(m_handle, offset, nullptr, origin);
    if (position == INVALID_SET_FILE_POINTER) Raise(IDS_ERR_FILE_IO);
    return position;
}

void CDiskFile::SetLength(DWORD length)
{
    // The file ends where the position stands, so the position is moved first and remains at the
    // new end.
    Seek(static_cast<LONG>(length), FILE_BEGIN);
    if (!SetEndOfFile(m_handle)) Raise(IDS_ERR_FILE_IO);
}

DWORD CDiskFile::GetLength()
{
    // The length is found by moving to the end and back: at position 100 of a 500-byte file this
    // returns 500 and leaves the position at 100.
    DWORD position = Seek(0, FILE_CURRENT);
    DWORD length = SeekToEnd();
    Seek(static_cast<LONG>(position), FILE_BEGIN);
    return length;
}

UINT CDiskFile::Read(void *buffer, UINT count)
{
    if (count == 0) return 0;
    DWORD done = 0;
    if (!ReadFile(m_handle, buffer, count, &done, nullptr)) Raise(IDS_ERR_FILE_IO);
    // May be less than count near the end of the file, and 0 at the end; neither raises.
    return done;
}

void CDiskFile::Write(const void *data, UINT count)
{
    if (count == 0) return;
    DWORD done = 0;
    if (!WriteFile(m_handle, data, count, &done, nullptr)) Raise(IDS_ERR_FILE_IO);
    // WriteFile can succeed with fewer bytes than asked for; this has its own error id.
    if (done < count) Raise(IDS_ERR_SHORT_WRITE);
}

void CDiskFile::Abort()
{
    // Unlike Close, a failed CloseHandle is ignored here, so Abort does not raise for it.
    if (Valid(m_handle)) CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
    m_closeOnDelete = 0;
    m_name.Empty();
}

void CDiskFile::Flush()
{
    if (Valid(m_handle) && !FlushFileBuffers(m_handle)) Raise(IDS_ERR_FILE_IO);
}

void CDiskFile::Close()
{
    BOOL closed = TRUE;
    if (Valid(m_handle)) closed = CloseHandle(m_handle);
    // Cleared before the raise below, so the destructor cannot close the same handle twice.
    m_handle = INVALID_HANDLE_VALUE;
    m_closeOnDelete = 0;
    m_name.Empty();
    if (!closed) Raise(IDS_ERR_FILE_IO);
}

BYTE *CDiskFile::GetBufferPtr() { return nullptr; }

DWORD CDiskFile::SeekToEnd() { return Seek(0, FILE_END); }

BOOL CDiskFile::GetStatus(DISKFILESTATUS &status)
{
    status = DISKFILESTATUS{};
    // At most 259 characters and a NUL: a longer name set by SetFilePath is cut.
    int length = std::min(m_name.GetLength(), MAX_PATH - 1);
    std::memcpy(status.fullName, m_name.GetString(), static_cast<size_t>(length) * sizeof(WCHAR));
    status.fullName[length] = 0;
    // Without a handle the name alone is reported, with the other fields zero, and this counts as
    // success.
    if (!Valid(m_handle)) return TRUE;

    FILETIME created, accessed, written;
    if (!GetFileTime(m_handle, &created, &accessed, &written)) return FALSE;
    DWORD size = GetFileSize(m_handle, nullptr);
    if (size == INVALID_FILE_SIZE) return FALSE;
    status.size = size;
    if (!m_name.IsEmpty()) {
        // Attributes are looked up by path, not by handle; a failed lookup gives 0 and the rest of
        // the status still stands.
        DWORD attributes = GetFileAttributesW(m_name);
        status.attribute = attributes == INVALID_FILE_ATTRIBUTES ? 0 : static_cast<BYTE>(attributes & 0xFF);
    }
    status.modified = LocalTime(written);
    status.created = LocalTime(created);
    status.accessed = LocalTime(accessed);
    // A missing creation or access time is replaced by the modification time.
    if (status.created.IsNone()) status.created = status.modified;
    if (status.accessed.IsNone()) status.accessed = status.modified;
    return TRUE;
}

// The part after the last backslash, slash or colon. With a null buffer it returns the room needed
// with the NUL: for \dir\a.jpg the part is 5 characters, so 6. Otherwise it returns 0 and cuts to
// fit: size 4 gives a.j.
int CopyFileNamePart(LPCWSTR path, LPWSTR buffer, int size)
{
    size_t length = path ? wcslen(path) : 0;
    size_t start = 0;
    for (size_t i = length; i > 0; --i) {
        WCHAR c = path[i - 1];
        if (c == u'\\' || c == u'/' || c == u':') {
            start = i;
            break;
        }
    }
    size_t part = length - start;
    if (buffer == nullptr) return static_cast<int>(part + 1);
    if (size <= 0) return 0;
    size_t n = std::min(part, static_cast<size_t>(size) - 1);
    if (n > 0) std::memcpy(buffer, path + start, n * sizeof(WCHAR));
    buffer[n] = 0;
    return 0;
}

int CopyFileTitlePart(LPCWSTR path, LPWSTR buffer, int size)
{
    WCHAR local[MAX_PATH];
    WCHAR *target = buffer ? buffer : local;
    int room = buffer ? size : MAX_PATH;
    // The room must fit the WORD parameter. If it does not, or the helper reports failure,
    // CopyFileNamePart does the work. A null buffer is measured through the local copy.
    if (room > 0 && room <= 0xFFFF && CopyAfterLastBackslash(path, target, static_cast<WORD>(room)) == 0)
        return buffer ? 0 : static_cast<int>(wcslen(local)) + 1;
    return CopyFileNamePart(path, buffer, buffer ? size : MAX_PATH);
}
