// Scripted steps for dialogs opened by tests, and the other dialog hooks.
#include "dialog_script.h"

#include <deque>
#include <mutex>

#include "dialog_record.h"
#include "handset/test/dialogs.h"
#include "handset/test/modules.h"
#include "platform/user/controls/control_support.h"
#include "platform/user/controls/image_list.h"

namespace handset::ui {

namespace {

// Feeds open dialogs from a queue of test steps and holds the other test hooks. ScriptDialogs
// fills and activates the queue, RunDialogStep takes one step per call, and ClearDialogScript
// empties and stops it, all on one shared Script under its lock. The HTML view hooks work apart
// from it: they change a library name or call a test export of the loaded library.
struct Script {
    std::mutex lock;
    bool active = false;
    std::deque<handset::test::DialogStep> steps;
};

Script &TheScript()
{
    static auto *script = new Script;
    return *script;
}

} // namespace

bool RunDialogStep(HWND dialog)
{
    handset::test::DialogStep step;
    {
        Script &s = TheScript();
        std::lock_guard lock(s.lock);
        if (!s.active) return false;
        if (s.steps.empty()) {
            // Makes the forced ending happen once: with one step scripted, the first call runs it,
            // the second ends the dialog and the third returns false.
            s.active = false;
        } else {
            step = std::move(s.steps.front());
            s.steps.pop_front();
        }
    }
    // Also true for a queued step that holds no function, which ends the dialog in the same way.
    if (!step) {
        handset::DebugLog("dialog script ran out with a dialog open");
        EndDialog(dialog, handset::test::kScriptRanOut);
        return true;
    }
    // Called with the lock released, so a step may replace or clear the script, or open another
    // dialog that takes the following steps.
    step(dialog);
    return true;
}

} // namespace handset::ui

namespace handset::test {

void ScriptDialogs(std::vector<DialogStep> steps)
{
    auto &s = handset::ui::TheScript();
    std::lock_guard lock(s.lock);
    // Steps left from an earlier script are discarded, not run first.
    s.steps.assign(steps.begin(), steps.end());
    s.active = true;
}

void ClearDialogScript()
{
    auto &s = handset::ui::TheScript();
    std::lock_guard lock(s.lock);
    s.steps.clear();
    s.active = false;
}

std::size_t DialogStepsLeft()
{
    auto &s = handset::ui::TheScript();
    std::lock_guard lock(s.lock);
    return s.steps.size();
}

void SetHtmlViewMissing(bool missing)
{
    if (missing) AddLibraryName(u"htmlview.dll", "/nonexistent/libhtmlview.so");
    else RemoveLibraryName(u"htmlview.dll");
}

namespace {

std::u16string AskHtmlView(HWND control, LPCWSTR exportName)
{
    // Finds the library only if it is already loaded; before that the answer is an empty string.
    HMODULE library = GetModuleHandleW(u"htmlview.dll");
    if (!library) return {};
    using Reader = int (*)(HWND, LPWSTR, int);
    auto read = reinterpret_cast<Reader>(GetProcAddressW(library, exportName));
    if (!read) return {};
    int length = read(control, nullptr, 0);
    if (length <= 0) return {};
    // One more than the length, for the terminator that the second call may write: a length of 5
    // gives a buffer of 6, cut back to 5 below.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    read(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

std::u16string HtmlViewSource(HWND control) { return AskHtmlView(control, u"HtmlViewTestSource"); }
std::u16string HtmlViewNavigation(HWND control) { return AskHtmlView(control, u"HtmlViewTestNavigation"); }

int LiveImageLists() { return handset::ui::LiveImageLists(); }
int LiveControlStates() { return handset::ui::LiveControlStates(); }

} // namespace handset::test
