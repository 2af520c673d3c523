// Stream drivers: device names such as "CAM1:" open through CreateFileW and
// are driven with DeviceIoControl; CloseHandle releases them.
#pragma once

#include "handset/types.h"

struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED *;

#define METHOD_BUFFERED 0u
#define METHOD_IN_DIRECT 1u
#define METHOD_OUT_DIRECT 2u
#define METHOD_NEITHER 3u

#define FILE_ANY_ACCESS 0u
#define FILE_READ_ACCESS 1u
#define FILE_WRITE_ACCESS 2u

// Control codes: device type in bits 16-31, access in 14-15, function in
// 2-13, transfer method in 0-1.
#define CTL_CODE(deviceType, function, method, access) \
    ((static_cast<DWORD>(deviceType) << 16) | (static_cast<DWORD>(access) << 14) | \
     (static_cast<DWORD>(function) << 2) | static_cast<DWORD>(method))

// One request to the driver behind a device handle. Honours synchronous calls
// only: overlapped is NULL (else ERROR_NOT_SUPPORTED); bytesReturned may be
// NULL, else it gets the bytes written into out. A handle that is not a
// device fails with ERROR_INVALID_HANDLE.
HANDSET_API BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                                 LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                                 LPOVERLAPPED overlapped);
