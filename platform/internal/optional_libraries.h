// Outside libraries that a handset has only when the device says so (the
// messaging size-limit library with the `mms-limit` setting).
#pragma once

#include <string>

namespace handset::shell {

// False for an optional library the device lacks now (read at each call);
// true for every other name. LoadLibraryW treats false as an unknown name.
bool LibraryOnDevice(const std::u16string &fileName);

} // namespace handset::shell
