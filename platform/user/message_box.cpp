// MessageBoxW until the window system draws it: recorded by the test hook and
// answered from its script, else printed and answered with the default button.
#include <cstdio>
#include <deque>
#include <mutex>

#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/diag.h"
#include "handset/test/msgbox.h"
#include "handset/text.h"
#include "handset/user.h"

namespace {

// Checks a message-box request, chooses its answer at once and hands it back without ever waiting
// for a user. MessageBoxW and the test functions share one state behind one mutex. A test hooks
// first, then queues answers, lets the program open its boxes and reads the records before
// unhooking. That order matters, because both hooking and unhooking empty the script and the
// record.
struct MessageBoxState {
    std::mutex mutex;
    bool hooked = false;
    std::deque<int> script;
    std::vector<handset::test::MessageBoxRecord> record;
};

MessageBoxState &State()
{
    // Allocated once and never deleted, so the mutex and lists stay usable even while other static
    // objects are being destroyed.
    static auto *state = new MessageBoxState;
    return *state;
}

// The buttons of each type, left to right; the default button indexes them.
int DefaultAnswer(UINT type)
{
    static const int kButtons[][3] = {
        {IDOK, 0, 0},              // MB_OK
        {IDOK, IDCANCEL, 0},       // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE}, // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},   // MB_YESNOCANCEL
        {IDYES, IDNO, 0},          // MB_YESNO
        {IDRETRY, IDCANCEL, 0},    // MB_RETRYCANCEL
    };
    // Nothing here checks the row or column: the caller must already have refused types above
    // MB_RETRYCANCEL and defaults above MB_DEFBUTTON3.
    const int *buttons = kButtons[type & MB_TYPEMASK];
    // MB_DEFBUTTON2 is 0x100, so the shift gives index 1: with MB_YESNO that is IDNO, with MB_OK
    // it is an empty slot.
    UINT index = (type & MB_DEFMASK) >> 8;
    // A default beyond the box's buttons falls back to the first.
    return buttons[index] != 0 ? buttons[index] : buttons[0];
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    constexpr UINT kHonoured = MB_TYPEMASK | MB_ICONMASK | MB_DEFMASK | MB_MODEMASK | MB_SETFOREGROUND | MB_TOPMOST;
    if ((type & MB_TYPEMASK) > MB_RETRYCANCEL || (type & ~kHonoured) != 0 || (type & MB_DEFMASK) > MB_DEFBUTTON3 ||
        (type & MB_ICONMASK) > MB_ICONASTERISK || (type & MB_MODEMASK) == MB_MODEMASK)
        HANDSET_UNSUPPORTED("MessageBoxW", "a type outside MB_OK-MB_RETRYCANCEL, the icons and MB_DEFBUTTON1-3",
                            ERROR_INVALID_PARAMETER, 0);
    int answer = DefaultAnswer(type);
    MessageBoxState &state = State();
    std::lock_guard lock(state.mutex);
    if (state.hooked) {
        if (!state.script.empty()) {
            // A scripted answer replaces the default without being compared with the box's
            // buttons. With a script of IDNO alone, two MB_YESNO boxes give IDNO and then IDYES.
            answer = state.script.front();
            state.script.pop_front();
        }
        state.record.push_back({owner, text ? text : u"", caption ? caption : u"", type, answer});
        return answer;
    }
    std::fprintf(stderr, "message box [%s] %s (type 0x%x) -> %d\n", handset::text::ToUtf8(caption).c_str(),
                 handset::text::ToUtf8(text).c_str(), type, answer);
    return answer;
}

namespace handset::test {

void HookMessageBoxes()
{
    MessageBoxState &state = State();
    std::lock_guard lock(state.mutex);
    state.hooked = true;
    state.script.clear();
    state.record.clear();
}

void UnhookMessageBoxes()
{
    MessageBoxState &state = State();
    std::lock_guard lock(state.mutex);
    state.hooked = false;
    state.script.clear();
    state.record.clear();
}

void ScriptMessageBoxAnswers(const std::vector<int> &answers)
{
    MessageBoxState &state = State();
    std::lock_guard lock(state.mutex);
    // Answers go behind those still unused, so several calls build one script.
    state.script.insert(state.script.end(), answers.begin(), answers.end());
}

std::vector<MessageBoxRecord> RecordedMessageBoxes()
{
    MessageBoxState &state = State();
    std::lock_guard lock(state.mutex);
    return state.record;
}

} // namespace handset::test
