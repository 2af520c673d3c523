// Shared by the dialog and control tests: a dialog procedure that records
// what it sees and runs the handlers a test installs, and a fixture that
// starts from a reset window system with an owner window in front.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/dialogs.h"
#include "template_builder.h"

namespace uitest {

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

using DialogHandler = std::function<INT_PTR(HWND, WPARAM, LPARAM)>;

struct DialogJournal {
    std::vector<Seen> seen;
    std::map<UINT, DialogHandler> handlers;

    static DialogJournal &Get()
    {
        static DialogJournal journal;
        return journal;
    }
    void Clear()
    {
        seen.clear();
        handlers.clear();
    }
    int Count(UINT message) const
    {
        int n = 0;
        for (const Seen &s : seen) n += s.message == message;
        return n;
    }
    std::vector<Seen> Of(UINT message) const
    {
        std::vector<Seen> out;
        for (const Seen &s : seen)
            if (s.message == message) out.push_back(s);
        return out;
    }
    // WM_COMMAND ids and notification codes, in order: "1/0" is IDOK from a key.
    std::vector<std::pair<WORD, WORD>> Commands() const
    {
        std::vector<std::pair<WORD, WORD>> out;
        for (const Seen &s : seen)
            if (s.message == WM_COMMAND) out.emplace_back(LOWORD(s.wParam), HIWORD(s.wParam));
        return out;
    }
};

inline INT_PTR CALLBACK RecordingDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogJournal &j = DialogJournal::Get();
    j.seen.push_back({window, message, wParam, lParam});
    auto it = j.handlers.find(message);
    if (it != j.handlers.end()) return it->second(window, wParam, lParam);
    return FALSE;
}

// Ends the dialog with the command's id for IDOK and IDCANCEL.
inline void EndOnOkAndCancel()
{
    DialogJournal::Get().handlers[WM_COMMAND] = [](HWND dialog, WPARAM wParam, LPARAM) -> INT_PTR {
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, static_cast<INT_PTR>(wParam));
            return TRUE;
        }
        return FALSE;
    };
}

inline LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogJournal::Get().seen.push_back({window, message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handset::test::ResetWindowSystem();
        DialogJournal::Get().Clear();
        handset::test::ClearDialogScript();
        WNDCLASSW c{};
        c.lpfnWndProc = OwnerProc;
        c.lpszClassName = u"Owner";
        ASSERT_NE(RegisterClassW(&c), 0);
        owner_ = CreateWindowExW(0, u"Owner", u"Owner", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(owner_);
        handset::test::RunUntilIdle();
        DialogJournal::Get().Clear();
    }
    void TearDown() override
    {
        handset::test::ClearDialogScript();
        handset::test::ResetWindowSystem();
        DialogJournal::Get().Clear();
    }
    // Runs the dialog with these steps, one each time its loop is idle.
    INT_PTR Run(const DialogBytes &t, std::vector<handset::test::DialogStep> steps, HWND parent = nullptr)
    {
        handset::test::ScriptDialogs(std::move(steps));
        INT_PTR result = DialogBoxIndirectParamW(nullptr, t.Template(), parent ? parent : owner_,
                                                 RecordingDialogProc, 0);
        handset::test::ClearDialogScript();
        return result;
    }
    HWND owner_ = nullptr;
};

// Steps that end the dialog the way a test wants once it checked what it wanted.
inline handset::test::DialogStep Press(UINT key)
{
    return [key](HWND) { handset::test::PressKey(key); };
}
inline handset::test::DialogStep End(INT_PTR result)
{
    return [result](HWND dialog) { EndDialog(dialog, result); };
}

} // namespace uitest
