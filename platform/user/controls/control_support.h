// What the controls share: each kind keeps its state per window in a table
// that drops the state when the window goes (whatever a subclass did with the
// destroy messages), the notifications to the parent, and a few drawing
// helpers in the look every control uses.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "handset/handset.h"
#include "platform/user/layer_hooks.h"

namespace handset::ui {

// Control states alive in the program (for the tests of leaks).
void CountControlState(int change);
int LiveControlStates();

template <class State>
class ControlStates {
public:
    std::shared_ptr<State> Create(HWND window)
    {
        std::call_once(listening_, [this] {
            handset::user::AddDestroyListener([this](HWND gone) { Remove(gone); });
        });
        auto state = std::shared_ptr<State>(new State, [](State *gone) {
            delete gone;
            CountControlState(-1);
        });
        CountControlState(1);
        std::lock_guard lock(lock_);
        states_[window] = state;
        return state;
    }
    std::shared_ptr<State> Find(HWND window)
    {
        std::lock_guard lock(lock_);
        auto it = states_.find(window);
        return it == states_.end() ? nullptr : it->second;
    }
    void Remove(HWND window)
    {
        std::shared_ptr<State> gone;  // its destructor runs outside the lock
        std::lock_guard lock(lock_);
        auto it = states_.find(window);
        if (it == states_.end()) return;
        gone = std::move(it->second);
        states_.erase(it);
    }
    std::size_t Count()
    {
        std::lock_guard lock(lock_);
        return states_.size();
    }

private:
    std::once_flag listening_;
    std::mutex lock_;
    std::unordered_map<HWND, std::shared_ptr<State>> states_;
};

// The table of one kind, made once and kept to the end of the process.
template <class State>
ControlStates<State> &StatesOf()
{
    static auto *states = new ControlStates<State>;
    return *states;
}

// WM_COMMAND(MAKEWPARAM(id, code), control) to the parent.
void NotifyParent(HWND control, WORD code);
// WM_NOTIFY to the parent with a header filled in; the parent's answer.
LRESULT NotifyParent(HWND control, NMHDR *header, UINT code);

// ---- Drawing ----
void FillSolid(HDC dc, const RECT &rect, COLORREF colour);
void FrameSolid(HDC dc, const RECT &rect, COLORREF colour);
// The control's font, or the system font.
HFONT ControlFont(HFONT font);
// Text in one line, vertically centred, clipped to rect.
void DrawLine(HDC dc, const std::u16string &text, RECT rect, COLORREF colour, UINT align);
int LineHeight(HDC dc);
// A small solid triangle pointing left, right, down or up, centred in rect.
enum class Arrow { Left, Right, Down, Up };
void DrawArrow(HDC dc, const RECT &rect, Arrow direction, COLORREF colour);

// The colours of the controls.
constexpr COLORREF kControlBack = RGB(255, 255, 255);
constexpr COLORREF kControlText = RGB(0, 0, 0);
constexpr COLORREF kControlBorder = RGB(128, 128, 128);
constexpr COLORREF kFocusFrame = RGB(0, 51, 153);       // COLOR_HIGHLIGHT
constexpr COLORREF kSelectionBack = RGB(0, 51, 153);    // COLOR_HIGHLIGHT
constexpr COLORREF kSelectionText = RGB(255, 255, 255); // COLOR_HIGHLIGHTTEXT
constexpr COLORREF kGrayText = RGB(128, 128, 128);      // COLOR_GRAYTEXT

// A paint of the whole client area through BeginPaint, with the control's font.
class ControlPaint {
public:
    ControlPaint(HWND window, HFONT font);
    ~ControlPaint();
    ControlPaint(const ControlPaint &) = delete;
    ControlPaint &operator=(const ControlPaint &) = delete;
    HDC dc() const { return dc_; }
    const RECT &client() const { return client_; }
    bool focused() const { return focused_; }
    bool enabled() const { return enabled_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    RECT client_{};
    bool focused_ = false;
    bool enabled_ = true;
};

// Redraws a control now (InvalidateRect and UpdateWindow).
void Redraw(HWND window);

// What a control that paints itself does with the messages it has not
// answered: keeps its font (WM_SETFONT, WM_GETFONT), redraws when enabled or
// disabled and, where it shows focus, when it gains or loses it, leaves the
// background to its paint, paints; the rest goes to DefWindowProcW.
enum class FocusLook { Shown, NotShown };
template <class State, class PaintFn>
LRESULT PaintedControlDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam, State &s, PaintFn paint,
                              FocusLook focus)
{
    switch (message) {
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) Redraw(window);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (focus == FocusLook::NotShown) break;
        Redraw(window);
        return 0;
    case WM_ENABLE: Redraw(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(window, s); return 0;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace handset::ui
