// Shared by the test program's tests: dialogs from its templates, started
// the way the programs start theirs (full screen with a soft-key bar).
#pragma once

#include "platform/user/dialogs/tests/dialog_support.h"
#include "uidemo_ids.h"

namespace uitest {

inline HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The programs' start-up of a dialog: full screen, a bar, optionally Back
// taken over (SHMBOF_NODEFAULT | SHMBOF_NOTIFY).
inline HWND StartFullScreen(HWND dialog, UINT bar, bool overrideBack)
{
    SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
    EXPECT_TRUE(SHInitDialog(&init));
    SHMENUBARINFO info{};
    info.cbSize = SHMENUBARINFO_SIZE32;
    info.hwndParent = dialog;
    info.nToolBarId = bar;
    info.hInstRes = Instance();
    EXPECT_TRUE(SHCreateMenuBar(&info));
    if (overrideBack)
        SendMessageW(info.hwndMB, SHCMBM_OVERRIDEKEY, VK_TBACK,
                     MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    return info.hwndMB;
}

class ProgramDialogTest : public DialogTest {
protected:
    // The dialog of that template, started with the bar, run with the steps.
    INT_PTR RunTemplate(UINT id, UINT bar, bool overrideBack, std::vector<handset::test::DialogStep> steps,
                        std::function<void(HWND)> init = nullptr)
    {
        DialogJournal::Get().handlers[WM_INITDIALOG] = [=, this](HWND dialog, WPARAM, LPARAM) -> INT_PTR {
            if (bar) bar_ = StartFullScreen(dialog, bar, overrideBack);
            if (init) init(dialog);
            return TRUE;
        };
        handset::test::ScriptDialogs(std::move(steps));
        INT_PTR result = DialogBoxParamW(Instance(), MAKEINTRESOURCEW(id), owner_, RecordingDialogProc, 0);
        handset::test::ClearDialogScript();
        return result;
    }
    HWND bar_ = nullptr;
};

} // namespace uitest
