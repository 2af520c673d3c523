// Making a device: the ROM folder, "My Documents", the hidden state folder
// with its settings and hive, and an inserted, empty storage card.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/test/device.h"
#include "platform/device/device_internal.h"
#include "platform/device/host_io.h"
#include "platform/registry/registry_internal.h"

namespace handset::device {

namespace {

// IsDevice looks only for a regular file of this name in the state folder; the text inside is not
// compared there.
constexpr char kMarker[] = "device";
constexpr char kMarkerText[] = "handset device 1\n";

// A folder that cannot be opened counts as not empty, so CreateDevice refuses it instead of
// building in it.
bool IsEmptyFolder(const std::string &path)
{
    DIR *dir = ::opendir(path.c_str());
    if (dir == nullptr) return false;
    bool empty = true;
    while (struct dirent *entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// Returns false on every path, so a caller can report, set the error and leave in one statement.
// The last error is set after the printing, which therefore cannot disturb it.
bool Fail(DWORD error, const char *what, const std::string &root)
{
    std::fprintf(stderr, "handset: cannot make a device in %s: %s\n", root.c_str(), what);
    ::SetLastError(error);
    return false;
}

} // namespace

bool IsDevice(const std::string &root)
{
    struct stat st;
    return !root.empty() && ::stat(StatePath(root, kMarker).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An existing device with fresh false is a success and stays untouched: its settings, hive and
// seeds are not applied again. The layout is checked before that, so a bad one fails even then.
bool CreateDevice(const std::string &root, const DeviceOptions &options, bool fresh)
{
    if (root.empty()) return Fail(ERROR_PATH_NOT_FOUND, "no folder given", root);
    if (options.layout != "176x220" && options.layout != "240x320")
        return Fail(ERROR_INVALID_PARAMETER, "the layout is 176x220 or 240x320", root);
    bool device = IsDevice(root);
    if (device && !fresh) return true;
    struct stat st;
    if (::stat(root.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return Fail(ERROR_ALREADY_EXISTS, "it is a file", root);
        // Only a device or an empty folder is ever replaced: never anything else of the host's.
        if (device) {
            if (!RemoveHostTree(root)) return Fail(ERROR_ACCESS_DENIED, "the old device cannot be removed", root);
        } else if (!IsEmptyFolder(root)) {
            return Fail(ERROR_ALREADY_EXISTS, "the folder is not empty and holds no device", root);
        }
    }
    // The empty entry makes the root itself. MakeHostFolders accepts folders that exist, so an
    // empty root is reused.
    for (const char *folder : {"", "/Windows", "/My Documents", "/Storage Card", "/.handset"})
        if (!MakeHostFolders(root + folder)) return Fail(ERROR_ACCESS_DENIED, "a folder cannot be made", root);

    char buffer[PATH_MAX];
    // realpath resolves only existing paths, so this has to follow the folder loop; if it fails,
    // the root is used as given.
    std::string canonical = ::realpath(root.c_str(), buffer) ? std::string(buffer) : root;
    std::string settings = "card=in\nlayout=" + options.layout + "\n";
    if (!WriteHostFileAtomically(StatePath(canonical, "settings"), settings) ||
        !registry::CreateEmptyHive(canonical))
        return Fail(ERROR_WRITE_FAULT, "its state cannot be written", root);
    // Seeds go in by list order, into the hive made just above. The first bad one ends the work
    // before the marker is written, and a later call then finds a non-empty folder without a
    // device and refuses it.
    for (const std::string &seed : options.registrySeeds)
        if (registry::ImportIntoHive(canonical, seed) != ERROR_SUCCESS)
            return Fail(ERROR_INVALID_DATA, "a registry seed is not valid .reg text", root);
    // Written last: a device half made is no device.
    if (!WriteHostFileAtomically(StatePath(canonical, kMarker), kMarkerText))
        return Fail(ERROR_WRITE_FAULT, "its state cannot be written", root);
    return true;
}

} // namespace handset::device

namespace handset::test {

std::string MakeTemporaryDevice(const device::DeviceOptions &options)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/handset-device-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        std::fprintf(stderr, "handset: cannot make a temporary device folder in %s\n", pattern.c_str());
        std::abort();
    }
    char buffer[PATH_MAX];
    std::string root = ::realpath(name.data(), buffer) ? std::string(buffer) : std::string(name.data());
    // fresh can be false because mkdtemp has just made this folder, empty, which CreateDevice
    // accepts.
    if (!device::CreateDevice(root, options, false)) std::abort();
    UseDeviceRoot(root);
    return root;
}

// The marker is checked first, so a path that holds no device is left alone. The result of the
// removal is not reported.
void RemoveTemporaryDevice(const std::string &root)
{
    if (device::IsDevice(root)) device::RemoveHostTree(root);
}

} // namespace handset::test
