// SHInitDialog: a dialog sized to the work area.
#include "dialog_record.h"

// Moves and sizes a dialog to fill the work area, accepting just one combination of mask and flags
// and only a window that has a dialog record; otherwise the last error tells a live window from an
// invalid handle.
BOOL SHInitDialog(PSHINITDLGINFO info)
{
    if (!info || info->dwMask != SHIDIM_FLAGS || info->dwFlags != SHIDIF_SIZEDLGFULLSCREEN)
        HANDSET_UNSUPPORTED("SHInitDialog", "SHIDIM_FLAGS with SHIDIF_SIZEDLGFULLSCREEN", ERROR_INVALID_PARAMETER,
                            FALSE);
    if (!handset::ui::FindDialog(info->hDlg)) {
        SetLastError(IsWindow(info->hDlg) ? ERROR_WINDOW_NOT_DIALOG : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return SetWindowPos(info->hDlg, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                        SWP_NOZORDER | SWP_NOACTIVATE);
}
