// Shared by the main window's tests: the program's windows made as
// InitInstance makes them, over the recording double, on a fresh device.
#pragma once

#include <string>
#include <vector>

#include "camera/app/app_messages.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/command_line.h"
#include "camera/app/tests/app_test_support.h"
#include "camera/app/tests/recording_double.h"
#include "handset/test/clock.h"
#include "handset/test/control.h"
#include "handset/test/msgbox.h"

namespace camdeck_test {

// g_app as the program constructs it, before WinMain.
void ResetApplication();

// A profile record for the tables.
CAPTUREPROFILE Profile(LONG index, LONG type, const char16_t *name, DWORD property = 0);
// The profiles as the loader would leave them.
void SetProfiles(const std::vector<CAPTUREPROFILE> &profiles);

// The state words set directly, as the stream control would leave them.
inline void SetState(DWORD runState) { g_app.runState.Store(runState); }
inline void SetType(LONG type, DWORD caps)
{
    g_app.captureFlags.SetField(CF_TYPE, static_cast<DWORD>(type));
    g_app.captureCaps = caps;
}

// SelectProfile of the double acts as the capture modes' own does: the
// position (or the next one) becomes the selection, its type the capture
// type with that type's capability word.
void SelectLikeTheCaptureModes();
DWORD CapsOf(LONG type);

// Beeps since the last clear of the service records.
inline size_t BeepCount() { return handset::test::Beeps().size(); }
// Moves the virtual clock on by ms and takes the main window's WM_TIMER
// messages out of the queue: whether one of the id was among them.
bool TimerFiresWithin(UINT_PTR id, DWORD ms);
// The preferences record as stored in the registry (false: none).
bool StoredPreferences(PREFERENCES *out);

class MainWindowTest : public DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND Main() const { return g_app.mainWindow; }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageW(g_app.mainWindow, message, wParam, lParam);
    }
    // Dispatches what is queued (virtual clock: without moving it).
    static void Pump() { handset::test::RunUntilIdle(); }
    // Whites the main window's client area on the screen, so a test sees
    // what is drawn over it next.
    void PaintClientWhite() const
    {
        RECT client{};
        GetClientRect(Main(), &client);
        HDC dc = GetDC(Main());
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &client, white);
        DeleteObject(white);
        ReleaseDC(Main(), dc);
    }
    // Another top-level window of this program, visible and in front.
    HWND MakeOtherWindow(const char16_t *className = u"Elsewhere", const char16_t *title = u"");
};

} // namespace camdeck_test
