/*
 * Writes a number into the top-left corner of a frame and reads it back. BurnCounter blanks the
 * box, then draws the bit strip and the decimal digits; DecodeCounter reads only the strip and the
 * dark rows under it, so the digits never affect the result. Both rely on the same layout
 * constants, which must change together with the loops that use them.
 */
#include "platform/camera/frame_counter.h"

#include <cstdlib>
#include <initializer_list>

namespace handset::camera {
namespace {

constexpr BYTE kOn = 255;
constexpr BYTE kOff = 0;
constexpr DWORD kStripRows = 4;    // rows 0-3: bit i in pair i, both pixels
constexpr DWORD kDigitTop = 6;     // rows 4-5 stay dark
constexpr DWORD kDigitScale = 2;   // 3 x 5 glyphs drawn 6 x 10
constexpr DWORD kDigitPitch = 8;
constexpr DWORD kDigits = 8;       // the low eight decimal digits

// 3 x 5 glyphs, one row per entry, bit 2 the left column.
constexpr BYTE kGlyphs[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

void SetPixel(BYTE *frame, DWORD width, DWORD x, DWORD y, BYTE luma)
{
    // Two pixels share four bytes: x = 5 in row 0 uses the pair at byte 8 and puts its luma in
    // byte 9. Neutral chroma keeps the box grey.
    BYTE *pair = frame + (static_cast<size_t>(y) * width + (x & ~1u)) * 2;
    pair[0] = 128;                    // V
    pair[2] = 128;                    // U
    pair[(x & 1) ? 1 : 3] = luma;     // Y1 is byte 1, Y0 byte 3
}

} // namespace

void BurnCounter(BYTE *frame, DWORD width, DWORD height, DWORD counter)
{
    if (width < kCounterWidth || height < kCounterHeight) return;
    // Blanking comes first because the digits set only their lit pixels, and DecodeCounter needs
    // the rows between strip and digits dark.
    for (DWORD y = 0; y < kCounterHeight; ++y)
        for (DWORD x = 0; x < kCounterWidth; ++x) SetPixel(frame, width, x, y, kOff);
    for (DWORD y = 0; y < kStripRows; ++y)
        for (DWORD bit = 0; bit < 32; ++bit) {
            // Bit 0 is leftmost: a counter of 5 lights pixels 0, 1, 4 and 5.
            BYTE luma = ((counter >> bit) & 1) ? kOn : kOff;
            SetPixel(frame, width, bit * 2, y, luma);
            SetPixel(frame, width, bit * 2 + 1, y, luma);
        }
    DWORD value = counter;
    BYTE digits[kDigits];
    DWORD count = 0;
    // The loop runs at least once, so 0 still shows a digit. Digits come out lowest first and are
    // drawn in reverse.
    do {
        digits[count++] = static_cast<BYTE>(value % 10);
        value /= 10;
    } while (value != 0 && count < kDigits);
    for (DWORD i = 0; i < count; ++i) {
        const BYTE *glyph = kGlyphs[digits[count - 1 - i]];
        // The eighth digit starts at column 57 and ends at 62, inside the box.
        DWORD left = 1 + i * kDigitPitch;
        for (DWORD gy = 0; gy < 5; ++gy)
            for (DWORD gx = 0; gx < 3; ++gx) {
                if (!((glyph[gy] >> (2 - gx)) & 1)) continue;
                for (DWORD sy = 0; sy < kDigitScale; ++sy)
                    for (DWORD sx = 0; sx < kDigitScale; ++sx)
                        SetPixel(frame, width, left + gx * kDigitScale + sx, kDigitTop + gy * kDigitScale + sy, kOn);
            }
    }
}

bool DecodeCounter(const BYTE *frame, DWORD width, DWORD height, DWORD *counter)
{
    if (frame == nullptr || width < kCounterWidth || height < kCounterHeight) return false;
    // Collected locally, so *counter stays untouched when a check fails.
    DWORD value = 0;
    for (DWORD bit = 0; bit < 32; ++bit) {
        int on = 0;
        for (DWORD y = 0; y < kStripRows; ++y) {
            const BYTE *pair = frame + (static_cast<size_t>(y) * width + bit * 2) * 2;
            for (int luma : {pair[1], pair[3]}) {
                if (luma >= 192) ++on;
                else if (luma > 64) return false;  // not a strip
            }
        }
        // All eight samples of a bit, four rows of two pixels, must agree.
        if (on != 0 && on != static_cast<int>(kStripRows) * 2) return false;
        if (on != 0) value |= 1u << bit;
    }
    // The dark rows between strip and digits tell a strip from a bright picture.
    for (DWORD y = kStripRows; y < kDigitTop; ++y)
        for (DWORD x = 0; x < kCounterWidth; ++x)
            if (frame[(static_cast<size_t>(y) * width + (x & ~1u)) * 2 + ((x & 1) ? 1 : 3)] > 64) return false;
    *counter = value;
    return true;
}

} // namespace handset::camera
