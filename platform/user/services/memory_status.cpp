// Free memory as the device setting "memory" (bytes) gives it.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "handset/device.h"
#include "handset/handset.h"

void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        handset::ReportUnsupported("GlobalMemoryStatus", "a record");
        return;
    }
    constexpr unsigned long long kTotal = 64ull << 20;
    std::string setting = handset::device::ReadSetting("memory", "");
    unsigned long long available = 24ull << 20;
    if (!setting.empty()) {
        char *end = nullptr;
        unsigned long long value = std::strtoull(setting.c_str(), &end, 10);
        // The text must be a number to its very end to replace the 24 MB default: "12 MB" stops at
        // the space and is ignored.
        if (end && *end == 0) available = value;
    }
    // The record's fields are 32 bits wide, so a larger setting is cut to 4294967295 instead of
    // wrapping.
    available = std::min<unsigned long long>(available, 0xFFFFFFFFull);
    // The total grows with the free amount, which keeps the load from falling below zero: 24 of 64
    // MB gives 100 - 37 = 63, 128 MB free gives 0.
    unsigned long long total = std::max(kTotal, available);
    status->dwLength = sizeof *status;
    status->dwMemoryLoad = static_cast<DWORD>(100 - available * 100 / total);
    status->dwTotalPhys = static_cast<DWORD>(total);
    status->dwAvailPhys = static_cast<DWORD>(available);
    status->dwTotalPageFile = 0;
    status->dwAvailPageFile = 0;
    status->dwTotalVirtual = 32u << 20;
    status->dwAvailVirtual = 30u << 20;
}
