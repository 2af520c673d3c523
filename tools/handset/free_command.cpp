// handset free: the volumes' free space, or a volume's set free space.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "handset/handset.h"
#include "tools/handset/command.h"

namespace handset_tool {

namespace {

// The name is both the label printed and the end of the setting's key: "main" reads "free.main",
// the same key that Free writes.
void Show(const char *name, const WCHAR *path)
{
    ULARGE_INTEGER available{}, total{};
    // A failed query is shown as an absent volume and is not an error of the command.
    if (!GetDiskFreeSpaceExW(path, &available, &total, nullptr)) {
        std::printf("%-5s absent\n", name);
        return;
    }
    std::string set = handset::device::ReadSetting(std::string("free.") + name);
    std::printf("%-5s %s bytes free of %s%s\n", name, std::to_string(available.QuadPart).c_str(),
                std::to_string(total.QuadPart).c_str(), set.empty() ? " (the host's figures)" : " (set)");
}

int Free(const Arguments &arguments)
{
    if (!HaveDevice()) return 1;
    if (arguments.empty()) {
        Show("main", u"\\");
        Show("card", u"\\Storage Card");
        return 0;
    }
    if (arguments.size() != 2 || (arguments[0] != "main" && arguments[0] != "card")) return Usage("free");
    // The word "host" is stored as an empty value, which Show reports as the host's figures.
    std::string value = arguments[1] == "host" ? std::string() : arguments[1];
    if (!value.empty()) {
        // Digits only, within 64 bits: the device would not take anything else.
        if (value.find_first_not_of("0123456789") != std::string::npos) return Usage("free");
        // strtoull reports overflow only through errno and does not clear it on success, so an old
        // ERANGE would refuse a good number. 18446744073709551615 passes; one more is refused with
        // the usage.
        errno = 0;
        std::strtoull(value.c_str(), nullptr, 10);
        if (errno == ERANGE) return Usage("free");
    }
    if (!handset::device::WriteSetting("free." + arguments[0], value)) {
        std::fprintf(stderr, "handset free: cannot set the free space (error %u)\n", GetLastError());
        return 1;
    }
    return 0;
}

Registration g_free({"free", "[main|card BYTES|host]", "show free space, or set a volume's (host: the host's)", &Free});

} // namespace

} // namespace handset_tool
