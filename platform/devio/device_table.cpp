#include "devio_open.h"

namespace handset::devio {

// No drivers yet: nothing is a device name.
bool OpenIfDeviceName(LPCWSTR, DWORD, DWORD, DWORD, DWORD, HANDLE, HANDLE *) { return false; }

} // namespace handset::devio
