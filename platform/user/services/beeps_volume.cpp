// Beeps, the wave-out volume and the idle timer: recorded for tests.
#include "handset/handset.h"
#include "service_records.h"

BOOL MessageBeep(UINT type)
{
    handset::user::RecordBeep(type);
    return TRUE;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume)
{
    // The device check runs before the null check, so a non-zero device is answered with
    // MMSYSERR_BADDEVICEID even when the volume pointer is null too.
    if (device) HANDSET_UNSUPPORTED("waveOutGetVolume", "device 0 only", ERROR_INVALID_PARAMETER, MMSYSERR_BADDEVICEID);
    if (!volume) return MMSYSERR_INVALPARAM;
    *volume = handset::user::CurrentVolume();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume)
{
    if (device) HANDSET_UNSUPPORTED("waveOutSetVolume", "device 0 only", ERROR_INVALID_PARAMETER, MMSYSERR_BADDEVICEID);
    // Sets the current word and also adds it to the list of changes.
    handset::user::StoreVolume(volume);
    return MMSYSERR_NOERROR;
}

void SHIdleTimerReset() { handset::user::RecordIdleReset(); }
