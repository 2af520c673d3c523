// The typical Huffman tables of ITU-T T.81 Annex K.3, for Motion-JPEG frames
// that carry none: an APP0 segment "AVI1" and no DHT segment.
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace pixread {

// The stream's header has been read: TRUE when one of its saved APP0
// segments holds at least 14 bytes beginning "AVI1".
bool IsAvi1Frame(j_decompress_ptr cinfo);
// TRUE when the header defined no Huffman table in any slot.
bool HasNoHuffmanTables(j_decompress_ptr cinfo);
// DC slots 0 and 1 get Tables K.3 and K.4, AC slots 0 and 1 Tables K.5 and
// K.6. Allocates from libjpeg's pools (its error exit on failure).
void LoadStandardHuffmanTables(j_decompress_ptr cinfo);

// The bytes of an APP0 segment the decoder keeps to recognise "AVI1".
constexpr unsigned kAvi1Bytes = 14;

} // namespace pixread
