/*
 * Gives each test a device of its own and direct access to the registry and files on it. A global
 * environment sets up the module object before the first test; after that DeviceTest creates a
 * temporary device in SetUp and drops it in TearDown. The registry and file helpers act on the
 * device current at the time through plain system calls, and report failure as false. A test seeds
 * the registry first, then calls LoadedApp, then reads back what the program wrote.
 */
#include "camera/app/tests/app_test_support.h"

#include "camera/app/camdeck_ids.h"
#include "foundation/module_object.h"
#include "handset/test/device.h"

namespace camdeck_test {

const char16_t kUserKey[] = u"Software\\Yx Forge\\Yx Shutter for Smartphone(Smartphone)\\2.55";

namespace {

// The test program starts as Camdeck does: the module object first, with the
// program's caption.
class ModuleEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        ModuleInit(instance, instance, IDS_APP_CAPTION);
    }
};

// Runs during static initialization, before main starts the tests. GoogleTest owns the environment
// and deletes it; the pointer exists just to make the call happen.
[[maybe_unused]] testing::Environment *const g_environment =
    testing::AddGlobalTestEnvironment(new ModuleEnvironment);

HKEY OpenKey(HKEY root, const std::u16string &key)
{
    HKEY opened = nullptr;
    // A missing key and one that cannot be opened both give nullptr. The caller closes the key.
    return RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS ? opened : nullptr;
}

} // namespace

std::string RegText(const std::vector<std::string> &lines)
{
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (const std::string &line : lines) text += line + "\n";
    return text;
}

void DeviceTest::SetUp() { device_ = std::make_unique<handset::test::TemporaryDevice>(); }

void DeviceTest::TearDown() { device_.reset(); }

void DeviceTest::FreshDevice()
{
    // The old device goes before the new one is made. Assigning alone would build the second while
    // the first still existed.
    device_.reset();
    device_ = std::make_unique<handset::test::TemporaryDevice>();
}

void DeviceTest::Seed(const std::vector<std::string> &lines)
{
    ASSERT_EQ(handset::registry::ImportRegText(RegText(lines)), ERROR_SUCCESS);
}

std::string DeviceTest::HostPath(const std::u16string &handsetPath) const
{
    handset::device::ResolvedPath resolved;
    handset::device::ResolvePath(handsetPath.c_str(), &resolved);
    return resolved.host;
}

bool ReadDword(HKEY root, const std::u16string &key, const std::u16string &value, DWORD *out)
{
    HKEY opened = OpenKey(root, key);
    if (!opened) return false;
    DWORD type = 0, size = sizeof *out;
    LONG result = RegQueryValueExW(opened, value.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(out), &size);
    RegCloseKey(opened);
    // The type and size are checked as well, so a value of another kind that happens to fit in
    // four bytes is refused.
    return result == ERROR_SUCCESS && type == REG_DWORD && size == 4;
}

bool ReadString(HKEY root, const std::u16string &key, const std::u16string &value, std::u16string *out)
{
    HKEY opened = OpenKey(root, key);
    if (!opened) return false;
    WCHAR buffer[1024] = {};
    // Two bytes are held back, so the last character of the zeroed buffer stays 0 and the text
    // ends even if it was stored without a terminator. A value over 2046 bytes fails.
    DWORD type = 0, size = sizeof buffer - 2;
    LONG result = RegQueryValueExW(opened, value.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || type != REG_SZ) return false;
    *out = buffer;
    return true;
}

bool ReadBinary(HKEY root, const std::u16string &key, const std::u16string &value, std::vector<BYTE> *out)
{
    HKEY opened = OpenKey(root, key);
    if (!opened) return false;
    BYTE buffer[1024];
    DWORD type = 0, size = sizeof buffer;
    LONG result = RegQueryValueExW(opened, value.c_str(), nullptr, &type, buffer, &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || type != REG_BINARY) return false;
    // The query has replaced the buffer size with the number of bytes read. Values over 1024 bytes
    // fail before this point.
    out->assign(buffer, buffer + size);
    return true;
}

bool WriteBinary(HKEY root, const std::u16string &key, const std::u16string &value, const void *data, DWORD size)
{
    HKEY created = nullptr;
    // Opens the key if it exists and creates it otherwise, so no seeding is needed first.
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LONG result = RegSetValueExW(created, value.c_str(), 0, REG_BINARY, static_cast<const BYTE *>(data), size);
    RegCloseKey(created);
    return result == ERROR_SUCCESS;
}

bool ValueExists(HKEY root, const std::u16string &key, const std::u16string &value)
{
    HKEY opened = OpenKey(root, key);
    if (!opened) return false;
    // Without a type or a buffer the query tells only whether the value is there, whatever its
    // kind.
    LONG result = RegQueryValueExW(opened, value.c_str(), nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(opened);
    return result == ERROR_SUCCESS;
}

bool Exists(const std::u16string &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::u16string &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so a missing path must
    // be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeFile(const std::u16string &path)
{
    // CREATE_ALWAYS empties a file that is already there. The folder has to exist.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool MakeFolder(const std::u16string &path) { return CreateDirectoryW(path.c_str(), nullptr) != FALSE; }

std::unique_ptr<CCameraApp> LoadedApp()
{
    auto app = std::make_unique<CCameraApp>();
    // The user key is formed before the settings are loaded.
    app->FormatUserRootKey();
    app->LoadSettings();
    return app;
}

} // namespace camdeck_test
