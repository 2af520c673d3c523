// Named mutexes are device-wide: whether another program of the device holds
// a name is answered by the layer that knows the device's programs. The kernel
// asks through these hooks, so it needs nothing of that layer to build.
#pragma once

#include <string_view>

namespace handset::kernel {

// hold: this program now holds an object of that name; true when another
// program held it already. release: this program's object of that name went.
using DeviceNameHold = bool (*)(std::u16string_view name);
using DeviceNameRelease = void (*)(std::u16string_view name);
void SetDeviceNameHooks(DeviceNameHold hold, DeviceNameRelease release);

} // namespace handset::kernel
