// CMappedFileSource: a file mapped read-only and whole, read in place.
#pragma once

#include "foundation/data_source.h"
#include "handset/diag.h"

class CMappedFileSource : public CDataSource {
public:
    CMappedFileSource() noexcept;
    // Closes, frees the path.
    ~CMappedFileSource() override;

    // The Reset place: Close.
    void Reset() override { Close(); }
    // The path given to Open, kept after a failed Open and after Close.
    const CWideString &GetName() override { return m_path; }
    const BYTE *GetBuffer(DWORD &len) override
    {
        DWORD left = m_size - m_position;
        if (len > left) len = left;
        return m_current;
    }
    const BYTE *GetCurrent() override { return m_current; }
    const BYTE *Skip(DWORD n) override
    {
        Advance(n);
        const BYTE *consumed = m_current;
        m_current += n;
        return consumed;
    }
    void Seek(LONG offset, int origin) override
    {
        m_position = SeekTarget(offset, origin);
        m_current = m_view + m_position;
    }

    // The added last slot. Raises 46002 for NULL or "", 46011 for a missing
    // file or a folder, 46014 when the file cannot be opened, sized (4 GiB
    // and more included) or mapped; handles got before the failure stay until
    // Close. Opened once from empty.
    virtual void Open(LPCWSTR path);

    // Unmaps the view and closes the mapping and the file.
    void Close();

    CWideString m_path;
    HANDLE m_file;          // INVALID_HANDLE_VALUE while none
    HANDLE m_mapping;       // INVALID_HANDLE_VALUE or NULL while none
    const BYTE *m_view;
    const BYTE *m_current;
};
