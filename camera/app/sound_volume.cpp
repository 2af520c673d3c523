#include "camera/app/camera_app.h"
#include "camera/app/registry_names.h"
#include "foundation/registry_values.h"

// The level of the program's sounds: 3 x the system's InitVol, held to the
// four bits it is replicated into (0x11111111 x level), so a large InitVol
// cannot carry across nibbles.
BOOL CCameraApp::GetSoundVolume()
{
    DWORD waveVolume = 0;
    BOOL haveWave = waveOutGetVolume(nullptr, &waveVolume) == MMSYSERR_NOERROR;
    DWORD initVolume = 0;
    if (!RegReadDword(SYSTEM_INIT_VOLUME, &initVolume, HKEY_CURRENT_USER)) initVolume = 0;
    soundVolume = initVolume >= 5 ? 15 : 3 * initVolume;
    return haveWave && waveVolume != 0 && initVolume != 0;
}
