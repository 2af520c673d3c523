/*
 * Converts pixel data two pixels at a time. PackYuyvWindow cuts a window out of a YUYV picture and
 * reorders it, while ExpandLimitedRange works in place on a frame already in the camera's order,
 * so it must run after packing.
 */
#include "platform/camera/frame_packing.h"

#include <cstring>

namespace handset::camera {

void PackYuyvWindow(const BYTE *src, size_t srcStride, DWORD x, DWORD y, DWORD width, DWORD height, BYTE *dst)
{
    const DWORD pairs = width / 2;
    for (DWORD row = 0; row < height; ++row) {
        // Starts at the source pair that holds x: for x = 5 that is pixel 4, at byte 8 of the row.
        const BYTE *in = src + (static_cast<size_t>(y) + row) * srcStride + static_cast<size_t>(x & ~1u) * 2;
        BYTE *out = dst + static_cast<size_t>(row) * width * 2;
        if ((x & 1) == 0) {
            for (DWORD p = 0; p < pairs; ++p, in += 4, out += 4) {
                std::uint32_t word;
                std::memcpy(&word, in, 4);
                // Reversing the four bytes turns Y0 U Y1 V into V Y1 U Y0 on either endianness.
                word = __builtin_bswap32(word);
                std::memcpy(out, &word, 4);
            }
        } else {
            // Left pixel is the right one of source pair p, right pixel the
            // left one of pair p + 1.
            for (DWORD p = 0; p < pairs; ++p, in += 4, out += 4)
                PackPair(out, in[2], (in[1] + in[5] + 1) / 2, in[4], (in[3] + in[7] + 1) / 2);
        }
    }
}

} // namespace handset::camera

namespace handset::camera {

void ExpandLimitedRange(BYTE *frame, size_t bytes)
{
    static const auto tables = [] {
        struct {
            BYTE luma[256], chroma[256];
        } t;
        for (int i = 0; i < 256; ++i) {
            // Adding 109, half the divisor, rounds to nearest: 16 becomes 0 and 235 becomes 255.
            int y = ((i - 16) * 255 + 109) / 219;
            // The half is added away from zero on both sides. Chroma 240 comes to 256, so even a
            // legal value needs the clamp.
            int c = 128 + ((i - 128) * 255 + (i >= 128 ? 112 : -112)) / 224;
            t.luma[i] = static_cast<BYTE>(y < 0 ? 0 : y > 255 ? 255 : y);
            t.chroma[i] = static_cast<BYTE>(c < 0 ? 0 : c > 255 ? 255 : c);
        }
        return t;
    }();
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        frame[i] = tables.chroma[frame[i]];
        frame[i + 1] = tables.luma[frame[i + 1]];
        frame[i + 2] = tables.chroma[frame[i + 2]];
        frame[i + 3] = tables.luma[frame[i + 3]];
    }
}

} // namespace handset::camera
