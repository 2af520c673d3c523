/*
 * Reads a file through a table of function pointers that the constructor fills. Open stores the
 * handle that Read, Tell and Seek pass on; Close clears it after closing, so the destructor and a
 * second Open can both call Close without closing twice.
 */
#include "imagedecode/file_data_source2.h"

#include "imagedecode/decode_error.h"

CFileDataSource2::CFileDataSource2() noexcept : m_handle(nullptr), m_functions{}
{
    SetupFileSourcePointers(&m_functions);
}

CFileDataSource2::~CFileDataSource2() { Close(); }

BOOL CFileDataSource2::Open(const WCHAR *path)
{
    if (!path || path[0] == 0)
        pixread::RaiseDecodeError(IDS_ERR_INVALID_ARG, 0, 0, 0);
    // Comes after the path check, so a refused path leaves the file already open as it was.
    Close();
    m_size = 0;
    m_path = path;
    m_handle = m_functions.open(path, u"rb");
    if (!m_handle)
        pixread::RaiseDecodeError(IDS_ERR_FILE_NOT_FOUND, 0, 0, 0);
    m_functions.seek(m_handle, 0, 2);
    LONG size = m_functions.tell(m_handle);
    m_size = size > 0 ? size : 0;
    m_functions.seek(m_handle, 0, 0);
    return TRUE;
}

void CFileDataSource2::Close()
{
    if (!m_handle)
        return;
    m_functions.close(m_handle);
    m_handle = nullptr;
}

int CFileDataSource2::Read(void *buffer, int count)
{
    if (count <= 0)
        return 0;
    return static_cast<int>(m_functions.read(buffer, 1, static_cast<std::size_t>(count), m_handle));
}

int CFileDataSource2::Tell()
{
    return m_functions.tell(m_handle);
}

int CFileDataSource2::Seek(int offset, int origin)
{
    if (origin < 0 || origin > 2)
        return -1;
    return m_functions.seek(m_handle, offset, origin);
}
