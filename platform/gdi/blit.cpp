// BitBlt, StretchBlt and TransparentImage: one transfer that clips the
// destination to its DC's clip and the source rectangle to the source
// bitmap, samples by nearest neighbour when the sizes differ, and converts
// colours between the formats.
#include <algorithm>
#include <cstring>
#include <vector>

#include "device_context.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/gdi.h"
#include "handset/kernel.h"

using namespace handset::gdi;

namespace {

bool SameTable(const Canvas &a, const Canvas &b)
{
    if (a.table.count != b.table.count) return false;
    return std::equal(a.table.colours.begin(), a.table.colours.begin() + a.table.count, b.table.colours.begin());
}

// The key as the source stores it: a 16-bit source compares the key truncated
// to its format, so a key that survived the trip into the source matches.
COLORREF KeyInSource(const Surface &source, COLORREF key)
{
    key &= 0xFFFFFF;
    switch (source.format) {
    case PixelFormat::Rgb565: return From565(To565(key));
    case PixelFormat::Rgb555: return From555(To555(key));
    default: return key;
    }
}

// Copies what the source rectangle covers of its surface, so that a blit
// within one surface reads the pixels as they were before it.
struct Snapshot {
    std::vector<BYTE> bytes;
};

void TakeSnapshot(Canvas &src, RECT area, Snapshot &snapshot)
{
    area = IntersectRects(area, RECT{0, 0, src.surface.width, src.surface.height});
    int bpp = BytesPerPixel(src.surface.format);
    int width = area.right - area.left, height = area.bottom - area.top;
    std::size_t rowBytes = static_cast<std::size_t>(width) * bpp;
    snapshot.bytes.resize(rowBytes * static_cast<std::size_t>(height) + 1);
    for (int y = 0; y < height; ++y) {
        std::memcpy(snapshot.bytes.data() + rowBytes * y, src.surface.Row(area.top + y) + area.left * bpp, rowBytes);
    }
    src.surface.top = snapshot.bytes.data();
    src.surface.width = width;
    src.surface.height = height;
    src.surface.pitch = static_cast<std::ptrdiff_t>(rowBytes);
    src.offset.x -= area.left;
    src.offset.y -= area.top;
}

// The 565 values of an 8-bit source's colours.
struct Lut565 {
    std::uint16_t values[256];
};

// n source pixels from (sx, sy) as destination pixels at out; the common
// pairs go straight, the rest through COLORREF.
void ConvertRow(const Canvas &src, int sx, int sy, int n, const Canvas &dst, BYTE *out, bool sameFormat,
                const Lut565 *lut, std::vector<COLORREF> &scratch)
{
    const Surface &S = src.surface;
    const Surface &D = dst.surface;
    const BYTE *in = S.Row(sy) + static_cast<std::ptrdiff_t>(sx) * BytesPerPixel(S.format);
    if (sameFormat) {
        std::memcpy(out, in, static_cast<std::size_t>(n) * BytesPerPixel(D.format));
        return;
    }
    if (D.format == PixelFormat::Rgb565 && S.format == PixelFormat::Bgr888) {
        for (int i = 0; i < n; ++i, in += 3) {
            auto v = static_cast<std::uint16_t>(((in[2] >> 3) << 11) | ((in[1] >> 2) << 5) | (in[0] >> 3));
            std::memcpy(out + 2 * i, &v, 2);
        }
        return;
    }
    if (D.format == PixelFormat::Rgb565 && lut) {
        for (int i = 0; i < n; ++i) std::memcpy(out + 2 * i, &lut->values[in[i]], 2);
        return;
    }
    scratch.resize(static_cast<std::size_t>(n));
    ReadRow(S, src.pixels, sx, sy, n, scratch.data());
    Surface row{out, n, 1, 0, D.format};
    WriteRow(row, dst.pixels, 0, 0, n, scratch.data(), nullptr);
}

// (x, y, w, h) in the destination's logical coordinates from (sx, sy, sw, sh)
// in the source's; all sizes positive.
void Transfer(Canvas &dst, int x, int y, int w, int h, Canvas &src, int sx, int sy, int sw, int sh,
              const COLORREF *key)
{
    // Positions in 64 bits: callers' coordinates may lie anywhere.
    const long long X = 0ll + x + dst.offset.x, Y = 0ll + y + dst.offset.y;
    long long SX = 0ll + sx + src.offset.x, SY = 0ll + sy + src.offset.y;
    Snapshot snapshot;
    if (src.surface.top == dst.surface.top) {
        TakeSnapshot(src, RECT{Canvas::Clamp(SX), Canvas::Clamp(SY), Canvas::Clamp(SX + sw), Canvas::Clamp(SY + sh)},
                     snapshot);
        SX = 0ll + sx + src.offset.x;
        SY = 0ll + sy + src.offset.y;
    }
    const Surface &S = src.surface;
    const Surface &D = dst.surface;
    const bool identity = sw == w && sh == h;
    const bool sameFormat = S.format == D.format && (S.format != PixelFormat::Indexed8 || SameTable(src, dst));
    const COLORREF keyValue = key ? KeyInSource(S, *key) : 0;
    const int bpp = BytesPerPixel(D.format);
    Lut565 lut;
    const Lut565 *lutUsed = nullptr;
    if (S.format == PixelFormat::Indexed8 && D.format == PixelFormat::Rgb565 && !key) {
        for (unsigned i = 0; i < 256; ++i) lut.values[i] = To565(src.pixels.table ? src.pixels.table->At(i) : MakeColour(i, i, i));
        lutUsed = &lut;
    }

    std::vector<COLORREF> colours, scratch;
    std::vector<std::uint8_t> skip;
    std::vector<int> columns;
    std::vector<BYTE> converted;
    for (const RECT &c : dst.clip.Rects()) {
        RECT r = IntersectRects(c, RECT{Canvas::Clamp(X), Canvas::Clamp(Y), Canvas::Clamp(X + w), Canvas::Clamp(Y + h)});
        if (RectEmpty(r)) continue;
        if (identity) {
            // Destination columns whose source column lies in the source bitmap.
            long long left = std::max<long long>(r.left, X - SX), right = std::min<long long>(r.right, X - SX + S.width);
            if (left >= right) continue;
            int n = static_cast<int>(right - left);
            int sourceX = static_cast<int>(SX + (left - X));
            colours.resize(static_cast<std::size_t>(n));
            skip.resize(static_cast<std::size_t>(n));
            for (int row = r.top; row < r.bottom; ++row) {
                long long sampled = SY + (row - Y);
                if (sampled < 0 || sampled >= S.height) continue;
                int sourceY = static_cast<int>(sampled);
                if (!key) {
                    ConvertRow(src, sourceX, sourceY, n, dst, D.Row(row) + static_cast<std::ptrdiff_t>(left) * bpp,
                               sameFormat, lutUsed, scratch);
                    continue;
                }
                ReadRow(S, src.pixels, sourceX, sourceY, n, colours.data());
                for (int i = 0; i < n; ++i) skip[i] = colours[i] == keyValue;
                WriteRow(D, dst.pixels, left, row, n, colours.data(), skip.data());
            }
            continue;
        }
        // Nearest neighbour: destination column j samples source column SX + j * sw / w.
        int n = r.right - r.left;
        columns.resize(static_cast<std::size_t>(n));
        int first = -1, last = -1;   // destination span whose samples lie in the source
        int minColumn = 0;
        for (int i = 0; i < n; ++i) {
            long long j = r.left + i - X;
            long long column = SX + j * sw / w;
            bool inside = column >= 0 && column < S.width;
            columns[static_cast<std::size_t>(i)] = inside ? static_cast<int>(column) : -1;
            if (inside) {
                if (first < 0) {
                    first = i;
                    minColumn = static_cast<int>(column);
                }
                last = i;
            }
        }
        if (first < 0) continue;
        int span = last - first + 1;
        int sourceSpan = columns[static_cast<std::size_t>(last)] - minColumn + 1;
        for (int i = first; i <= last; ++i) columns[static_cast<std::size_t>(i)] -= minColumn;
        std::vector<COLORREF> sourceRow(static_cast<std::size_t>(sourceSpan));
        converted.resize(static_cast<std::size_t>(sourceSpan) * bpp);
        colours.resize(static_cast<std::size_t>(span));
        skip.resize(static_cast<std::size_t>(span));
        int loadedRow = -1;
        for (int row = r.top; row < r.bottom; ++row) {
            long long j = row - Y;
            long long sampled = SY + j * sh / h;
            if (sampled < 0 || sampled >= S.height) continue;
            int sourceY = static_cast<int>(sampled);
            if (!key) {
                // Each source row is converted once, then sampled.
                if (sourceY != loadedRow) {
                    ConvertRow(src, minColumn, sourceY, sourceSpan, dst, converted.data(), sameFormat, lutUsed, scratch);
                    loadedRow = sourceY;
                }
                BYTE *out = D.Row(row) + static_cast<std::ptrdiff_t>(r.left + first) * bpp;
                const int *sample = columns.data() + first;
                if (bpp == 2) {
                    for (int i = 0; i < span; ++i) std::memcpy(out + 2 * i, converted.data() + 2 * sample[i], 2);
                } else {
                    for (int i = 0; i < span; ++i) {
                        std::memcpy(out + static_cast<std::ptrdiff_t>(i) * bpp,
                                    converted.data() + static_cast<std::ptrdiff_t>(sample[i]) * bpp,
                                    static_cast<std::size_t>(bpp));
                    }
                }
                continue;
            }
            if (sourceY != loadedRow) {
                ReadRow(S, src.pixels, minColumn, sourceY, sourceSpan, sourceRow.data());
                loadedRow = sourceY;
            }
            for (int i = 0; i < span; ++i) {
                COLORREF value = sourceRow[static_cast<std::size_t>(columns[static_cast<std::size_t>(first + i)])];
                colours[static_cast<std::size_t>(i)] = value;
                skip[static_cast<std::size_t>(i)] = value == keyValue;
            }
            WriteRow(D, dst.pixels, r.left + first, row, span, colours.data(), skip.data());
        }
    }
}

// Opens both sides and transfers; TRUE also when nothing is there to draw.
BOOL Run(HDC destination, int x, int y, int w, int h, Canvas &source, bool sourceOpen, int sx, int sy, int sw,
         int sh, const COLORREF *key)
{
    std::shared_ptr<Dc> dst = FindDc(destination);
    if (!dst) return FALSE;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || !sourceOpen) return TRUE;
    Canvas canvas;
    if (!canvas.Open(*dst)) return TRUE;
    Transfer(canvas, x, y, w, h, source, sx, sy, sw, sh, key);
    return TRUE;
}

} // namespace

// SRCCOPY from a DC.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    if (rop != SRCCOPY) HANDSET_UNSUPPORTED("BitBlt", "raster operation other than SRCCOPY", ERROR_INVALID_PARAMETER, FALSE);
    if (!FindDc(destination)) return FALSE;
    std::shared_ptr<Dc> src = FindDc(source);
    if (!src) return FALSE;
    Canvas canvas;
    bool open = canvas.OpenSource(*src);
    return Run(destination, x, y, width, height, canvas, open, sourceX, sourceY, width, height, nullptr);
}

// SRCCOPY from a DC, nearest neighbour, no mirroring (positive sizes).
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop)
{
    if (rop != SRCCOPY) HANDSET_UNSUPPORTED("StretchBlt", "raster operation other than SRCCOPY", ERROR_INVALID_PARAMETER, FALSE);
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0)
        HANDSET_UNSUPPORTED("StretchBlt", "mirroring (negative size)", ERROR_INVALID_PARAMETER, FALSE);
    if (!FindDc(destination)) return FALSE;
    std::shared_ptr<Dc> src = FindDc(source);
    if (!src) return FALSE;
    Canvas canvas;
    bool open = canvas.OpenSource(*src);
    return Run(destination, x, y, width, height, canvas, open, sourceX, sourceY, sourceWidth, sourceHeight, nullptr);
}

// The source is a DC or a bitmap; stretches as StretchBlt; key-coloured source pixels are skipped.
BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HANDLE source, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight, COLORREF transparent)
{
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0)
        HANDSET_UNSUPPORTED("TransparentImage", "mirroring (negative size)", ERROR_INVALID_PARAMETER, FALSE);
    if (!FindDc(destination)) return FALSE;
    Canvas canvas;
    bool open = false;
    if (std::shared_ptr<Dc> src = FindAs<Dc>(source)) {
        open = canvas.OpenSource(*src);
    } else if (std::shared_ptr<Bitmap> bitmap = FindBitmap(source)) {
        open = canvas.OpenBitmap(*bitmap);
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return Run(destination, x, y, width, height, canvas, open, sourceX, sourceY, sourceWidth, sourceHeight,
               &transparent);
}
