// Shared by the window-system tests: a window class whose procedure records
// every message it sees (with the thread it ran on) and runs the handlers a
// test installs, and a fixture that starts each test from a reset window
// system.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/msgbox.h"

namespace wmtest {

struct Event {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

class Journal {
public:
    static Journal &Get()
    {
        static Journal journal;
        return journal;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        events_.clear();
        handlers_.clear();
    }
    void Record(const Event &e)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(e);
    }
    // A handler for one window (or every window with nullptr) and message.
    void On(HWND window, UINT message, Handler handler)
    {
        std::lock_guard lock(mutex_);
        handlers_[{window, message}] = std::move(handler);
    }
    bool Find(HWND window, UINT message, Handler *out)
    {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find({window, message});
        if (it == handlers_.end()) it = handlers_.find({nullptr, message});
        if (it == handlers_.end()) return false;
        *out = it->second;
        return true;
    }
    std::vector<Event> Events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // The messages of interest in the order they came, as (window, message).
    std::vector<std::pair<HWND, UINT>> Sequence(const std::vector<UINT> &kinds)
    {
        std::vector<std::pair<HWND, UINT>> out;
        for (const Event &e : Events())
            for (UINT k : kinds)
                if (e.message == k) out.emplace_back(e.window, e.message);
        return out;
    }
    int Count(HWND window, UINT message)
    {
        int n = 0;
        for (const Event &e : Events())
            if ((!window || e.window == window) && e.message == message) ++n;
        return n;
    }

private:
    std::mutex mutex_;
    std::vector<Event> events_;
    std::map<std::pair<HWND, UINT>, Handler> handlers_;
};

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Journal::Get().Record({window, message, wParam, lParam, GetCurrentThreadId()});
    Handler handler;
    if (Journal::Get().Find(window, message, &handler)) return handler(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

inline const WCHAR *kClass = u"RecordingWindow";

inline void RegisterRecordingClass(HBRUSH brush = nullptr)
{
    WNDCLASSW c{};
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = RecordingProc;
    c.hbrBackground = brush;
    c.lpszClassName = kClass;
    ASSERT_NE(RegisterClassW(&c), 0);
}

inline HWND Make(DWORD style, HWND parent = nullptr, RECT r = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT},
                 const WCHAR *title = u"", UINT_PTR id = 0)
{
    int w = r.right == CW_USEDEFAULT ? CW_USEDEFAULT : r.right - r.left;
    int h = r.bottom == CW_USEDEFAULT ? CW_USEDEFAULT : r.bottom - r.top;
    return CreateWindowExW(0, kClass, title, style, r.left, r.top, w, h, parent,
                           reinterpret_cast<HMENU>(id), nullptr, nullptr);
}

// Dispatches everything the calling thread has now.
inline void Pump() { handset::test::RunUntilIdle(); }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handset::test::ResetWindowSystem();
        Journal::Get().Clear();
        RegisterRecordingClass();
    }
    void TearDown() override
    {
        handset::test::ResetWindowSystem();
        Journal::Get().Clear();
        handset::test::UnhookMessageBoxes();
    }
};

} // namespace wmtest

namespace wmtest {

// A thread made by CreateThread (so settling counts it) that makes a window
// and runs a message loop; work runs on it through SendMessageW.
class UiThread {
public:
    explicit UiThread(std::function<void(HWND)> setUp = nullptr) : setUp_(std::move(setUp))
    {
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Run, this, 0, &id_);
        WaitForSingleObject(ready_, INFINITE);
    }
    ~UiThread()
    {
        PostThreadMessageW(id_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    HWND Window() const { return window_; }
    DWORD Id() const { return id_; }

private:
    static DWORD WINAPI Run(LPVOID self)
    {
        auto *t = static_cast<UiThread *>(self);
        t->window_ = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200}, u"ui thread");
        if (t->setUp_) t->setUp_(t->window_);
        SetEvent(t->ready_);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return 0;
    }
    std::function<void(HWND)> setUp_;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD id_ = 0;
    HWND window_ = nullptr;
};

// The screen's pixel at (x, y) as 8-bit R, G, B packed in a COLORREF.
inline COLORREF ScreenPixel(int x, int y)
{
    handset::test::ScreenPicture s = handset::test::ReadScreen();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0xFFFFFFFF;
    std::uint16_t p = s.pixels[static_cast<std::size_t>(y) * s.width + x];
    int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

inline LRESULT PaintSolid(HWND window, COLORREF colour)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(window, &ps);
    return 0;
}

} // namespace wmtest
