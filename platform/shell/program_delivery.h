// Carrying a change event to the program that owns a registered window.
#pragma once

#include <cstdint>
#include <string>

namespace handset::shell {

// Hands the encoded event to the window's program, which posts it there;
// false when the window is gone.
bool DeliverToProgram(std::uint32_t window, const std::string &payload);

} // namespace handset::shell
