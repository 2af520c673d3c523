// What the device needs of the registry when it makes a device.
#pragma once

#include <string>
#include <string_view>

#include "handset/types.h"

namespace handset::registry {

// Writes an empty hive into the device at root.
bool CreateEmptyHive(const std::string &root);
// Merges .reg text into the hive of the device at root (see ImportRegText).
LONG ImportIntoHive(const std::string &root, std::string_view text);

} // namespace handset::registry
