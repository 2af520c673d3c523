// The second program of the two-program tests, started in the device:
//   wmpeer second  finds the first program's window (class "WmPeerTarget"),
//                  sends it WM_COPYDATA, opens the mutex the first holds,
//                  brings the first to front with its owned windows, reports
//                  what it saw by WM_COPYDATA (dwData 2), and waits until the
//                  first's window is gone (exit 0; 4 when it stays).
//   wmpeer linger  shows a window and waits to be ended.
#include <cstdio>
#include <string>

#include "handset/handset.h"

namespace {

bool g_deactivated = false;

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) g_deactivated = true;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Handles messages until done() holds or the time runs out (real time).
template <class Done>
bool PumpUntil(Done done, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
    return true;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    std::u16string mode = commandLine ? commandLine : u"";
    WNDCLASSW c{};
    c.lpfnWndProc = PeerProc;
    c.hInstance = instance;
    c.lpszClassName = u"WmPeer";
    if (!RegisterClassW(&c)) return 1;
    HWND mine = CreateWindowExW(0, u"WmPeer", u"peer", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (!mine) return 2;
    if (mode == u"linger") {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        return 0;
    }

    HWND first = FindWindowW(u"wmpeertarget", nullptr);
    if (!first) return 10;
    // Six bytes and no terminator: the receiver's copy must not run past them.
    const BYTE bytes[6] = {'a', 'b', 'c', 0x00, 0xFF, 'z'};
    COPYDATASTRUCT data{7, sizeof bytes, const_cast<BYTE *>(bytes)};
    LRESULT result = SendMessageW(first, WM_COPYDATA, reinterpret_cast<WPARAM>(mine), reinterpret_cast<LPARAM>(&data));
    COPYDATASTRUCT empty{8, 0, nullptr};
    LRESULT emptyResult = SendMessageW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty));
    // Over 1 MiB: refused before anything travels.
    std::string huge((1u << 20) + 1, 'x');
    COPYDATASTRUCT tooBig{9, static_cast<DWORD>(huge.size()), huge.data()};
    SetLastError(0);
    LRESULT bigResult = SendMessageW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&tooBig));
    DWORD bigError = GetLastError();

    // Painting carried to the first program: done before UpdateWindow returns.
    RECT part{0, 0, 20, 20};
    InvalidateRect(first, &part, FALSE);
    UpdateWindow(first);
    SendMessageW(first, WM_USER + 5, 0, 0);

    // Its executable and ours, by the process handle and by NULL.
    DWORD firstProcess = 0;
    GetWindowThreadProcessId(first, &firstProcess);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, firstProcess);
    WCHAR firstPath[MAX_PATH] = {}, ownPath[MAX_PATH] = {};
    if (process) GetModuleFileNameW(reinterpret_cast<HMODULE>(process), firstPath, MAX_PATH);
    if (process) CloseHandle(process);
    GetModuleFileNameW(nullptr, ownPath, MAX_PATH);

    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"WmPeerMutex");
    DWORD mutexError = GetLastError();

    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(first) | 1));
    bool deactivated = PumpUntil([] { return g_deactivated; }, 5000);

    char report[1024];
    std::snprintf(report, sizeof report, "result=%ld empty=%ld big=%ld/%u mutex=%u deactivated=%d foreground=%d",
                  static_cast<long>(result), static_cast<long>(emptyResult), static_cast<long>(bigResult), bigError,
                  mutexError, deactivated ? 1 : 0, GetForegroundWindow() == first ? 1 : 0);
    std::string text = report;
    text += " first=" + handset::text::ToUtf8(firstPath) + " own=" + handset::text::ToUtf8(ownPath);
    COPYDATASTRUCT reply{2, static_cast<DWORD>(text.size()), text.data()};
    SendMessageW(first, WM_COPYDATA, reinterpret_cast<WPARAM>(mine), reinterpret_cast<LPARAM>(&reply));

    bool gone = PumpUntil([first] { return !IsWindow(first); }, 10000);
    if (mutex) CloseHandle(mutex);
    DestroyWindow(mine);
    return gone ? 0 : 4;
}
