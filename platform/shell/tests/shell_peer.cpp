// A second program on the same device (HANDSET_ROOT) whose file calls and
// card changes the notification tests watch from the first one.
//   shell_peer write PATH TEXT
//   shell_peer delete PATH
//   shell_peer card in|out
#include <cstring>
#include <string>

#include "handset/handset.h"
#include "handset/test/device.h"

int main(int argc, char **argv)
{
    if (argc < 3) return 2;
    std::string command = argv[1];
    std::u16string path = handset::text::ToUtf16(argv[2]);
    if (command == "write" && argc == 4) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 1;
        DWORD written = 0;
        BOOL ok = WriteFile(file, argv[3], static_cast<DWORD>(std::strlen(argv[3])), &written, nullptr);
        return CloseHandle(file) && ok ? 0 : 1;
    }
    if (command == "delete") return DeleteFileW(path.c_str()) ? 0 : 1;
    if (command == "card") return handset::test::SetCard(std::string(argv[2]) == "in") ? 0 : 1;
    return 2;
}
