// The battery as the device's settings describe it ("battery" N or none,
// "battery.charging" 1).
#include <cstdlib>
#include <cstring>
#include <string>

#include "handset/device.h"
#include "handset/handset.h"

DWORD GetSystemPowerStatusEx2(PSYSTEM_POWER_STATUS_EX2 status, DWORD length, BOOL update)
{
    (void)update;  // every reading is fresh
    if (!status || length != sizeof(SYSTEM_POWER_STATUS_EX2))
        HANDSET_UNSUPPORTED("GetSystemPowerStatusEx2", "a 56-byte record", ERROR_INVALID_PARAMETER, 0);
    std::string battery = handset::device::ReadSetting("battery", "100");
    // Tested before the number is parsed; the caller's record is left untouched on this path.
    if (battery == "none") {
        SetLastError(ERROR_NOT_READY);  // no battery reading: callers then do nothing
        return 0;
    }
    bool charging = handset::device::ReadSetting("battery.charging", "0") == "1";
    char *end = nullptr;
    long percent = std::strtol(battery.c_str(), &end, 10);
    // The whole text must be a number from 0 to 100. The test for empty text is needed because
    // strtol then stops at the terminator, which would otherwise pass as a battery of 0.
    bool known = end && *end == 0 && !battery.empty() && percent >= 0 && percent <= 100;
    std::memset(status, 0, sizeof *status);
    status->ACLineStatus = charging ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
    if (!known) {
        // Charging is not added to an unknown flag; ACLineStatus alone still tells it.
        status->BatteryFlag = BATTERY_FLAG_UNKNOWN;
        status->BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    } else {
        // 67 and up is high, 10 to 66 low, 9 and below critical. Charging is a bit added to the
        // level, so 80 while charging gives high and charging together.
        BYTE flag = percent > 66 ? BATTERY_FLAG_HIGH : percent >= 10 ? BATTERY_FLAG_LOW : BATTERY_FLAG_CRITICAL;
        if (charging) flag |= BATTERY_FLAG_CHARGING;
        status->BatteryFlag = flag;
        status->BatteryLifePercent = static_cast<BYTE>(percent);
    }
    status->BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
    status->BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    status->BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
    status->BatteryVoltage = 3900;
    // Success is the number of bytes filled in, failure 0.
    return sizeof *status;
}
