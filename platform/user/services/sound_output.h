// Where sounds are heard: nowhere by default; through the host's audio when
// the program runs in the desktop window (HANDSET_AUDIBLE set by the launcher).
#pragma once

#include "handset/types.h"
#include "wave_format.h"

namespace handset::user {

void StartSound(const WaveInfo &wave, DWORD volume, bool loop);
void StopSound();

} // namespace handset::user
