// The tests' script of steps for dialogs (handset/test/dialogs.h).
#pragma once

#include "handset/handset.h"

namespace handset::ui {

// Runs the next scripted step in the idle loop of dialog; when the script ran
// out, ends the dialog with kScriptRanOut. False when there is no script.
bool RunDialogStep(HWND dialog);

} // namespace handset::ui
