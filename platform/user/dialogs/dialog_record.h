// What the dialog manager keeps for each dialog of the program: its
// procedure, DWL_MSGRESULT, the end state, its font and base units, the focus
// it saved and its scroll offset.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "handset/handset.h"

namespace handset::ui {

struct DialogRecord {
    HWND window = nullptr;
    HWND owner = nullptr;
    DLGPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    std::atomic<LONG_PTR> msgResult{0};  // DWL_MSGRESULT
    std::atomic<LONG_PTR> user{0};       // DWL_USER
    bool ended = false;
    INT_PTR result = 0;
    bool initialising = false;  // inside WM_INITDIALOG
    HFONT font = nullptr;
    bool ownsFont = false;
    int baseX = 4, baseY = 8;   // pixels per 4 horizontal and 8 vertical dialog units
    HWND savedFocus = nullptr;
    int scrolled = 0;           // pixels the controls moved up (WS_VSCROLL)
    int loopDepth = 0;          // modal loops running for it
    std::uint64_t order = 0;    // when it was made, for listing

    ~DialogRecord();
};

// Thread message that wakes the modal loop of a dialog destroyed while the
// loop waits (wParam: the dialog). Loops drop it; it carries no work.
constexpr UINT kDialogGone = WM_USER + 0x7F11;

// This program's dialogs (the platform's message boxes are not among them).
void AddDialog(const std::shared_ptr<DialogRecord> &record);
void RemoveDialog(HWND window);
std::shared_ptr<DialogRecord> FindDialog(HWND window);
// Every dialog of the program, the oldest first.
std::vector<HWND> AllDialogs();
// The dialog a control belongs to: the window itself or its nearest ancestor
// that is a dialog.
std::shared_ptr<DialogRecord> DialogOf(HWND window);

// The procedure every dialog window runs (calls the dialog's DLGPROC and does
// the default handling).
LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Pixels of dialog units.
inline int UnitsToX(const DialogRecord &d, int units) { return units * d.baseX / 4; }
inline int UnitsToY(const DialogRecord &d, int units) { return units * d.baseY / 8; }

// Key routing inside the dialog's modal loop: true when the message was a
// key for the dialog or one of its controls and has been handled.
bool RouteDialogKey(const std::shared_ptr<DialogRecord> &dialog, MSG &message);
// Moves the focus to the next (or previous) visible, enabled WS_TABSTOP
// control, wrapping; returns it.
HWND MoveDialogFocus(const std::shared_ptr<DialogRecord> &dialog, bool forward);
// The first visible, enabled WS_TABSTOP control, in template order.
HWND FirstTabStop(HWND dialog);
// With WS_VSCROLL: moves the controls so that the focus control is inside
// the dialog.
void ScrollFocusIntoView(const std::shared_ptr<DialogRecord> &dialog);

} // namespace handset::ui
