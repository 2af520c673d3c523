// A small GIF writer for the tests: an LZW code writer that can leave out
// clear codes, stop early or write any codes at all, and a file builder for
// frames, palettes, extensions and cuts.
#pragma once

#include <optional>
#include <vector>

#include "handset/types.h"

namespace pixread_test {

using Bytes = std::vector<BYTE>;

struct Rgb {
    BYTE r, g, b;
};

// Codes at the widths a decoder reads them (the width grows once the next
// code passes 2^width, up to 12 bits; a clear code starts over).
class LzwCodeWriter {
public:
    explicit LzwCodeWriter(int minCodeSize);
    void Put(int code);
    int Clear() const { return clear_; }
    int End() const { return clear_ + 1; }
    // The codes packed least significant bit first.
    Bytes Finish();

private:
    int minCodeSize_;
    int clear_;
    int next_;
    int width_;
    DWORD bits_ = 0;
    int count_ = 0;
    Bytes out_;
};

struct LzwOptions {
    int minCodeSize = 8;
    bool clearWhenFull = true;   // false: a full table stays in use
    int clearEvery = 0;          // a clear code after this many codes (0: never)
    bool endCode = true;
};

// The LZW codes of indices (a standard encoder), packed.
Bytes EncodeLzw(const std::vector<BYTE> &indices, const LzwOptions &options);

// Packed data as sub-blocks of at most blockSize bytes, ended by a size-0 block.
Bytes SubBlocks(const Bytes &data, int blockSize = 255, bool terminator = true);

struct GifControl {
    int disposal = 0;
    bool userInput = false;
    int delay = 0;
    int transparent = -1;
};

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<Rgb> localPalette;       // empty: none; padded to 2^localBits
    int localBits = 0;                   // 1 to 8
    std::optional<GifControl> control;
    bool commentAfterControl = false;
    std::vector<BYTE> indices;           // width x height, in display order
    LzwOptions lzw;
    std::optional<Bytes> data;           // written as is after the tables (code size
                                         // byte and sub-blocks) instead of the indices
};

struct GifFile {
    int width = 0, height = 0;
    std::vector<Rgb> globalPalette;      // empty: none; padded to 2^globalBits
    int globalBits = 0;                  // 1 to 8
    int background = 0;
    std::vector<GifFrame> frames;
    bool trailer = true;
};

Bytes BuildGif(const GifFile &file);

// Display-order rows in the order an interlaced frame stores them.
std::vector<BYTE> InterlaceRows(const std::vector<BYTE> &indices, int width, int height);

// The file without its application, comment and plain-text extensions (the
// control extensions and the pictures stay as they are).
Bytes WithoutOtherExtensions(const Bytes &gif);

// A palette of n entries, entry i = (i, 255 - i, i * 3).
std::vector<Rgb> RampPalette(int n);

} // namespace pixread_test
