/*
 * Turns the text of one device setting into a 32-bit byte count, checking strictly around
 * strtoull.
 */
#include "mms_limit.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "handset/device.h"

DWORD mmsGetMOVideoSizeLimit()
{
    std::string text = handset::device::ReadSetting("mms-limit");
    // strtoull would skip leading blanks and accept a sign, so "-1" must be refused here before it
    // wraps to a huge number.
    if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
    errno = 0;
    char *end = nullptr;
    unsigned long long bytes = std::strtoull(text.c_str(), &end, 10);
    if (*end != 0) return 0;
    if (errno == ERANGE || bytes > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    return static_cast<DWORD>(bytes);
}
