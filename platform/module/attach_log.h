// The record of DllMain calls that the test hook reads.
#pragma once

#include <string>

#include "handset/types.h"

namespace handset::module {

void RecordAttachHookCall(const std::u16string &handsetName, HINSTANCE instance, DWORD reason, bool linked,
                          BOOL result);

} // namespace handset::module
