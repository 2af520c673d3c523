// Nearest-neighbour scaling as the decoders do it: output index i takes
// source index first + i * span / count (truncating), stepped without a
// multiplication per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "handset/types.h"

namespace pixread {

class NearestStep {
public:
    // span source items onto count output items (both above 0).
    NearestStep(int first, int span, int count) noexcept
        : m_value(first), m_quotient(span / count), m_remainder(span % count), m_count(count), m_carry(0)
    {
    }
    // first + i * span / count for the i-th call of Next so far.
    int Value() const noexcept { return m_value; }
    void Next() noexcept
    {
        m_value += m_quotient;
        m_carry += m_remainder;
        if (m_carry >= m_count) {
            m_carry -= m_count;
            ++m_value;
        }
    }

private:
    int m_value;
    int m_quotient;
    int m_remainder;
    int m_count;
    std::int64_t m_carry;
};

// One output row of 1-byte pixels: out[x] = line[sx + x * sw / width].
inline void MapRow1(const BYTE *line, int sx, int sw, BYTE *out, int width) noexcept
{
    if (sw == width) {
        std::memcpy(out, line + sx, static_cast<std::size_t>(width));
        return;
    }
    NearestStep column(sx, sw, width);
    for (int x = 0; x < width; ++x, column.Next())
        out[x] = line[column.Value()];
}

// One output row of pixels of n bytes, taken as they are.
inline void MapRowN(const BYTE *line, int n, int sx, int sw, BYTE *out, int width) noexcept
{
    if (sw == width) {
        std::memcpy(out, line + static_cast<std::ptrdiff_t>(sx) * n, static_cast<std::size_t>(width) * n);
        return;
    }
    if (n == 1) {
        MapRow1(line, sx, sw, out, width);
        return;
    }
    NearestStep column(sx, sw, width);
    for (int x = 0; x < width; ++x, column.Next())
        std::memcpy(out + static_cast<std::ptrdiff_t>(x) * n, line + static_cast<std::ptrdiff_t>(column.Value()) * n,
                    static_cast<std::size_t>(n));
}

// One output row of blue, green, red from pixels of `stride` components
// whose first three are red, green, blue (components past the stride are
// never read: a pixel of fewer components repeats its last).
inline void CopyRowBgr(const BYTE *line, int stride, BYTE *out, int width) noexcept
{
    if (stride == 3) {
        // The common case, in a loop the compiler can widen.
        for (int x = 0; x < width; ++x) {
            out[3 * x] = line[3 * x + 2];
            out[3 * x + 1] = line[3 * x + 1];
            out[3 * x + 2] = line[3 * x];
        }
        return;
    }
    const int green = stride > 1 ? 1 : 0;
    const int blue = stride > 2 ? 2 : green;
    for (int x = 0; x < width; ++x) {
        const BYTE *pixel = line + static_cast<std::ptrdiff_t>(x) * stride;
        out[3 * x] = pixel[blue];
        out[3 * x + 1] = pixel[green];
        out[3 * x + 2] = pixel[0];
    }
}

inline void MapRowBgr(const BYTE *line, int stride, int sx, int sw, BYTE *out, int width) noexcept
{
    if (sw == width) {
        CopyRowBgr(line + static_cast<std::ptrdiff_t>(sx) * stride, stride, out, width);
        return;
    }
    const int green = stride > 1 ? 1 : 0;
    const int blue = stride > 2 ? 2 : green;
    NearestStep column(sx, sw, width);
    for (int x = 0; x < width; ++x, column.Next()) {
        const BYTE *pixel = line + static_cast<std::ptrdiff_t>(column.Value()) * stride;
        out[3 * x] = pixel[blue];
        out[3 * x + 1] = pixel[green];
        out[3 * x + 2] = pixel[0];
    }
}

} // namespace pixread
