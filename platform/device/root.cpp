// The device root: HANDSET_ROOT, or the folder a test hook chose.
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <unistd.h>

#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/test/device.h"
#include "platform/device/device_internal.h"

namespace handset::device {

namespace {

std::mutex g_mutex;
std::optional<std::string> g_testRoot;      // set by UseDeviceRoot
std::optional<std::string> g_savedEnvRoot;  // HANDSET_ROOT before the first test hook
bool g_envSaved = false;
std::string g_checkedRoot;                  // the last root seen to hold a device, canonical
std::string g_checkedFrom;                  // ... and the name it was given as
std::atomic<bool> g_warned{false};

// Canonical form, so that host paths of the device all start with it.
std::string Canonical(const std::string &path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) return {};
    return buffer;
}

// The root a name gives, canonical, or empty when it holds no device.
std::string CheckedRoot(const std::string &given)
{
    std::lock_guard lock(g_mutex);
    if (!given.empty() && given == g_checkedFrom) return g_checkedRoot;
    std::string canonical = Canonical(given);
    if (canonical.empty() || !IsDevice(canonical)) return {};
    g_checkedFrom = given;
    g_checkedRoot = canonical;
    return canonical;
}

std::string GivenRoot(bool *fromTest)
{
    std::lock_guard lock(g_mutex);
    *fromTest = g_testRoot.has_value();
    if (g_testRoot) return *g_testRoot;
    const char *env = std::getenv("HANDSET_ROOT");
    return env ? env : "";
}

} // namespace

std::string RootQuiet()
{
    bool fromTest = false;
    std::string given = GivenRoot(&fromTest);
    if (given.empty()) return {};
    return CheckedRoot(given);
}

std::string Root()
{
    bool fromTest = false;
    std::string given = GivenRoot(&fromTest);
    std::string root = given.empty() ? std::string() : CheckedRoot(given);
    if (root.empty()) {
        // One line, once: the program runs on, every file and registry call failing.
        if (!g_warned.exchange(true)) {
            if (given.empty())
                std::fprintf(stderr, "handset: HANDSET_ROOT is not set: there is no device (make one with `handset init DIR`)\n");
            else
                std::fprintf(stderr, "handset: HANDSET_ROOT=%s holds no device (make one with `handset init DIR`)\n",
                             given.c_str());
        }
        ::SetLastError(ERROR_PATH_NOT_FOUND);
    }
    return root;
}

std::string StatePath(const std::string &root, std::string_view name)
{
    std::string path = root;
    path += '/';
    path += kStateFolder;
    if (!name.empty()) {
        path += '/';
        path += name;
    }
    return path;
}

} // namespace handset::device

namespace handset::test {

void UseDeviceRoot(const std::string &root)
{
    std::lock_guard lock(device::g_mutex);
    if (!device::g_envSaved) {
        const char *env = std::getenv("HANDSET_ROOT");
        device::g_envSaved = true;
        if (env) device::g_savedEnvRoot = env;
    }
    device::g_checkedFrom.clear();
    device::g_checkedRoot.clear();
    if (root.empty()) {
        device::g_testRoot.reset();
        if (device::g_savedEnvRoot)
            ::setenv("HANDSET_ROOT", device::g_savedEnvRoot->c_str(), 1);
        else
            ::unsetenv("HANDSET_ROOT");
        return;
    }
    device::g_testRoot = root;
    // Child processes started by a test share the device.
    ::setenv("HANDSET_ROOT", root.c_str(), 1);
}

} // namespace handset::test
