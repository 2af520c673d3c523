// What the device services were asked, for the test-control interface.
#pragma once

#include <vector>

#include "handset/test/control.h"

namespace handset::user {

void RecordSound(const handset::test::SoundRecord &sound);
void RecordBeep(UINT type);
void RecordProcessStart(const handset::test::ProcessStart &start);
void RecordIdleReset();
void ClearRecords();

// The wave-out volume word (device 0).
DWORD CurrentVolume();
void StoreVolume(DWORD volume);

} // namespace handset::user
