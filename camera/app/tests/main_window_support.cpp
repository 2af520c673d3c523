/*
 * Brings the program to a known state before each main window test and takes it down afterwards.
 * SetUp resets the simulated window system and device, builds g_app anew and runs the real
 * start-up on it, then empties the logs so that a test sees only its own calls. The other helpers
 * write profiles straight into g_app, let the double's SelectProfile change the selection, or read
 * back timers and stored preferences. They all work on the one global g_app, so nothing set before
 * SetUp survives it.
 */
#include "camera/app/tests/main_window_support.h"

#include <new>

#include "handset/text.h"

namespace camdeck_test {

void ResetApplication()
{
    // Destroying and rebuilding in place keeps the address of g_app, so every use of the global
    // stays valid.
    g_app.~CCameraApp();
    new (&g_app) CCameraApp();
}

CAPTUREPROFILE Profile(LONG index, LONG type, const char16_t *name, DWORD property)
{
    CAPTUREPROFILE p{};
    p.index = index;
    p.type = type;
    p.property = property;
    // Stopping one short of the array keeps the last zero from p{}, so a long name is cut but
    // still terminated.
    for (int i = 0; name[i] != 0 && i < PROFILE_NAME_CHARS - 1; ++i) p.name[i] = name[i];
    return p;
}

void MainWindowTest::SetUp()
{
    handset::test::ResetWindowSystem();
    DeviceTest::SetUp();
    ASSERT_TRUE(handset::test::SetBattery(80, false));
    ResetApplication();
    CallLog::Get().Clear();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    ASSERT_EQ(g_app.CheckStartup(instance, nullptr), 0);
    ASSERT_TRUE(g_app.InitInstance(u"", SW_SHOW));
    Pump();
    ASSERT_EQ(GetForegroundWindow(), g_app.mainWindow);
    // Start-up makes calls of its own; they are dropped here, after Pump has let the queued ones
    // happen.
    CallLog::Get().ClearCalls();
    handset::test::ClearServiceRecords();
}

void MainWindowTest::TearDown()
{
    CallLog::Get().Clear();
    ResetApplication();
    handset::test::ResetWindowSystem();
    DeviceTest::TearDown();
}

void SetProfiles(const std::vector<CAPTUREPROFILE> &profiles)
{
    g_app.profileCount = static_cast<LONG>(profiles.size());
    for (size_t i = 0; i < profiles.size(); ++i) g_app.profiles[i] = profiles[i];
}

DWORD CapsOf(LONG type)
{
    switch (type) {
    case CAPTURE_VIDEO: return CAPS_VIDEO;
    case CAPTURE_FRAME_PHOTO: return CAPS_FRAME_PHOTO;
    case CAPTURE_FIXED_PHOTO: return CAPS_FIXED_PHOTO;
    default: return CAPS_PHOTO;
    }
}

void SelectLikeTheCaptureModes()
{
    CallLog::Get().OnCall("SelectProfile", [](const std::string &call) {
        std::vector<long long> args = CallArguments(call);
        LONG position = static_cast<LONG>(args[1]);
        if (args[0] != 0) {
            position = static_cast<LONG>(g_app.GetSelection(SEL_PROFILE)) + 1;
            // With three profiles and position 2 selected, the next would be 3, so it wraps to 0.
            if (position >= g_app.profileCount) position = 0;
        }
        g_app.SetSelection(SEL_PROFILE, static_cast<DWORD>(position));
        SetType(g_app.profiles[position].type, CapsOf(g_app.profiles[position].type));
    });
}

bool TimerFiresWithin(UINT_PTR id, DWORD ms)
{
    handset::test::AdvanceClockAndSettle(ms);
    MSG message;
    bool fired = false;
    // Timers of other ids are removed too, and none is dispatched, so the window's handler does
    // not run.
    while (PeekMessageW(&message, g_app.mainWindow, WM_TIMER, WM_TIMER, PM_REMOVE))
        if (message.wParam == id) fired = true;
    return fired;
}

HWND MainWindowTest::MakeOtherWindow(const char16_t *className, const char16_t *title)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        return DefWindowProcW(w, m, wp, lp);
    };
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    HWND other = CreateWindowExW(0, className, title, WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(other, nullptr);
    return other;
}

bool StoredPreferences(PREFERENCES *out)
{
    std::vector<BYTE> record;
    if (!ReadBinary(HKEY_CURRENT_USER, std::u16string(kUserKey) + u"\\Preferences", u"Values", &record)) return false;
    // The size is checked before the copy, so a record of another length cannot overrun out, which
    // stays untouched.
    if (record.size() != sizeof(PREFERENCES)) return false;
    std::copy(record.begin(), record.end(), reinterpret_cast<BYTE *>(out));
    return true;
}

} // namespace camdeck_test
