// Pixel formats and colour conversion. Colours travel as COLORREF values
// (0x00BBGGRR). 888 goes to 565 and 555 by truncation; 565 and 555 widen to
// 888 by bit replication, so white stays white and every 16-bit value has one
// 24-bit image.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "gdi_surface.h"
#include "handset/types.h"

namespace handset::gdi {

constexpr COLORREF MakeColour(unsigned r, unsigned g, unsigned b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr unsigned RedOf(COLORREF c) { return c & 0xFF; }
constexpr unsigned GreenOf(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr unsigned BlueOf(COLORREF c) { return (c >> 16) & 0xFF; }

constexpr std::uint16_t To565(COLORREF c)
{
    return static_cast<std::uint16_t>(((RedOf(c) >> 3) << 11) | ((GreenOf(c) >> 2) << 5) | (BlueOf(c) >> 3));
}
constexpr COLORREF From565(std::uint16_t v)
{
    unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return MakeColour((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}
constexpr std::uint16_t To555(COLORREF c)
{
    return static_cast<std::uint16_t>(((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) | (BlueOf(c) >> 3));
}
constexpr COLORREF From555(std::uint16_t v)
{
    unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
    return MakeColour((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
}

int BytesPerPixel(PixelFormat format);

// The colours an 8-bit surface's indices stand for.
struct ColourTable {
    std::array<COLORREF, 256> colours{};
    int count = 0;   // entries that exist; indices at or past it read as entry 0

    COLORREF At(unsigned index) const { return colours[index < static_cast<unsigned>(count) ? index : 0]; }
};

// The nearest entry of a colour table, for drawing into 8-bit surfaces.
class IndexMatcher {
public:
    explicit IndexMatcher(const ColourTable *table) : table_(table) {}
    BYTE Match(COLORREF colour);

private:
    const ColourTable *table_;
    std::unordered_map<COLORREF, BYTE> cache_;
};

// What a surface needs beside its pixels: the colour table of an 8-bit one.
struct PixelContext {
    const ColourTable *table = nullptr;
    IndexMatcher *matcher = nullptr;
};

// A colour as the surface stores it (an index for 8-bit surfaces).
std::uint32_t Pack(const Surface &surface, const PixelContext &context, COLORREF colour);
COLORREF ReadPixel(const Surface &surface, const PixelContext &context, int x, int y);

// count colours from (x, y); the caller keeps it inside the surface.
void ReadRow(const Surface &surface, const PixelContext &context, int x, int y, int count, COLORREF *out);
// skip (optional): non-zero entries leave the pixel.
void WriteRow(const Surface &surface, const PixelContext &context, int x, int y, int count,
              const COLORREF *colours, const std::uint8_t *skip);
void FillSpan(const Surface &surface, int x, int y, int count, std::uint32_t packed);
// Coverage 255 writes the colour; less mixes it with what is there.
void BlendPixel(const Surface &surface, const PixelContext &context, int x, int y, COLORREF colour,
                unsigned coverage);

} // namespace handset::gdi
