// PlaySoundW of "WAVE" resources: recorded for tests (id, flags, the volume
// then, the length); a synchronous sound takes its length on the device
// clock. Sounds are silent unless the program runs in the desktop window.
#include "handset/handset.h"
#include "service_records.h"
#include "sound_output.h"
#include "wave_format.h"

namespace {

constexpr DWORD kHonoured = SND_ASYNC | SND_NODEFAULT | SND_LOOP | SND_NOWAIT | SND_RESOURCE;

} // namespace

BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags)
{
    using namespace handset::user;
    DWORD volume = CurrentVolume();
    if (!sound) {
        StopSound();
        RecordSound({0, flags, volume, 0});
        return TRUE;
    }
    if ((flags & SND_RESOURCE) != SND_RESOURCE || !IS_INTRESOURCE(sound) || (flags & ~kHonoured))
        HANDSET_UNSUPPORTED("PlaySoundW", "a WAVE resource by id with SND_RESOURCE and the honoured flags",
                            ERROR_INVALID_PARAMETER, FALSE);
    if ((flags & SND_LOOP) && !(flags & SND_ASYNC))
        HANDSET_UNSUPPORTED("PlaySoundW", "SND_LOOP without SND_ASYNC", ERROR_INVALID_PARAMETER, FALSE);
    WORD id = static_cast<WORD>(reinterpret_cast<UINT_PTR>(sound));
    WaveInfo wave;
    bool ok = false;
    if (HRSRC resource = FindResourceW(module, sound, u"WAVE")) {
        HGLOBAL loaded = LoadResource(module, resource);
        const void *data = loaded ? LockResource(loaded) : nullptr;
        ok = data && ParseWave(data, SizeofResource(module, resource), &wave);
    }
    RecordSound({id, flags, volume, ok ? wave.milliseconds : 0});
    if (!ok) {
        // No default sound stands in for a missing or broken one.
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    StartSound(wave, volume, (flags & SND_LOOP) != 0);
    if (!(flags & SND_ASYNC)) Sleep(wave.milliseconds);
    return TRUE;
}
