// The device branch of CreateFileW: stream-driver names such as "CAM1:" open a
// driver from the device table, before any path is resolved.
#pragma once

#include "handset/types.h"

namespace handset::devio {

// For a device name (three letters, a digit, a colon, any letter case):
// opens it, sets *result (INVALID_HANDLE_VALUE with last error on failure)
// and returns true. For anything else returns false and touches nothing.
bool OpenIfDeviceName(LPCWSTR name, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                      HANDLE templateFile, HANDLE *result);

} // namespace handset::devio
