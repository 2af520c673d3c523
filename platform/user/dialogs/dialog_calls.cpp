// EndDialog and the calls on a dialog's controls by id.
#include "dialog_record.h"
#include "platform/user/box_hook.h"

// Ends dialogs and passes calls on a control, named by dialog and id, to the window call or
// message that does the work. For a dialog with a record, EndDialog destroys nothing itself: it
// stores the result and the ended flag in the record and posts a message to the window. The
// control calls look the control up first and answer 0 or FALSE when there is none.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    if (auto d = handset::ui::FindDialog(dialog)) {
        d->ended = true;
        d->result = result;
        // Wakes the dialog's loop when this ran outside a message it dispatched.
        PostMessageW(dialog, WM_NULL, 0, 0);
        return TRUE;
    }
    // One of the platform's message boxes ends with its cancel answer.
    for (auto &box : handset::user::OpenBoxes())
        if (box->window == dialog) return handset::user::AnswerBox(box, box->answers[2]) ? TRUE : FALSE;
    // Reached for a window that is neither a recorded dialog nor an open message box.
    SetLastError(IsWindow(dialog) ? ERROR_WINDOW_NOT_DIALOG : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount)
{
    if (!text || maxCount <= 0)
        HANDSET_UNSUPPORTED("GetDlgItemTextW", "a buffer of at least one character", ERROR_INVALID_PARAMETER, 0);
    // Set before the lookup, so a missing control leaves an empty string and not the buffer's old
    // content.
    text[0] = 0;
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowTextW(control, text, maxCount)) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    // The answer is dropped: TRUE says only that the control was found.
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}
