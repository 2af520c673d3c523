// DeviceIoControl: hands one request to the driver behind a device handle.
#include "handset/devio.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "platform/devio/stream_driver.h"

// Synchronous requests only: no overlapped structure.
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                     LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned, LPOVERLAPPED overlapped)
{
    // The shared pointer keeps the driver object alive until the request ends, even if another
    // thread closes the handle meanwhile.
    std::shared_ptr<handset::devio::StreamDriverHandle> driver;
    if (device != nullptr && device != INVALID_HANDLE_VALUE)
        driver = handset::kernel::GetHandleObjectAs<handset::devio::StreamDriverHandle>(device);
    if (!driver) {
        // Failures set the count to 0, so a caller that ignores the result doesn't use an old
        // value.
        if (bytesReturned != nullptr) *bytesReturned = 0;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (overlapped != nullptr) {
        if (bytesReturned != nullptr) *bytesReturned = 0;
        HANDSET_UNSUPPORTED("DeviceIoControl", "overlapped requests", ERROR_NOT_SUPPORTED, FALSE);
    }
    // The driver always gets a place for its count, since the caller may pass null. A count left
    // by a failed request is dropped and reported as 0.
    DWORD written = 0;
    BOOL ok = driver->IoControl(ioControlCode, inBuffer, inBufferSize, outBuffer, outBufferSize, &written);
    if (bytesReturned != nullptr) *bytesReturned = ok ? written : 0;
    return ok;
}
