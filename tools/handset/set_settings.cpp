// `handset set` for the battery, memory, clock and messaging limit:
// checked and written as the device's settings, also while programs run.
#include <cstdio>
#include <cstdlib>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "tools/handset/command.h"
#include "tools/handset/key_script.h"

namespace handset_tool {

namespace {

// Digits alone are let through, because strtoull by itself would also take leading blanks, a sign,
// or a number followed by other text.
bool Number(const std::string &text, unsigned long long *value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// Returns the exit status for bad usage, so a caller can print the reason and set its status in
// one step.
int Refuse(const char *what)
{
    std::fprintf(stderr, "handset set: %s\n", what);
    return 2;
}

} // namespace

// The result tells whether the name is one of the four handled here, not whether setting it
// worked; that goes into *status as 0, 1 or 2. On false *status is untouched, and Set goes on to
// write the name as a plain setting.
bool SetDeviceSetting(const std::vector<std::string> &a, int *status)
{
    if (a.empty()) return false;
    const std::string &name = a[0];
    if (name != "battery" && name != "memory" && name != "mms-limit" && name != "clock") return false;
    if (!HaveDevice()) {
        *status = 1;
        return true;
    }
    unsigned long long n = 0;
    bool ok;
    if (name == "battery") {
        if (a.size() == 2 && a[1] == "none") {
            ok = handset::test::SetNoBattery();
        } else if ((a.size() == 2 || (a.size() == 3 && a[2] == "charging")) && Number(a[1], &n) && n <= 100) {
            // A third word was already checked to be "charging", so the count is enough: "battery
            // 80 charging" passes 80 and true.
            ok = handset::test::SetBattery(static_cast<int>(n), a.size() == 3);
        } else {
            *status = Refuse("battery N [charging] (N 0-100) or battery none");
            return true;
        }
    } else if (name == "memory" || name == "mms-limit") {
        if (a.size() != 2 || !Number(a[1], &n)) {
            *status = Refuse(name == "memory" ? "memory BYTES" : "mms-limit BYTES");
            return true;
        }
        ok = name == "memory" ? handset::test::SetAvailableMemory(n) : handset::test::SetMmsLimit(n);
    } else if (name == "clock") {
        SYSTEMTIME t{};
        unsigned y, mo, d, h, mi, s;
        char extra;
        // The final %c catches text after the seconds: a time ending in 10:00:00 fills six fields,
        // while 10:00:00Z fills seven and is refused.
        if (a.size() != 2 || std::sscanf(a[1].c_str(), "%u-%u-%u %u:%u:%u%c", &y, &mo, &d, &h, &mi, &s, &extra) != 6 ||
            mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) {
            *status = Refuse("clock \"YYYY-MM-DD HH:MM:SS\"");
            return true;
        }
        t.wYear = static_cast<WORD>(y), t.wMonth = static_cast<WORD>(mo), t.wDay = static_cast<WORD>(d);
        t.wHour = static_cast<WORD>(h), t.wMinute = static_cast<WORD>(mi), t.wSecond = static_cast<WORD>(s);
        FILETIME check;
        // The ranges above let 31 April through. The conversion refuses days the calendar does not
        // have; its result is not used otherwise.
        if (!SystemTimeToFileTime(&t, &check)) {
            *status = Refuse("clock: no such date");
            return true;
        }
        ok = handset::test::SetDeviceClock(t);
    } else {
        return false;
    }
    // Bad values have returned 2 by now, so a failure here is the device's and gives 1.
    if (!ok) std::fprintf(stderr, "handset set: %s could not be set (error %u)\n", name.c_str(), GetLastError());
    *status = ok ? 0 : 1;
    return true;
}

} // namespace handset_tool
