// CDiskFile: the file object over one handle. Every failed call raises a new
// CYxException (46014, or 46022 for a short write; codes 0) through the TRY
// chain, except Open, which answers through its optional error object, and
// Abort and the destructor, which never raise. One thread at a time.
#pragma once

#include "handset/fs.h"
#include "handset/types.h"
#include "platform/classlib/time_value.h"
#include "platform/classlib/wide_string.h"

class CYxException;

// Open flags: one value of each group.
#define FILEOPEN_READ 0x0000
#define FILEOPEN_WRITE 0x0001
#define FILEOPEN_READWRITE 0x0002
#define FILEOPEN_SHARE_EXCLUSIVE 0x0010
#define FILEOPEN_SHARE_DENY_WRITE 0x0020
#define FILEOPEN_SHARE_DENY_READ 0x0030
#define FILEOPEN_SHARE_DENY_NONE 0x0040
#define FILEOPEN_NO_INHERIT 0x0080
#define FILEOPEN_CREATE 0x1000
#define FILEOPEN_NO_TRUNCATE 0x2000

struct DISKFILESTATUS {
    CTimeValue created;
    CTimeValue modified;
    CTimeValue accessed;
    DWORD size;
    BYTE attribute;           // the low byte of the file's attributes
    WCHAR fullName[MAX_PATH]; // always terminated
};

class CDiskFile {
public:
    CDiskFile();

    // Virtual slots, in this order.
    virtual DWORD GetPosition();
    virtual CWideString GetFileName();  // the name part of the full name
    virtual CWideString GetFileTitle(); // the text after the last backslash, extension included
    virtual CWideString GetFilePath();
    virtual void SetFilePath(LPCWSTR path);
    // FALSE with error (when given) set to 46014; the name keeps the path either way.
    virtual BOOL Open(LPCWSTR path, UINT flags, CYxException *error);
    virtual DWORD Seek(LONG offset, UINT origin); // 0 begin, 1 current, 2 end
    virtual void SetLength(DWORD length);
    virtual DWORD GetLength(); // the position is left where it was
    virtual UINT Read(void *buffer, UINT count); // 0 at the end; count 0 makes no call
    virtual void Write(const void *data, UINT count);
    virtual void Abort();
    virtual void Flush();
    virtual void Close(); // resets the fields, then raises when the close failed
    // Closes an owned open file, ignoring failure as Abort does.
    virtual ~CDiskFile();
    virtual BYTE *GetBufferPtr();

    DWORD SeekToEnd();
    // FALSE when the times or the size cannot be read; a closed object gives
    // its name only.
    BOOL GetStatus(DISKFILESTATUS &status);

    HANDLE m_handle;       // INVALID_HANDLE_VALUE while none
    BYTE m_closeOnDelete;
    CWideString m_name;

    CDiskFile(const CDiskFile &) = delete;
    CDiskFile &operator=(const CDiskFile &) = delete;
};

// The name part (after the last backslash, slash or colon). With a buffer:
// at most size - 1 characters and a NUL, 0. Without: the size it needs.
int CopyFileNamePart(LPCWSTR path, LPWSTR buffer, int size);
// The part after the last backslash when it fits, else the name part.
int CopyFileTitlePart(LPCWSTR path, LPWSTR buffer, int size);
