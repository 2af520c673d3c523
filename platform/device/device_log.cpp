// The device log: every DebugLog line of every program of the device goes to
// ".handset/log" ("program[pid]: line"), shown by `handset log`; standard
// error takes them while there is no device.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "handset/diag.h"
#include "platform/device/device_internal.h"

namespace handset::device {

namespace {

const std::string &ProgramName()
{
    static const std::string name = [] {
        char buffer[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0) return std::string("?");
        std::string path(buffer, static_cast<size_t>(n));
        return path.substr(path.rfind('/') + 1);
    }();
    return name;
}

void WriteToDeviceLog(const char *line)
{
    std::string text = ProgramName() + "[" + std::to_string(::getpid()) + "]: " + line + "\n";
    std::string root = RootQuiet();
    if (!root.empty()) {
        int fd = ::open(StatePath(root, "log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // One write per line: lines of several programs never interleave.
            ssize_t written = ::write(fd, text.data(), text.size());
            ::close(fd);
            if (written == static_cast<ssize_t>(text.size())) return;
        }
    }
    std::fprintf(stderr, "handset: %s", text.c_str());
}

struct InstallSink {
    InstallSink() { SetDebugLogSink(&WriteToDeviceLog); }
} g_installSink;

} // namespace

} // namespace handset::device
