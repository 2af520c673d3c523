// The device table: which stream-driver names exist and how each is opened.
// CreateFileW asks here first, before it resolves a path.
#include <cstring>

#include "devio_open.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "platform/devio/stream_driver.h"

namespace handset::camera {
std::shared_ptr<devio::StreamDriverHandle> OpenCameraDriver();
}

namespace handset::devio {
namespace {

constexpr DWORD kGenericRead = 0x80000000u;
constexpr DWORD kGenericWrite = 0x40000000u;
constexpr DWORD kOpenExisting = 3;

struct DeviceEntry {
    char prefix[4];  // three letters, upper case
    WCHAR index;     // the digit
    StreamDriverOpen open;
};

const DeviceEntry kDevices[] = {
    {"CAM", u'1', &camera::OpenCameraDriver},
};

bool IsAsciiLetter(WCHAR c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
WCHAR AsciiUpper(WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

bool IsDeviceName(LPCWSTR name)
{
    if (name == nullptr) return false;
    for (int i = 0; i < 3; ++i)
        if (!IsAsciiLetter(name[i])) return false;
    return name[3] >= u'0' && name[3] <= u'9' && name[4] == u':' && name[5] == 0;
}

} // namespace

// Honours the one form drivers are opened with: read (or read and write)
// access, no sharing, OPEN_EXISTING, no flags, no template.
bool OpenIfDeviceName(LPCWSTR name, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                      HANDLE templateFile, HANDLE *result)
{
    if (!IsDeviceName(name)) return false;
    *result = INVALID_HANDLE_VALUE;
    const DeviceEntry *entry = nullptr;
    for (const DeviceEntry &candidate : kDevices) {
        if (AsciiUpper(name[0]) == candidate.prefix[0] && AsciiUpper(name[1]) == candidate.prefix[1] &&
            AsciiUpper(name[2]) == candidate.prefix[2] && name[3] == candidate.index)
            entry = &candidate;
    }
    if (entry == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return true;
    }
    if ((access != kGenericRead && access != (kGenericRead | kGenericWrite)) || share != 0 ||
        disposition != kOpenExisting || flags != 0 || templateFile != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        ReportUnsupported("CreateFileW", "a device opens only for reading, unshared, OPEN_EXISTING, no flags");
        return true;
    }
    std::shared_ptr<StreamDriverHandle> handle = entry->open();
    if (!handle) return true;  // the driver set the last error
    *result = kernel::AddHandle(std::move(handle));
    return true;
}

} // namespace handset::devio
