// The outside libraries a handset may lack: present only while a device
// setting supplies what they report.
#include "optional_libraries.h"

#include "handset/device.h"
#include "platform/device/device_internal.h"

namespace handset::shell {

bool LibraryOnDevice(const std::u16string &fileName)
{
    if (handset::device::SameName(fileName, u"getMMSVideoSizeLimit.dll"))
        return !handset::device::ReadSetting("mms-limit").empty();
    return true;
}

} // namespace handset::shell
