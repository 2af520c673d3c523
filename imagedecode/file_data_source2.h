// CFileDataSource2: the library's own byte source, a file read through the
// five functions of QelFSrc. The source owns its handle. Only Open raises.
#pragma once

#include "imagedecode/data_source2.h"
#include "platform/classlib/wide_string.h"
#include "platform/outside/qelfsrc/qelfsrc.h"

class CFileDataSource2 : public CDataSource2 {
public:
    // Size 0, empty path, no handle; QelFSrc fills the functions.
    CFileDataSource2() noexcept;
    // Close.
    ~CFileDataSource2() override;

    // Opens path for reading: NULL or "" raises 46002 before any call of the
    // open function; a file that does not open raises 46011 (codes 0) and
    // leaves the handle NULL, the path stored and the size 0. The size is
    // the position after a seek to the end; the position is 0 afterwards. A
    // second Open closes the first handle.
    BOOL Open(const WCHAR *path);
    // Closes the handle, if any.
    void Close();

    // Read, Tell and Seek go to the functions unchanged (which fail safely
    // without a handle); a count of 0 or less reads nothing and an origin
    // outside 0-2 gives -1, both without a call.
    int Read(void *buffer, int count) override;
    int Tell() override;
    int Seek(int offset, int origin) override;
    const WCHAR *GetPath() override { return m_path; }

    CWideString m_path;
    void *m_handle;
    FILESOURCEPOINTERS m_functions;
};
