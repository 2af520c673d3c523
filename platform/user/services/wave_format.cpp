/*
 * Checks a RIFF WAVE resource and works out its format, sample range and playing time. ParseWave
 * walks the chunks, gathers the result in a local WaveInfo and copies it to the caller only when
 * everything passed. The samples are not copied: the pointer leads into the given data, which must
 * outlive the WaveInfo.
 */
#include "wave_format.h"

#include <cstring>

namespace handset::user {

namespace {

// The top byte is widened first, so that its shift does not run into the sign of an int.
std::uint32_t Read32(const std::uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Read16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

} // namespace

bool ParseWave(const void *data, std::size_t size, WaveInfo *info)
{
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    WaveInfo w;
    bool haveFormat = false;
    std::size_t at = 12;
    // Chunks as they come; a stated size beyond the resource is cut to it.
    while (at + 8 <= size) {
        const std::uint8_t *chunk = bytes + at;
        std::size_t length = Read32(chunk + 4);
        // Cannot go below zero, as the loop condition leaves at least 8 bytes.
        std::size_t room = size - at - 8;
        if (length > room) length = room;
        const std::uint8_t *body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || Read16(body) != 1) return false;  // PCM only
            w.channels = Read16(body + 2);
            w.sampleRate = Read32(body + 4);
            w.bitsPerSample = Read16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            w.samples = body;
            w.sampleBytes = length;
        }
        // Chunks are padded to even length: a 5-byte body moves on by 14.
        at += 8 + length + (length & 1);
    }
    if (!haveFormat || !w.samples) return false;
    if ((w.channels != 1 && w.channels != 2) || (w.bitsPerSample != 8 && w.bitsPerSample != 16) ||
        w.sampleRate < 1000 || w.sampleRate > 192000)
        return false;
    std::uint64_t bytesPerSecond = std::uint64_t(w.sampleRate) * w.channels * (w.bitsPerSample / 8);
    // 22050 bytes of 16-bit mono at 22050 Hz make 500 ms.
    w.milliseconds = static_cast<std::uint32_t>(std::uint64_t(w.sampleBytes) * 1000 / bytesPerSecond);
    *info = w;
    return true;
}

} // namespace handset::user
