// The checks before the windows exist: the battery threshold and memory
// reserve from the configuration, the battery itself, and the window classes.
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"
#include "foundation/registry_values.h"
#include "foundation/show_error.h"

namespace {

constexpr DWORD kDefaultThreshold = 5;
constexpr DWORD kMinimumReserve = 0x80000;
// Both limits are inclusive: 0x500000 (5 MB) is kept, while 0x500001 falls back to 0x80000 (512
// KB).
constexpr DWORD kMaximumReserve = 0x500000;

} // namespace

// Reads lowBatteryThreshold, so CheckStartup must set it first. A level equal to the threshold
// counts as low: 5 percent fails the default of 5.
BOOL CCameraApp::IsBatteryLow()
{
    SYSTEM_POWER_STATUS_EX2 status{};
    // Without a reading the camera runs.
    if (GetSystemPowerStatusEx2(&status, sizeof status, TRUE) == 0) return FALSE;
    // An unknown battery flag (255) contains this bit too, so it also passes as charging.
    if (status.BatteryFlag & BATTERY_FLAG_CHARGING) return FALSE;
    // An unknown percent (255) is above every threshold.
    return status.BatteryLifePercent <= lowBatteryThreshold;
}

BOOL CCameraApp::RegisterWindowClasses(HINSTANCE instance)
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_CAMDECK));
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = u"VOKRA20_Main";
    if (RegisterClassW(&windowClass) == 0) return FALSE;
    // The structure is reused, so the second class differs only in procedure and name. If it
    // fails, the first class stays registered.
    windowClass.lpfnWndProc = ServiceWndProc;
    windowClass.lpszClassName = u"TESM_AGENT";
    return RegisterClassW(&windowClass) != 0;
}

int CCameraApp::CheckStartup(HINSTANCE instance, HINSTANCE previous)
{
    DWORD value = 0;
    // Clamped to 3..99: a stored 1 becomes 3 and 150 becomes 99, which keeps the unknown level 255
    // above it.
    if (RegReadDword(u"Software\\Qel\\Camera\\Common\\LowBatteryThreshold", &value, HKEY_LOCAL_MACHINE))
        lowBatteryThreshold = value < 3 ? 3 : value > 99 ? 99 : value;
    else
        lowBatteryThreshold = kDefaultThreshold;

    // Out of range is reset, not clamped.
    if (RegReadDword(u"SOFTWARE\\Qel\\Camera\\Common\\ProMemLimit4Recording", &value, HKEY_LOCAL_MACHINE) &&
        value >= kMinimumReserve && value <= kMaximumReserve)
        recordingMemoryReserve = value;
    else
        recordingMemoryReserve = kMinimumReserve;

    int result = 0;
    UINT detail = 0;
    // The battery is tested first, so a low one gives -105 even when previous is set; otherwise
    // previous skips the registration and returns 0.
    if (IsBatteryLow()) {
        result = -105;
        detail = IDS_BATTERY_LOW;
    } else if (previous != nullptr) {
        return 0;
    } else if (!RegisterWindowClasses(instance)) {
        result = -101;
        detail = IDS_NO_WINDOW_CLASSES;
    } else {
        return 0;
    }
    // Only the two failures get here. No window exists yet, so the message has no owner.
    captureFlags.Set(CF_FATAL_SHOWN);
    ShowErrorMessage(nullptr, IDS_CANNOT_START, detail, MB_ICONEXCLAMATION, 0, 0, 0, nullptr);
    return result;
}
