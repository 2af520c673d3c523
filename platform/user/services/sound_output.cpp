// Sounds are heard only in the desktop window (the launcher sets
// HANDSET_AUDIBLE for its program): then the host's audio plays them through
// SDL2, loaded when the first sound plays, so headless programs and tests
// need no audio at all.
#include "sound_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "handset/diag.h"

namespace handset::user {

namespace {

// One instance serves the process, and its lock covers each field. The library pointer is set only
// once every function was found and audio started, so a non-null library means the function
// pointers can be called.
struct Audio {
    std::mutex lock;
    bool tried = false;
    void *library = nullptr;
    int (*init)(Uint32) = nullptr;
    SDL_AudioDeviceID (*open)(const char *, int, const SDL_AudioSpec *, SDL_AudioSpec *, int) = nullptr;
    void (*close)(SDL_AudioDeviceID) = nullptr;
    int (*queue)(SDL_AudioDeviceID, const void *, Uint32) = nullptr;
    void (*clear)(SDL_AudioDeviceID) = nullptr;
    void (*pause)(SDL_AudioDeviceID, int) = nullptr;
    SDL_AudioDeviceID device = 0;
};

Audio &TheAudio()
{
    // Not deleted, so the lock outlives static destruction at exit.
    static auto *audio = new Audio;
    return *audio;
}

template <class F>
bool Load(void *library, const char *name, F *out)
{
    *out = reinterpret_cast<F>(dlsym(library, name));
    return *out != nullptr;
}

// Lock held.
bool Ready(Audio &a)
{
    // Loading is tried once per process; a failure is remembered and later sounds return here
    // without another dlopen or log line.
    if (a.tried) return a.library != nullptr;
    a.tried = true;
    void *library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        handset::DebugLog("sound: no SDL2 audio here; sounds stay silent");
        return false;
    }
    if (!Load(library, "SDL_InitSubSystem", &a.init) || !Load(library, "SDL_OpenAudioDevice", &a.open) ||
        !Load(library, "SDL_CloseAudioDevice", &a.close) || !Load(library, "SDL_QueueAudio", &a.queue) ||
        !Load(library, "SDL_ClearQueuedAudio", &a.clear) || !Load(library, "SDL_PauseAudioDevice", &a.pause) ||
        a.init(SDL_INIT_AUDIO) != 0) {
        // Pointers loaded so far are stale after this, but the library field stays null, so Ready
        // keeps answering false and they are not called.
        dlclose(library);
        handset::DebugLog("sound: SDL2 audio did not start; sounds stay silent");
        return false;
    }
    a.library = library;
    return true;
}

} // namespace

void StartSound(const WaveInfo &wave, DWORD volume, bool loop)
{
    // Tested before anything else, so a silent program does not load SDL.
    if (!std::getenv("HANDSET_AUDIBLE")) return;
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    if (!Ready(a)) return;
    // One device is open at a time: a new sound cuts off the one still playing.
    if (a.device) a.close(a.device);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(wave.sampleRate);
    want.format = wave.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(wave.channels);
    want.samples = 1024;
    // With no changes allowed, SDL converts to the host's format itself, so the samples can be
    // queued as the resource has them.
    a.device = a.open(nullptr, 0, &want, nullptr, 0);
    if (!a.device) return;
    // The wave-out volume's left word scales the samples.
    double gain = (volume & 0xFFFF) / 65535.0;
    // Scaled in a copy, because wave.samples points into the resource.
    std::vector<BYTE> samples(wave.samples, wave.samples + wave.sampleBytes);
    if (wave.bitsPerSample == 8) {
        // Eight-bit samples are unsigned with silence at 128, so the distance from 128 is scaled:
        // at gain 0.5, 255 becomes 191.
        for (BYTE &s : samples) s = static_cast<BYTE>(128 + (s - 128) * gain);
    } else {
        // Low byte first; an odd last byte is left as it is.
        for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
            auto v = static_cast<std::int16_t>(samples[i] | (samples[i + 1] << 8));
            v = static_cast<std::int16_t>(v * gain);
            samples[i] = static_cast<BYTE>(v & 0xFF);
            samples[i + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
        }
    }
    // A looping sound is queued for a minute; PlaySoundW(NULL) stops it.
    int times = loop ? static_cast<int>(60000 / std::max<DWORD>(wave.milliseconds, 1)) + 1 : 1;
    // A loop of 2000 ms is queued 31 times.
    for (int i = 0; i < times; ++i) a.queue(a.device, samples.data(), static_cast<Uint32>(samples.size()));
    // SDL opens a device paused; playing starts here, once the data is queued.
    a.pause(a.device, 0);
}

void StopSound()
{
    Audio &a = TheAudio();
    std::lock_guard guard(a.lock);
    // Drops the queued sound but keeps the device open until the next StartSound.
    if (a.device) a.clear(a.device);
}

} // namespace handset::user
