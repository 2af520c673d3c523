// The caller's STREAMCONFIG in the driver's 76-byte form.
#pragma once

#include "camlink/camlink.h"
#include "platform/camera/camera_protocol.h"

namespace camlink {

// Every field at its offset, padding 0, and 0 in the 32-bit callback slot:
// the callback stays in the process.
void PackStreamConfig(const STREAMCONFIG &config, CAMERASTREAMRECORD *record);

} // namespace camlink
