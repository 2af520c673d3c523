// The device's settings that shape the calendar: "tz-bias" (minutes, UTC =
// local + bias) and "clock" (seconds added to the host's calendar).
#include <cstdlib>

#include "platform/device/device_internal.h"
#include "clock.h"

namespace handset::device {

namespace {

bool ParseNumber(const std::string &text, long long *value)
{
    if (text.empty()) return false;
    char *end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

bool TimeZoneBias(LONG *minutes)
{
    long long value = 0;
    if (!ParseNumber(ReadSetting("tz-bias"), &value)) return false;
    *minutes = static_cast<LONG>(value);
    return true;
}

bool CalendarOffset(LONGLONG *offset)
{
    long long seconds = 0;
    if (!ParseNumber(ReadSetting("clock"), &seconds)) return false;
    *offset = seconds * 10000000LL;
    return true;
}

struct InstallTimeSource {
    InstallTimeSource()
    {
        clock::DeviceTimeSource source;
        source.timeZoneBias = &TimeZoneBias;
        source.calendarOffset = &CalendarOffset;
        clock::SetDeviceTimeSource(source);
    }
} g_installTimeSource;

} // namespace

} // namespace handset::device
