/*
 * Converts between COLORREF values and the four pixel layouts of a Surface, for single pixels,
 * rows and solid spans. ReadRow and WriteRow hold the layout knowledge; ReadPixel and BlendPixel
 * go through them with a count of one. For solid fills, Pack computes the stored value once and
 * FillSpan repeats it. Indexed surfaces also depend on the PixelContext: its table for reading and
 * its matcher for writing. Coordinates are used as given, so spans must already lie inside the
 * surface.
 */
#include "pixels.h"

#include <cstring>
#include <limits>

namespace handset::gdi {

int BytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Indexed8: return 1;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return 2;
    case PixelFormat::Bgr888: return 3;
    }
    return 1;
}

// Finds the nearest entry by squared distance in red, green and blue. Ties go to the lowest index
// because the comparison is strict, and an empty or absent table gives 0. Answers are cached per
// colour, and a cached one is returned without looking at the table again.
BYTE IndexMatcher::Match(COLORREF colour)
{
    auto it = cache_.find(colour);
    if (it != cache_.end()) return it->second;
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    int count = table_ ? table_->count : 0;
    for (int i = 0; i < count; ++i) {
        COLORREF entry = table_->colours[i];
        long dr = static_cast<long>(RedOf(entry)) - RedOf(colour);
        long dg = static_cast<long>(GreenOf(entry)) - GreenOf(colour);
        long db = static_cast<long>(BlueOf(entry)) - BlueOf(colour);
        // At most 3 * 255 * 255 = 195075, which fits a 32-bit long.
        long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0) break;
        }
    }
    cache_.emplace(colour, static_cast<BYTE>(best));
    return static_cast<BYTE>(best);
}

// The result has meaning only for this surface's format: a palette index, a 16-bit pixel, or the
// COLORREF itself for Bgr888. An indexed surface without a matcher gets index 0.
std::uint32_t Pack(const Surface &surface, const PixelContext &context, COLORREF colour)
{
    colour &= 0xFFFFFF;
    switch (surface.format) {
    case PixelFormat::Indexed8: return context.matcher ? context.matcher->Match(colour) : 0;
    case PixelFormat::Rgb555: return To555(colour);
    case PixelFormat::Rgb565: return To565(colour);
    case PixelFormat::Bgr888: return colour;
    }
    return 0;
}

// Copied through memcpy so that the pointer needs no 16-bit alignment and no aliasing rule is
// broken.
static std::uint16_t Load16(const BYTE *p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

static void Store16(BYTE *p, std::uint16_t v) { std::memcpy(p, &v, 2); }

COLORREF ReadPixel(const Surface &surface, const PixelContext &context, int x, int y)
{
    COLORREF colour = 0;
    ReadRow(surface, context, x, y, 1, &colour);
    return colour;
}

void ReadRow(const Surface &surface, const PixelContext &context, int x, int y, int count, COLORREF *out)
{
    const BYTE *row = surface.Row(y);
    switch (surface.format) {
    case PixelFormat::Indexed8: {
        const BYTE *p = row + x;
        if (context.table) {
            for (int i = 0; i < count; ++i) out[i] = context.table->At(p[i]);
        } else {
            // Without a table the index serves as a grey level: 128 reads as (128, 128, 128).
            for (int i = 0; i < count; ++i) out[i] = MakeColour(p[i], p[i], p[i]);
        }
        break;
    }
    case PixelFormat::Rgb555: {
        const BYTE *p = row + static_cast<std::ptrdiff_t>(x) * 2;
        for (int i = 0; i < count; ++i) out[i] = From555(Load16(p + 2 * i));
        break;
    }
    case PixelFormat::Rgb565: {
        const BYTE *p = row + static_cast<std::ptrdiff_t>(x) * 2;
        for (int i = 0; i < count; ++i) out[i] = From565(Load16(p + 2 * i));
        break;
    }
    case PixelFormat::Bgr888: {
        const BYTE *p = row + static_cast<std::ptrdiff_t>(x) * 3;
        // Bytes lie in memory as blue, green, red, so the order is turned round for MakeColour.
        for (int i = 0; i < count; ++i, p += 3) out[i] = MakeColour(p[2], p[1], p[0]);
        break;
    }
    }
}

// A nonzero skip[i] leaves that destination pixel as it is; a null skip writes the whole run.
// Skipped pixels still advance the position, so colours, skip and destination stay in step.
void WriteRow(const Surface &surface, const PixelContext &context, int x, int y, int count,
              const COLORREF *colours, const std::uint8_t *skip)
{
    BYTE *row = surface.Row(y);
    switch (surface.format) {
    case PixelFormat::Indexed8: {
        BYTE *p = row + x;
        for (int i = 0; i < count; ++i) {
            // Each written pixel goes through the matcher, whose cache makes repeated colours
            // cheap.
            if (!skip || !skip[i]) p[i] = static_cast<BYTE>(Pack(surface, context, colours[i]));
        }
        break;
    }
    case PixelFormat::Rgb555: {
        BYTE *p = row + static_cast<std::ptrdiff_t>(x) * 2;
        for (int i = 0; i < count; ++i) {
            if (!skip || !skip[i]) Store16(p + 2 * i, To555(colours[i]));
        }
        break;
    }
    case PixelFormat::Rgb565: {
        BYTE *p = row + static_cast<std::ptrdiff_t>(x) * 2;
        for (int i = 0; i < count; ++i) {
            if (!skip || !skip[i]) Store16(p + 2 * i, To565(colours[i]));
        }
        break;
    }
    case PixelFormat::Bgr888: {
        BYTE *p = row + static_cast<std::ptrdiff_t>(x) * 3;
        for (int i = 0; i < count; ++i, p += 3) {
            if (skip && skip[i]) continue;
            p[0] = static_cast<BYTE>(BlueOf(colours[i]));
            p[1] = static_cast<BYTE>(GreenOf(colours[i]));
            p[2] = static_cast<BYTE>(RedOf(colours[i]));
        }
        break;
    }
    }
}

// The packed value must come from Pack for a surface of the same format, since it is stored
// without conversion and no PixelContext is at hand.
void FillSpan(const Surface &surface, int x, int y, int count, std::uint32_t packed)
{
    BYTE *row = surface.Row(y);
    switch (surface.format) {
    case PixelFormat::Indexed8: std::memset(row + x, static_cast<int>(packed & 0xFF), count); break;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: {
        BYTE *p = row + static_cast<std::ptrdiff_t>(x) * 2;
        auto v = static_cast<std::uint16_t>(packed);
        for (int i = 0; i < count; ++i) Store16(p + 2 * i, v);
        break;
    }
    case PixelFormat::Bgr888: {
        BYTE *p = row + static_cast<std::ptrdiff_t>(x) * 3;
        for (int i = 0; i < count; ++i, p += 3) {
            // For Bgr888 the packed value is still a COLORREF, so it is split into its three bytes
            // here.
            p[0] = static_cast<BYTE>(BlueOf(packed));
            p[1] = static_cast<BYTE>(GreenOf(packed));
            p[2] = static_cast<BYTE>(RedOf(packed));
        }
        break;
    }
    }
}

// Mixes a colour over the existing pixel by coverage, 0 to 255. Zero returns without touching the
// surface, and 255 writes the colour without reading what lies under it.
void BlendPixel(const Surface &surface, const PixelContext &context, int x, int y, COLORREF colour,
                unsigned coverage)
{
    if (coverage == 0) return;
    COLORREF result = colour;
    if (coverage < 255) {
        COLORREF under = ReadPixel(surface, context, x, y);
        auto mix = [coverage](unsigned fore, unsigned back) {
            // Adding 127 rounds to nearest. Coverage 64 of 200 over 100 gives (12800 + 19100 +
            // 127) / 255 = 125. The weights add up to 255, so the result stays within a byte.
            return (fore * coverage + back * (255 - coverage) + 127) / 255;
        };
        result = MakeColour(mix(RedOf(colour), RedOf(under)), mix(GreenOf(colour), GreenOf(under)),
                            mix(BlueOf(colour), BlueOf(under)));
    }
    // On an indexed surface the mixed colour is matched to the nearest palette entry, so the
    // stored result may differ from the mix.
    WriteRow(surface, context, x, y, 1, &result, nullptr);
}

} // namespace handset::gdi
