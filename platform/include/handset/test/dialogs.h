// Test hooks for dialogs and controls: driving a modal dialog from the test
// that opened it, the HTML view's source and its library's absence, and the
// counts that show leaks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "handset/dialogs.h"
#include "handset/types.h"

namespace handset::test {

// A step runs inside a dialog's modal loop once the loop has nothing left to
// do, with the dialog whose loop it is (the innermost one open).
using DialogStep = std::function<void(HWND dialog)>;
// Steps for the dialogs opened from now on, one each time a loop is idle, in
// order. A loop that is idle after the last step ends its dialog with
// kScriptRanOut, so a test never waits forever.
HANDSET_API void ScriptDialogs(std::vector<DialogStep> steps);
HANDSET_API void ClearDialogScript();
// Steps not yet run.
HANDSET_API std::size_t DialogStepsLeft();
constexpr INT_PTR kScriptRanOut = -7007;

// DialogBoxIndirectParamW with the template's size known, as DialogBoxParamW
// reads a resource: a template cut short is refused.
HANDSET_API INT_PTR DialogBoxFromBytes(HINSTANCE instance, const void *bytes, std::size_t size, HWND parent,
                                       DLGPROC procedure, LPARAM param);

// Dialogs of this program open now, outermost first.
HANDSET_API std::vector<HWND> OpenDialogs();

// LoadLibraryW("htmlview.dll") fails while this is set (ERROR_MOD_NOT_FOUND).
HANDSET_API void SetHtmlViewMissing(bool missing);
// The source an HTML view holds (what DTM_ADDTEXTW gave it since it was
// cleared), and the target of its last DTM_NAVIGATE. Empty for another window.
HANDSET_API std::u16string HtmlViewSource(HWND control);
HANDSET_API std::u16string HtmlViewNavigation(HWND control);

// Image lists alive in this program, and what the controls keep for their
// windows (it goes with each window, whatever a subclass does).
HANDSET_API int LiveImageLists();
HANDSET_API int LiveControlStates();

} // namespace handset::test
