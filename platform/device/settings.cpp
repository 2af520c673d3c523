// Device settings: NAME=VALUE lines in ".handset/settings", read at each use
// (the parse is kept while the file is unchanged) and replaced atomically
// under a lock shared by the device's programs.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "handset/errors.h"
#include "handset/kernel.h"
#include "platform/device/device_internal.h"
#include "platform/device/host_io.h"

namespace handset::device {

namespace {

// Reads and writes named text values for the device. ReadSettings hands out a shared, constant
// map, so a caller can go on using it while another thread refreshes the cache. UpdateSettings
// reads the file itself rather than the cache, lets a callback change the map under the lock and
// replaces the file; the next read finds a new identity and parses again. WriteSetting checks its
// input first, and passes the card's state to SetCardOn instead of storing it here.
constexpr char kSettingsFile[] = "settings";
constexpr char kSettingsLock[] = "settings.lock";

std::mutex g_mutex;
std::string g_cachedRoot;
FileIdentity g_cachedIdentity;
std::shared_ptr<const SettingsMap> g_cached;

// When a name repeats, the later line wins. The value is everything after the first equals sign,
// so a=b=c gives a the value b=c, and spaces are kept.
SettingsMap Parse(const std::string &text)
{
    SettingsMap map;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comment lines do not enter the map, so they are gone from the file after the next update
        // that writes.
        if (line.empty() || line[0] == '#') continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        map[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return map;
}

std::string Format(const SettingsMap &map)
{
    std::string text;
    for (const auto &[name, value] : map) text += name + "=" + value + "\n";
    return text;
}

bool ValidName(std::string_view name)
{
    if (name.empty()) return false;
    // An equals sign or line break would make Parse split the line elsewhere. The cast keeps UTF-8
    // bytes, negative where char is signed, from counting as control characters.
    for (char c : name)
        if (c == '=' || c == '\n' || c == '\r' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

bool ValidValue(std::string_view value)
{
    for (char c : value)
        if (c == '\n' || c == '\r') return false;
    return true;
}

// "clock" is kept as the offset in seconds from the host's calendar; a
// date and time (UTC, "YYYY-MM-DD HH:MM[:SS]" or with a 'T') is turned into one.
bool ClockValue(std::string_view value, std::string *stored)
{
    std::string text(value);
    if (text.empty()) {
        *stored = text;
        return true;
    }
    char *end = nullptr;
    long long seconds = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be a number to be taken as an offset: -3600 is, while 2031-02-03 stops
    // at its first hyphen and goes on to the date form.
    if (end != text.c_str() && *end == '\0') {
        *stored = std::to_string(seconds);
        return true;
    }
    struct tm tm {};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    int fields = std::sscanf(text.c_str(), "%d-%d-%d%c%d:%d:%d", &year, &month, &day, &separator, &hour,
                             &minute, &second);
    // The separator counts as a field, so year to minute make six; the seconds are the seventh and
    // stay 0 when left out.
    if (fields < 6 || (separator != ' ' && separator != 'T')) return false;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC, so the host's time zone plays no part. A time one hour ahead
    // of the host's is stored as 3600.
    time_t wanted = ::timegm(&tm);
    if (wanted == static_cast<time_t>(-1)) return false;
    *stored = std::to_string(static_cast<long long>(wanted) - static_cast<long long>(std::time(nullptr)));
    return true;
}

} // namespace

std::shared_ptr<const SettingsMap> ReadSettings(const std::string &root)
{
    std::string path = StatePath(root, kSettingsFile);
    FileIdentity identity = IdentityOf(path);
    std::lock_guard lock(g_mutex);
    // A missing file has size -1 and is not served from the cache, so each read tries it again.
    if (g_cached && root == g_cachedRoot && identity == g_cachedIdentity && identity.size >= 0) return g_cached;
    std::string text;
    auto map = std::make_shared<SettingsMap>();
    if (ReadHostFile(path, &text)) *map = Parse(text);
    g_cachedRoot = root;
    g_cachedIdentity = identity;
    g_cached = map;
    return map;
}

bool UpdateSettings(const std::string &root, const std::function<bool(SettingsMap &)> &change)
{
    HostLock lock(StatePath(root, kSettingsLock));
    // Without the lock, two programs could both start from the same old file and the later write
    // would drop the earlier change, so the update is refused.
    if (!lock.Held()) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::string path = StatePath(root, kSettingsFile);
    std::string text;
    SettingsMap map;
    if (ReadHostFile(path, &text)) map = Parse(text);
    // A callback that returns false has nothing to write; that counts as success.
    if (!change(map)) return true;
    if (!WriteHostFileAtomically(path, Format(map))) {
        ::SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

std::string ReadSetting(std::string_view name, std::string_view fallback)
{
    std::string root = RootQuiet();
    if (root.empty()) return std::string(fallback);
    auto map = ReadSettings(root);
    auto found = map->find(name);
    // The fallback stands in for an absent name only; a line such as name= gives an empty string.
    return found == map->end() ? std::string(fallback) : found->second;
}

bool WriteSetting(std::string_view name, std::string_view value)
{
    if (!ValidName(name) || !ValidValue(value)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string root = Root();
    if (root.empty()) return false;
    if (name == "card") {
        if (value != "in" && value != "out") {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        return SetCardOn(root, value == "in");
    }
    std::string stored(value);
    if (name == "clock" && !ClockValue(value, &stored)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The callback sees the file as just read under the lock, so other programs' settings are
    // kept. An empty value removes the name, and later reads get their fallback again.
    return UpdateSettings(root, [&](SettingsMap &map) {
        if (stored.empty())
            map.erase(std::string(name));
        else
            map[std::string(name)] = stored;
        return true;
    });
}

} // namespace handset::device
