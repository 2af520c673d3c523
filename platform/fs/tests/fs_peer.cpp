// A second program on the same device (HANDSET_ROOT), for the tests that
// need one: it answers on standard output and by its exit status.
//   fs_peer attributes PATH        prints the attributes in hex
//   fs_peer set-attributes PATH HEX
//   fs_peer times PATH             prints the creation and last-write times
//   fs_peer card in|out
//   fs_peer write PATH TEXT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "handset/handset.h"

namespace {

std::u16string Wide(const char *text) { return handset::text::ToUtf16(text); }

ULONGLONG Value(const FILETIME &time) { return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return 2;
    std::string command = argv[1];
    std::u16string path = Wide(argv[2]);
    if (command == "attributes") {
        DWORD attributes = GetFileAttributesW(path.c_str());
        std::printf("%x\n", attributes);
        return attributes == INVALID_FILE_ATTRIBUTES ? 1 : 0;
    }
    if (command == "set-attributes" && argc == 4)
        return SetFileAttributesW(path.c_str(), static_cast<DWORD>(std::strtoul(argv[3], nullptr, 16))) ? 0 : 1;
    if (command == "times") {
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileW(path.c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return 1;
        FindClose(search);
        std::printf("%s %s\n", std::to_string(Value(data.ftCreationTime)).c_str(), std::to_string(Value(data.ftLastWriteTime)).c_str());
        return 0;
    }
    if (command == "card") return handset::device::WriteSetting("card", argv[2]) ? 0 : 1;
    if (command == "write" && argc == 4) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        DWORD done = 0;
        std::string text = argv[3];
        BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
        return CloseHandle(file) && ok ? 0 : 1;
    }
    return 2;
}
