/*
 * Turns a family, weight and height request into a cached Strike, and characters into glyph
 * bitmaps held by that strike. FindStrike builds the file path, takes the engine lock, and on a
 * cache miss opens the face, derives the pixel metrics and gives the strike an FT_Size of its own.
 * Strikes of one file share the FT_Face, so Load makes its own size active before it renders.
 * Glyphs and Advance take the same lock and then call Load, which takes none itself. Nothing is
 * evicted from the caches, and that is what keeps returned glyph pointers usable.
 */
#include "font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "handset/diag.h"
#include "handset/errors.h"

namespace handset::gdi {
namespace {

// One lock for FreeType and every cache: faces are not thread-safe.
std::mutex &EngineMutex()
{
    static auto *mutex = new std::mutex;   // never destroyed: drawing may run during exit
    return *mutex;
}

// Shared state behind EngineMutex. The library starts on the first OpenFace that needs it, and
// failed opens leave nothing in the maps, so a later request tries again.
struct Engine {
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;   // by file path; kept for the process
    std::map<std::tuple<std::string, int, bool>, std::shared_ptr<Strike>> strikes;
};

Engine &TheEngine()
{
    static auto *engine = new Engine;
    return *engine;
}

// Call with the engine lock held. The returned face belongs to the engine's map and must not be
// freed by the caller; *error is written only on failure.
FT_Face OpenFace(Engine &engine, const std::string &path, DWORD *error)
{
    auto it = engine.faces.find(path);
    if (it != engine.faces.end()) return it->second;
    if (!engine.library && FT_Init_FreeType(&engine.library) != 0) {
        engine.library = nullptr;
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    FT_Face face = nullptr;
    FT_Error result = FT_New_Face(engine.library, path.c_str(), 0, &face);
    // The result is tested first, so the macro never sees a null face. A bitmap-only font opens
    // without error but is refused too, because FindStrike needs the outline metrics and
    // units_per_EM; it is logged with error 0.
    if (result != 0 || !FT_IS_SCALABLE(face)) {
        if (face) FT_Done_Face(face);
        handset::DebugLog("gdi: cannot read font file %s (FreeType error %d)", path.c_str(), result);
        *error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    engine.faces.emplace(path, face);
    return face;
}

constexpr int kMaxPixels = 1000;

} // namespace

std::string FontFolder()
{
    if (const char *folder = std::getenv("HANDSET_FONT_DIR"); folder && *folder) return folder;
    return "/usr/share/fonts/truetype/dejavu";
}

std::string FontFileName(FaceFamily family, bool bold)
{
    std::string name = family == FaceFamily::SansCondensed ? "DejaVuSansCondensed" : "DejaVuSans";
    return name + (bold ? "-Bold.ttf" : ".ttf");
}

std::shared_ptr<Strike> FindStrike(FaceFamily family, bool bold, int heightRequest, bool monochrome, DWORD *error)
{
    std::string path = FontFolder() + "/" + FontFileName(family, bold);
    std::lock_guard lock(EngineMutex());
    Engine &engine = TheEngine();
    // The key holds the request, not the resulting em size, so a cell height and a character
    // height that come to the same pixels still get separate strikes. The path is part of it, so a
    // changed font folder leads to other entries.
    auto key = std::make_tuple(path, heightRequest, monochrome);
    if (auto it = engine.strikes.find(key); it != engine.strikes.end()) return it->second;

    FT_Face face = OpenFace(engine, path, error);
    if (!face) return nullptr;
    // FreeType gives the descender as a negative number below the baseline; it is negated so that
    // both parts add up to the cell height.
    double ascender = face->ascender, descender = -static_cast<double>(face->descender);
    double units = face->units_per_EM;
    auto strike = std::make_shared<Strike>();
    // With ascender 1900, descender 500 and 2000 units per em, a request of -20 gives 20 pixels
    // per em, ascent 19 and descent 5. A request of 24 gives 24 * 2000 / 2400 = 20 pixels per em
    // and the same ascent and descent.
    if (heightRequest <= 0) {
        // A character height: the em square in pixels.
        strike->pixelsPerEm = -heightRequest;
        strike->ascent = static_cast<int>(std::lround(ascender * strike->pixelsPerEm / units));
        strike->descent = static_cast<int>(std::lround(descender * strike->pixelsPerEm / units));
    } else {
        // A cell height: ascent plus descent make it exactly.
        strike->pixelsPerEm = static_cast<int>(std::lround(heightRequest * units / (ascender + descender)));
        strike->ascent = static_cast<int>(std::lround(heightRequest * ascender / (ascender + descender)));
        // Taken as the remainder rather than rounded separately, so that Height() equals the
        // requested cell height.
        strike->descent = heightRequest - strike->ascent;
    }
    if (strike->pixelsPerEm < 1) strike->pixelsPerEm = 1;
    if (strike->pixelsPerEm > kMaxPixels) {
        *error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    strike->monochrome = monochrome;
    FT_Size size = nullptr;
    // The order matters: FT_Set_Pixel_Sizes changes the face's active size, so the new size must
    // be activated first or another strike's size would be altered.
    if (FT_New_Size(face, &size) != 0 || FT_Activate_Size(size) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(strike->pixelsPerEm)) != 0) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    strike->face_ = face;
    strike->size_ = size;
    // Metrics are in 1/64 pixel. Adding 63 rounds up, so 577 (just over 9 pixels) becomes 10.
    strike->maxAdvance = static_cast<int>((face->size->metrics.max_advance + 63) >> 6);
    // Load and not Advance: the lock is already held and std::mutex cannot be taken twice by one
    // thread. Load also needs face_, size_ and monochrome, so they are set before this.
    strike->averageWidth = strike->Load(U'x').advance;
    engine.strikes.emplace(key, strike);
    return strike;
}

const Glyph &Strike::Load(char32_t c)
{
    // References into an unordered_map survive rehashing, so glyphs handed out earlier stay put
    // while new ones are added.
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    Glyph glyph;
    // Control characters take no room and leave no ink.
    if (c >= 0x20) {
        auto face = static_cast<FT_Face>(face_);
        // Another strike of the same file may have been used since, leaving its size active on the
        // shared face.
        FT_Activate_Size(static_cast<FT_Size>(size_));
        FT_UInt index = FT_Get_Char_Index(face, c);
        FT_Int32 flags = FT_LOAD_DEFAULT | (monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        // If loading or rendering fails, the glyph keeps its zero advance and empty coverage, and
        // is cached like that.
        if (FT_Load_Glyph(face, index, flags) == 0 &&
            FT_Render_Glyph(face->glyph, monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
            FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap &bitmap = slot->bitmap;
            // Rounds 1/64 pixels to the nearest whole one: 600 gives 9, 608 gives 10.
            glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.rows = static_cast<int>(bitmap.rows);
            glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
            for (int y = 0; y < glyph.rows; ++y) {
                // Rows are stepped by pitch, which can differ from the width because of padding;
                // the coverage copy is packed without gaps.
                const unsigned char *row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
                for (int x = 0; x < glyph.width; ++x) {
                    unsigned value;
                    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                        // Eight pixels to a byte, leftmost in the top bit: x = 10 reads byte 1
                        // with mask 0x20.
                        value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    } else {
                        value = row[x];
                    }
                    glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] = static_cast<std::uint8_t>(value);
                }
            }
        }
    }
    return glyphs_.emplace(c, std::move(glyph)).first->second;
}

void Strike::Glyphs(const std::u32string &text, std::vector<const Glyph *> &out)
{
    out.clear();
    out.reserve(text.size());
    std::lock_guard lock(EngineMutex());
    for (char32_t c : text) out.push_back(&Load(c));
}

int Strike::Advance(char32_t c)
{
    std::lock_guard lock(EngineMutex());
    return Load(c).advance;
}

} // namespace handset::gdi
