// Set free space of a volume (free.main, free.card): absent means the host's
// figures; when set, writes to the volume use it up.
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "handset/test/device.h"
#include "platform/device/device_internal.h"

namespace handset::device {

namespace {

const char *SettingName(Volume volume) { return volume == Volume::Card ? "free.card" : "free.main"; }

// Decimal digits only: strtoull alone would take "-5" as nearly 2^64 bytes
// and an overlong number as its largest value.
bool ParseBytes(const std::string &text, unsigned long long *bytes)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    *bytes = value;
    return true;
}

} // namespace

bool VolumeFreeSetting(const std::string &root, Volume volume, unsigned long long *freeBytes)
{
    auto map = ReadSettings(root);
    auto found = map->find(SettingName(volume));
    return found != map->end() && ParseBytes(found->second, freeBytes);
}

void UseVolumeFree(const std::string &root, Volume volume, unsigned long long bytes)
{
    if (bytes == 0) return;
    unsigned long long current = 0;
    if (!VolumeFreeSetting(root, volume, &current)) return;
    UpdateSettings(root, [&](SettingsMap &map) {
        auto found = map.find(SettingName(volume));
        unsigned long long now = 0;
        if (found == map.end() || !ParseBytes(found->second, &now)) return false;
        found->second = std::to_string(now - std::min(now, bytes));
        return true;
    });
}

} // namespace handset::device

namespace handset::test {

void SetVolumeFree(device::Volume volume, ULONGLONG freeBytes)
{
    device::WriteSetting(volume == device::Volume::Card ? "free.card" : "free.main", std::to_string(freeBytes));
}

void ClearVolumeFree(device::Volume volume)
{
    device::WriteSetting(volume == device::Volume::Card ? "free.card" : "free.main", "");
}

} // namespace handset::test
