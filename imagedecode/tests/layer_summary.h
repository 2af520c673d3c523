// One decoded layer in a few numbers, so that two modules' decodes of one
// file can be compared: its size, bytes per pixel, transparent value, and
// hashes of its own pixels (padding left out), mask and palette.
#pragma once

#include <cstddef>

#include "handset/types.h"
#include "imagedecode/img_data.h"

struct LAYERSUMMARY {
    int width;
    int height;
    int bytesPerPixel;
    int transparent;
    DWORD pixels;
    DWORD mask;
    DWORD palette;
    friend bool operator==(const LAYERSUMMARY &, const LAYERSUMMARY &) = default;
};

namespace pixread_test {

inline DWORD Fnv(DWORD hash, const BYTE *bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

inline LAYERSUMMARY Summarise(const CImgData &image)
{
    LAYERSUMMARY summary{image.m_size.cx, image.m_size.cy, image.m_bytesPerPixel, image.m_transparent,
                         2166136261u, 2166136261u, 2166136261u};
    for (int y = 0; y < image.m_size.cy; ++y) {
        if (image.m_bits)
            summary.pixels = Fnv(summary.pixels, image.m_bits + static_cast<std::ptrdiff_t>(y) * image.RowBytes(),
                                 static_cast<std::size_t>(image.m_size.cx) * image.m_bytesPerPixel);
        if (image.m_maskBits)
            summary.mask = Fnv(summary.mask, image.m_maskBits + static_cast<std::ptrdiff_t>(y) * image.MaskRowBytes(),
                               static_cast<std::size_t>(image.m_size.cx));
    }
    if (image.m_palette)
        summary.palette = Fnv(summary.palette, reinterpret_cast<const BYTE *>(image.m_palette->entries),
                              sizeof(PALETTEENTRY) * image.m_palette->count);
    return summary;
}

} // namespace pixread_test
