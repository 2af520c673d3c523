// A second program on the same device (HANDSET_ROOT) for the registry tests.
//   registry_peer set KEY PREFIX COUNT   sets DWORD values PREFIX0.. under HKLM\KEY, one call each
//   registry_peer get KEY NAME           prints the DWORD
//   registry_peer churn KEY              rewrites a large value and a count forever, printing "done N"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "handset/handset.h"

namespace {

std::u16string Wide(const std::string &text) { return handset::text::ToUtf16(text); }

HKEY Key(const char *path)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        std::exit(1);
    return key;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) return 2;
    std::string command = argv[1];
    if (command == "set" && argc == 5) {
        HKEY key = Key(argv[2]);
        int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            DWORD value = static_cast<DWORD>(i);
            std::u16string name = Wide(argv[3] + std::to_string(i));
            if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE *>(&value), 4) != ERROR_SUCCESS)
                return 1;
        }
        return RegCloseKey(key) == ERROR_SUCCESS ? 0 : 1;
    }
    if (command == "get" && argc == 4) {
        HKEY key = Key(argv[2]);
        DWORD value = 0, size = 4, type = 0;
        std::u16string name = Wide(argv[3]);
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS)
            return 1;
        std::printf("%u\n", value);
        return 0;
    }
    if (command == "churn") {
        HKEY key = Key(argv[2]);
        // A large value makes every write of the hive take a while.
        std::vector<BYTE> bulk(256 * 1024);
        for (DWORD n = 1;; ++n) {
            bulk[0] = static_cast<BYTE>(n);
            if (RegSetValueExW(key, u"bulk", 0, REG_BINARY, bulk.data(), static_cast<DWORD>(bulk.size())) != ERROR_SUCCESS ||
                RegSetValueExW(key, u"count", 0, REG_DWORD, reinterpret_cast<BYTE *>(&n), 4) != ERROR_SUCCESS)
                return 1;
            std::printf("done %u\n", n);
            std::fflush(stdout);
        }
    }
    return 2;
}
