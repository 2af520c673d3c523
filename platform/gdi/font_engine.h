// Font files, faces and rendered glyphs through FreeType. A strike is one
// face at one pixel size and one rendering (monochrome or grey); strikes and
// their glyphs are cached for the life of the process, so making a font per
// paint costs a map look-up.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "handset/types.h"

namespace handset::gdi {

enum class FaceFamily : std::uint8_t { Sans, SansCondensed };

struct Glyph {
    int advance = 0;   // pixels to the next pen position
    int left = 0;      // ink's left edge from the pen position
    int top = 0;       // ink's top row above the baseline
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;   // width x rows, 0..255 (0 or 255 when monochrome)
};

class Strike {
public:
    int ascent = 0;
    int descent = 0;
    int pixelsPerEm = 0;
    int maxAdvance = 0;
    int averageWidth = 0;
    bool monochrome = true;

    int Height() const { return ascent + descent; }

    // The glyphs of a run of characters; pointers stay valid for the process.
    void Glyphs(const std::u32string &text, std::vector<const Glyph *> &out);
    int Advance(char32_t c);

private:
    friend std::shared_ptr<Strike> FindStrike(FaceFamily, bool, int, bool, DWORD *);
    const Glyph &Load(char32_t c);   // with the engine lock held

    void *face_ = nullptr;   // FT_Face, shared by the strikes of one file
    void *size_ = nullptr;   // FT_Size of this strike
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// The folder the fonts are read from: $HANDSET_FONT_DIR when set, else the
// fonts packages' standard folder.
std::string FontFolder();

// The file a family and weight map to ("DejaVuSansCondensed-Bold.ttf"...).
std::string FontFileName(FaceFamily family, bool bold);

// heightRequest as lfHeight: negative a character height, positive a cell
// height (ascent + descent). Null with *error set when the font file cannot
// be read.
std::shared_ptr<Strike> FindStrike(FaceFamily family, bool bold, int heightRequest, bool monochrome, DWORD *error);

} // namespace handset::gdi
