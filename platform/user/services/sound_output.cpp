#include "sound_output.h"

#include <cstdlib>

namespace handset::user {

// Audible output needs the desktop window's audio; headless runs are silent.
void StartSound(const WaveInfo &wave, DWORD volume, bool loop)
{
    (void)wave;
    (void)volume;
    (void)loop;
}

void StopSound() {}

} // namespace handset::user
