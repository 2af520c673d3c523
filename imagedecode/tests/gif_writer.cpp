/*
 * Builds GIF files byte by byte in memory for the decoder tests, and strips extensions from
 * finished ones. BuildGif writes the header and global table, then for each frame the optional
 * extensions, the descriptor and the picture data. Unless a frame brings ready-made data, its
 * display-order indices go through InterlaceRows if needed, then EncodeLzw and SubBlocks.
 * EncodeLzw keeps the string table while LzwCodeWriter tracks the code width separately, so both
 * have to start over at the same clear code.
 */
#include "imagedecode/tests/gif_writer.h"

#include <map>
#include <utility>

namespace pixread_test {

LzwCodeWriter::LzwCodeWriter(int minCodeSize)
    : minCodeSize_(minCodeSize), clear_(1 << minCodeSize), next_(clear_ + 2), width_(minCodeSize + 1)
{
}

// The code must fit in the current width. next_ counts every code, the first after a clear
// included, so it runs one ahead of the decoder's next free entry: with a minimum size of 8 it
// goes from 258 to 513 after 255 codes, and the width grows from 9 to 10.
void LzwCodeWriter::Put(int code)
{
    bits_ |= static_cast<DWORD>(code) << count_;
    count_ += width_;
    while (count_ >= 8) {
        out_.push_back(static_cast<BYTE>(bits_ & 0xFF));
        bits_ >>= 8;
        count_ -= 8;
    }
    if (next_ < 4097)
        ++next_;
    if (next_ > (1 << width_) && width_ < 12)
        ++width_;
    // The clear code itself goes out at the old width. The reset comes last, or the counting above
    // would add one to the fresh value.
    if (code == clear_) {
        next_ = clear_ + 2;
        width_ = minCodeSize_ + 1;
    }
}

// The last byte is filled up with zero bits. The output is kept, so a second call returns the same
// bytes.
Bytes LzwCodeWriter::Finish()
{
    if (count_ > 0)
        out_.push_back(static_cast<BYTE>(bits_ & 0xFF));
    bits_ = 0;
    count_ = 0;
    return out_;
}

Bytes EncodeLzw(const std::vector<BYTE> &indices, const LzwOptions &options)
{
    LzwCodeWriter writer(options.minCodeSize);
    const int clear = writer.Clear();
    // Maps a known string's code and the next index to the code of the longer string, while w
    // holds the code matched so far. With a minimum size of 2, the indices 1 1 1 1 give the codes
    // 4 (clear), 1, 6, 1 and 5 (end).
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    int sinceClear = 0;
    auto restart = [&] {
        writer.Put(clear);
        table.clear();
        next = clear + 2;
        sinceClear = 0;
    };
    restart();
    if (indices.empty()) {
        if (options.endCode)
            writer.Put(writer.End());
        return writer.Finish();
    }
    int w = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const int c = indices[i];
        auto found = table.find({w, c});
        if (found != table.end()) {
            w = found->second;
            continue;
        }
        writer.Put(w);
        ++sinceClear;
        if (next < 4096)
            table[{w, c}] = next++;
        w = c;
        // w is a plain index by now, so it stays valid when the table is emptied.
        if ((next == 4096 && options.clearWhenFull) || (options.clearEvery && sinceClear >= options.clearEvery))
            restart();
    }
    writer.Put(w);
    if (options.endCode)
        writer.Put(writer.End());
    return writer.Finish();
}

// 600 bytes become blocks of 255, 255 and 90. blockSize must be 1 to 255, as the length is one
// byte and 0 would never advance.
Bytes SubBlocks(const Bytes &data, int blockSize, bool terminator)
{
    Bytes out;
    for (size_t at = 0; at < data.size(); at += static_cast<size_t>(blockSize)) {
        const size_t n = std::min(static_cast<size_t>(blockSize), data.size() - at);
        out.push_back(static_cast<BYTE>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
    }
    if (terminator)
        out.push_back(0);
    return out;
}

namespace {

void Le16(Bytes &out, int value)
{
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

void Table(Bytes &out, const std::vector<Rgb> &palette, int bits)
{
    for (int i = 0; i < (1 << bits); ++i) {
        Rgb entry = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : Rgb{0, 0, 0};
        out.push_back(entry.r);
        out.push_back(entry.g);
        out.push_back(entry.b);
    }
}

} // namespace

// For 10 rows the passes give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. indices must hold width
// x height bytes.
std::vector<BYTE> InterlaceRows(const std::vector<BYTE> &indices, int width, int height)
{
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    std::vector<BYTE> out;
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            out.insert(out.end(), indices.begin() + static_cast<long>(y) * width,
                       indices.begin() + static_cast<long>(y + 1) * width);
    return out;
}

Bytes BuildGif(const GifFile &file)
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    Le16(out, file.width);
    Le16(out, file.height);
    const bool global = !file.globalPalette.empty();
    // The low three bits hold the table size as bits - 1, so a global table of 256 entries gives
    // 0xF7.
    out.push_back(static_cast<BYTE>((global ? 0x80 : 0) | 0x70 | (global ? file.globalBits - 1 : 0)));
    out.push_back(static_cast<BYTE>(file.background));
    out.push_back(0);
    if (global)
        Table(out, file.globalPalette, file.globalBits);
    for (const GifFrame &frame : file.frames) {
        if (frame.control) {
            const GifControl &control = *frame.control;
            out.insert(out.end(), {0x21, 0xF9, 0x04});
            // Disposal 2 with user input and a transparent index gives 0x08 | 0x02 | 0x01 = 0x0B.
            out.push_back(static_cast<BYTE>((control.disposal << 2) | (control.userInput ? 2 : 0) |
                                            (control.transparent >= 0 ? 1 : 0)));
            Le16(out, control.delay);
            out.push_back(static_cast<BYTE>(control.transparent >= 0 ? control.transparent : 0));
            out.push_back(0);
        }
        if (frame.commentAfterControl)
            out.insert(out.end(), {0x21, 0xFE, 0x03, 'a', 'b', 'c', 0x00});
        out.push_back(0x2C);
        Le16(out, frame.left);
        Le16(out, frame.top);
        Le16(out, frame.width);
        Le16(out, frame.height);
        const bool local = !frame.localPalette.empty();
        out.push_back(static_cast<BYTE>((local ? 0x80 : 0) | (frame.interlaced ? 0x40 : 0) |
                                        (local ? frame.localBits - 1 : 0)));
        if (local)
            Table(out, frame.localPalette, frame.localBits);
        if (frame.data) {
            out.insert(out.end(), frame.data->begin(), frame.data->end());
            continue;
        }
        out.push_back(static_cast<BYTE>(frame.lzw.minCodeSize));
        const std::vector<BYTE> stored =
            frame.interlaced ? InterlaceRows(frame.indices, frame.width, frame.height) : frame.indices;
        Bytes blocks = SubBlocks(EncodeLzw(stored, frame.lzw));
        out.insert(out.end(), blocks.begin(), blocks.end());
    }
    if (file.trailer)
        out.push_back(0x3B);
    return out;
}

Bytes WithoutOtherExtensions(const Bytes &gif)
{
    size_t at = 13;
    if (gif.size() < at)
        return gif;
    // A table has 3 * 2^(n + 1) bytes, n being the low three bits: 7 gives 768.
    if (gif[10] & 0x80)
        at += 3u << ((gif[10] & 7) + 1);
    Bytes out(gif.begin(), gif.begin() + static_cast<long>(std::min(at, gif.size())));
    // Sub-blocks from at, to their terminator.
    auto blocksEnd = [&](size_t from) {
        while (from < gif.size() && gif[from] != 0)
            from += 1u + gif[from];
        return std::min(from + 1, gif.size());
    };
    while (at < gif.size()) {
        const BYTE introducer = gif[at];
        size_t end;
        bool keep = true;
        if (introducer == '!' && at + 1 < gif.size()) {
            keep = gif[at + 1] == 0xF9;
            end = blocksEnd(at + 2);
        } else if (introducer == ',' && at + 10 <= gif.size()) {
            size_t data = at + 10;
            if (gif[at + 9] & 0x80)
                data += 3u << ((gif[at + 9] & 7) + 1);
            end = blocksEnd(data + 1);
        } else {
            // The trailer, or anything that does not parse, is copied to the end as it is, which
            // also ends the loop.
            end = gif.size();
        }
        if (keep)
            out.insert(out.end(), gif.begin() + static_cast<long>(at), gif.begin() + static_cast<long>(end));
        at = end;
    }
    return out;
}

std::vector<Rgb> RampPalette(int n)
{
    std::vector<Rgb> palette;
    // The blue value wraps at 256: entry 100 is (100, 155, 44).
    for (int i = 0; i < n; ++i)
        palette.push_back(Rgb{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3)});
    return palette;
}

} // namespace pixread_test
