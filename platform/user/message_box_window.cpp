// MessageBoxW drawn on the screen: a top-level window of class "Dialog" over
// the work area and the soft-key area, its caption in the title bar, our own
// icon, the text word-wrapped, the answers as soft-key labels. Left soft key
// and action give the first answer, the right soft key the second, Back the
// cancel answer. The owner is disabled meanwhile; the active window, owner or
// not, deactivates when the box opens and is activated again when it closes.
// Its modal loop dispatches the thread's other messages and ends on an
// answer, when the box or its owner is destroyed (cancel answer), or on
// WM_QUIT (posted again after).
#include <cstdio>
#include <cstring>

#include "activation.h"
#include "box_hook.h"
#include "screen.h"
#include "window_tree.h"

namespace handset::user {

BOOL GetMessageCore(LPMSG message, HWND filter, UINT filterMin, UINT filterMax);

namespace {

constexpr UINT kAskResponder = WM_USER + 0x7F01;  // the box is up: ask the test hook
constexpr UINT kEndBox = WM_USER + 0x7F02;        // wParam: the answer
constexpr UINT kBoxGone = WM_USER + 0x7F03;       // thread message: wakes the loop of a destroyed box

constexpr COLORREF kBoxBack = RGB(255, 255, 255);
constexpr COLORREF kBoxText = RGB(0, 0, 0);
constexpr COLORREF kBarBack = RGB(56, 56, 56);
constexpr COLORREF kBarText = RGB(255, 255, 255);

struct Answers {
    int first, second, cancel;
    const char16_t *firstLabel, *secondLabel;
};

Answers AnswersFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL, IDCANCEL, u"OK", u"Cancel"};
    case MB_YESNO: return {IDYES, IDNO, IDNO, u"Yes", u"No"};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL, IDCANCEL, u"Retry", u"Cancel"};
    default: return {IDOK, 0, IDOK, u"OK", nullptr};
    }
}

std::shared_ptr<OpenBox> BoxOf(HWND window)
{
    for (auto &box : OpenBoxes())
        if (box->window == window) return box;
    return nullptr;
}

HFONT BoxFont(bool bold)
{
    static HFONT fonts[2][2] = {};
    const ScreenLayout &layout = Layout();
    int big = layout.width >= 240 ? 1 : 0;
    HFONT &font = fonts[big][bold ? 1 : 0];
    if (!font) {
        LOGFONTW lf{};
        lf.lfHeight = big ? -15 : -11;
        lf.lfWeight = bold ? 700 : 400;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        const char16_t face[] = u"System";
        std::memcpy(lf.lfFaceName, face, sizeof face);
        font = CreateFontIndirectW(&lf);
    }
    return font;
}

void FillColour(HDC dc, const RECT &r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Our own icon: a coloured square with the sign of the kind.
void DrawIcon(HDC dc, int x, int y, int size, UINT type)
{
    COLORREF colour;
    const char16_t *sign;
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: colour = RGB(200, 0, 0), sign = u"X"; break;
    case MB_ICONQUESTION: colour = RGB(0, 80, 200), sign = u"?"; break;
    case MB_ICONEXCLAMATION: colour = RGB(232, 176, 0), sign = u"!"; break;
    case MB_ICONASTERISK: colour = RGB(0, 80, 200), sign = u"i"; break;
    default: return;
    }
    RECT r{x, y, x + size, y + size};
    FillColour(dc, r, colour);
    HGDIOBJ old = SelectObject(dc, BoxFont(true));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, sign, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    SelectObject(dc, old);
}

void PaintBox(HWND window, const OpenBox &box, UINT type)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    const ScreenLayout &layout = Layout();
    int bar = layout.softKeyHeight;
    int margin = layout.width >= 240 ? 6 : 4;
    int icon = layout.width >= 240 ? 24 : 18;
    RECT body{client.left, client.top, client.right, client.bottom - bar};
    FillColour(dc, body, kBoxBack);
    DrawIcon(dc, margin, margin, icon, type);
    HGDIOBJ old = SelectObject(dc, BoxFont(false));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBoxText);
    int textLeft = (type & MB_ICONMASK) ? margin * 2 + icon : margin;
    RECT text{textLeft, margin, client.right - margin, body.bottom - margin};
    DrawTextW(dc, box.record.text.c_str(), -1, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // The answers as soft-key labels.
    RECT keys{client.left, client.bottom - bar, client.right, client.bottom};
    FillColour(dc, keys, kBarBack);
    SelectObject(dc, BoxFont(true));
    SetTextColor(dc, kBarText);
    Answers a = AnswersFor(type);
    RECT left{keys.left + margin, keys.top, keys.left + (keys.right - keys.left) / 2, keys.bottom};
    DrawTextW(dc, a.firstLabel, -1, &left, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    if (a.secondLabel) {
        RECT right{keys.left + (keys.right - keys.left) / 2, keys.top, keys.right - margin, keys.bottom};
        DrawTextW(dc, a.secondLabel, -1, &right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
    SelectObject(dc, old);
    EndPaint(window, &ps);
}

LRESULT CALLBACK BoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto box = BoxOf(window);
    if (!box) return DefWindowProcW(window, message, wParam, lParam);
    UINT type = box->record.type;
    switch (message) {
    case WM_PAINT: PaintBox(window, *box, type); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_KEYDOWN:
        if (lParam & 0x40000000) return 0;  // a held key answers once
        if (wParam == VK_TSOFT1 || wParam == VK_TACTION) box->answer = box->answers[0];
        else if (wParam == VK_TSOFT2 && box->answers[1]) box->answer = box->answers[1];
        else if (wParam == VK_TBACK) box->answer = box->answers[2];
        else return 0;
        box->done = true;
        return 0;
    case kAskResponder: {
        int answer = HookAnswer(box->record, box->defaultAnswer, box->answers[0]);
        if (answer) {
            box->answer = answer;
            box->done = true;
        }
        return 0;
    }
    case kEndBox:
        box->answer = static_cast<int>(wParam);
        box->done = true;
        return 0;
    case WM_CLOSE:
        box->answer = box->answers[2];
        box->done = true;
        return 0;
    case WM_DESTROY:
        // Destroyed while its loop waits (a send served inside the wait):
        // nothing dispatched there would end the loop, so wake it.
        if (box->looping && !box->wakePosted)
            box->wakePosted = PostMessageW(nullptr, kBoxGone, reinterpret_cast<WPARAM>(window), 0) != FALSE;
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The class every dialog of the layer uses; the box gives its window its own
// procedure.
bool EnsureDialogClass()
{
    {
        WmLock lock;
        if (FindClassLocked(u"Dialog")) return true;
    }
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.lpszClassName = u"Dialog";
    return RegisterClassW(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

int DefaultButton(UINT type, const Answers &a)
{
    UINT index = (type & MB_DEFMASK) >> 8;
    if (index == 1 && a.second) return a.second;
    return a.first;
}

} // namespace

bool AnswerBox(const std::shared_ptr<OpenBox> &box, int answer)
{
    return PostMessageW(box->window, kEndBox, static_cast<WPARAM>(answer), 0) != FALSE;
}

int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    Answers answers = AnswersFor(type);
    HWND givenOwner = owner;
    int recordIndex = RecordBox(owner, text, caption, type);  // the owner as the caller gave it
    if (!HookInstalled())
        std::fprintf(stderr, "handset: message box [%s] %s (type 0x%x) waits for an answer\n",
                     handset::text::ToUtf8(caption).c_str(), handset::text::ToUtf8(text).c_str(), type);
    if (owner && !IsWindow(owner)) owner = nullptr;
    HWND previousActive = ActiveWindowOfThisThread();
    HWND previousForeground = GetForegroundWindow();
    if (!EnsureDialogClass()) return 0;

    auto box = std::make_shared<OpenBox>();
    box->record = handset::test::MessageBoxRecord{givenOwner, text ? text : u"", caption ? caption : u"", type, 0};
    box->answers[0] = answers.first;
    box->answers[1] = answers.second;
    box->answers[2] = answers.cancel;
    box->defaultAnswer = DefaultButton(type, answers);

    // Owned by the owner's top-level window, over the work and soft-key areas.
    HWND ownerTop = owner;
    bool ownerLocal = false;
    {
        WmLock lock;
        if (Window *o = FindLocked(owner)) {
            ownerTop = TopLevelOf(o)->handle;
            ownerLocal = true;
        } else {
            ownerTop = nullptr;
        }
    }
    const ScreenLayout &layout = Layout();
    HWND window = CreateWindowExW(0, u"Dialog", caption ? caption : u"", WS_POPUP, 0, layout.titleHeight,
                                  layout.width, layout.height - layout.titleHeight, ownerTop, nullptr, nullptr,
                                  nullptr);
    if (!window) return 0;
    {
        WmLock lock;
        if (Window *w = FindLocked(window)) w->procedure = BoxProcedure;
    }
    box->window = window;
    AddOpenBox(box);
    bool reenableOwner = ownerLocal && owner && EnableWindow(owner, FALSE) == FALSE;

    ShowWindow(window, SW_SHOW);
    PostMessageW(window, kAskResponder, 0, 0);

    bool quit = false;
    WPARAM quitCode = 0;
    box->looping = true;
    while (!box->done && IsWindow(window)) {
        MSG msg;
        BOOL got = GetMessageCore(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got == -1) break;
        if (!msg.hwnd && msg.message == kBoxGone) {
            if (msg.wParam == reinterpret_cast<WPARAM>(window)) box->wakePosted = false;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    box->looping = false;
    if (box->wakePosted) {
        // The loop ended before its wake-up came: take it back from the queue.
        MSG gone;
        PeekMessageW(&gone, nullptr, kBoxGone, kBoxGone, PM_REMOVE);
        box->wakePosted = false;
    }
    bool destroyed = !IsWindow(window);
    int answer = box->done ? box->answer : answers.cancel;
    RemoveOpenBox(box);

    if (reenableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    // The window that was active comes back before the box goes, so the
    // box's leaving moves no activation elsewhere.
    if (previousActive && previousActive != window && IsWindow(previousActive) && IsWindowVisible(previousActive)) {
        std::shared_ptr<Window> prev;
        {
            WmLock lock;
            prev = FindSharedLocked(previousActive);
        }
        if (prev) ActivateWindow(prev, false);
    } else if (previousForeground && previousForeground != window && IsWindow(previousForeground)) {
        SetForegroundWindow(previousForeground);
    }
    if (!destroyed) DestroyWindow(window);
    RecordAnswer(recordIndex, answer);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return answer;
}

} // namespace handset::user

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    constexpr UINT kHonoured = MB_TYPEMASK | MB_ICONMASK | MB_DEFMASK | MB_MODEMASK | MB_SETFOREGROUND | MB_TOPMOST;
    UINT buttons = type & MB_TYPEMASK;
    if (buttons == MB_ABORTRETRYIGNORE || buttons == MB_YESNOCANCEL)
        HANDSET_UNSUPPORTED("MessageBoxW", "three-button boxes (two soft keys carry the answers)",
                            ERROR_INVALID_MSGBOX_STYLE, 0);
    if (buttons > MB_RETRYCANCEL || (type & ~kHonoured) || (type & MB_ICONMASK) > MB_ICONASTERISK ||
        (type & MB_DEFMASK) > MB_DEFBUTTON2)
        HANDSET_UNSUPPORTED("MessageBoxW", "a type outside MB_OK, MB_OKCANCEL, MB_YESNO, MB_RETRYCANCEL and the icons",
                            ERROR_INVALID_MSGBOX_STYLE, 0);
    return handset::user::ShowMessageBox(owner, text, caption, type);
}
