// Reading a "WAVE" resource: RIFF PCM, without trusting any size it states.
#pragma once

#include <cstddef>
#include <cstdint>

namespace handset::user {

struct WaveInfo {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    const std::uint8_t *samples = nullptr;  // inside the resource
    std::size_t sampleBytes = 0;            // what the resource really holds
    std::uint32_t milliseconds = 0;
};

// False for anything but RIFF WAVE PCM with 8 or 16 bits and 1 or 2 channels.
bool ParseWave(const void *data, std::size_t size, WaveInfo *info);

} // namespace handset::user
