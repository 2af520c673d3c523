// Pictures as text for BITMAP and ICON statements. A BITMAP becomes the
// handset's 8-bit bitmap resource (BITMAPINFOHEADER, the palette, bottom-up
// rows padded to 4 bytes); an ICON becomes an .ico file of one 8-bit picture
// with its mask:
//     size WIDTH HEIGHT
//     palette
//     C RRGGBB        one character per colour (printable, not '#'), at most 256
//     C none          icons only: the transparent colour (its mask bit is set)
//     pixels
//     HEIGHT rows of exactly WIDTH of those characters, the top row first
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rc_error.h"

namespace rc {

// Whether the bytes are a pixel source (its first line names the size).
bool IsPixelSource(const std::vector<std::uint8_t> &bytes);

// Refusals name the statement's place, the file and its line.
std::vector<std::uint8_t> PixelSourceBitmap(const std::vector<std::uint8_t> &bytes, const SourcePosition &where,
                                            const std::string &fileName);
std::vector<std::uint8_t> PixelSourceIcon(const std::vector<std::uint8_t> &bytes, const SourcePosition &where,
                                          const std::string &fileName);

} // namespace rc
