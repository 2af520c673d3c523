// The EXIF thumbnail search: on camera-style JPEG files made by ImageMagick
// and exiftool (the offset and length exiftool reports, and previews that
// decode the thumbnail), and on hand-made segments for every way it gives up.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "handset/test/device.h"
#include "imagedecode/exif_reader.h"
#include "imagedecode/tests/test_support.h"

namespace {

using pixread_test::Bytes;
using pixread_test::Caught;
using pixread_test::Describe;
using pixread_test::ReadFile;
using pixread_test::Shell;
using pixread_test::TempFolder;
using pixread_test::WriteFile;

class BytesInput : public pixread::ExifInput {
public:
    // Binding a temporary here would leave the reference dangling; Search passes a vector that its
    // caller keeps alive for the whole call.
    explicit BytesInput(const Bytes &bytes) : bytes_(bytes) {}
    int ReadAt(std::int64_t offset, void *buffer, int count) override
    {
        // A negative position, or one at or past the end, reads as end of data. An empty file
        // therefore answers 0 to the very first read.
        if (offset < 0 || offset >= static_cast<std::int64_t>(bytes_.size()))
            return 0;
        // The subtraction stays in 64 bits and the result is at most count, so narrowing to int
        // loses nothing. With 22 bytes, offset 20 and count 8, n is 2.
        const int n = static_cast<int>(std::min<std::int64_t>(count, static_cast<std::int64_t>(bytes_.size()) - offset));
        std::memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(n));
        return n;
    }

private:
    const Bytes &bytes_;
};

// One outcome of the search, compared as a whole so that a wrong offset or length fails a row even
// when the BOOL is right.
struct Found {
    BOOL found;
    int offset;
    int length;
    friend bool operator==(const Found &, const Found &) = default;
};

// Lets a failed EXPECT_EQ print the outcome in words instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Found &f)
{
    return out << (f.found ? "TRUE" : "FALSE") << " at " << f.offset << ", " << f.length << " bytes";
}

// Runs the search over bytes in memory and also asserts that it raises nothing, so each row in the
// tables below checks both.
Found Search(const Bytes &file)
{
    BytesInput input(file);
    CExifReader reader;
    // The -1 values are marks the search must overwrite. A search that gives up has to write 0 to
    // both, which is why the failing rows expect FALSE, 0, 0.
    Found result{FALSE, -1, -1};
    EXPECT_FALSE(Caught([&] { result.found = reader.FindThumbnailIn(&input, &result.offset, &result.length); }))
        << "the search never raises";
    return result;
}

// ---- Camera-style files --------------------------------------------------

struct CameraFile {
    Bytes bytes;
    int offset;   // exiftool's ThumbnailOffset and ThumbnailLength
    int length;
};

// A 64 x 48 photo carrying a 40 x 10 red thumbnail, in the byte order given.
CameraFile MakeCameraFile(const TempFolder &folder, const std::string &order)
{
    const std::string main = folder.Path("main.jpg");
    const std::string thumb = folder.Path("thumb.jpg");
    const std::string photo = folder.Path("photo-" + order + ".jpg");
    // The fixed seed keeps the fractal the same from run to run.
    Shell("convert -seed 5 -size 64x48 plasma:fractal " + main);
    Shell("convert -size 40x10 xc:red " + thumb);
    // The byte order is set here, in the call that first creates the EXIF block; the next call
    // adds the thumbnail to that existing block. Writing Make gives IFD0 something to hold.
    Shell("exiftool -q -overwrite_original -ExifByteOrder=" + order + " -Make=Camdeck -o " + photo + " " + main);
    Shell("exiftool -q -overwrite_original '-ThumbnailImage<=" + thumb + "' " + photo);
    // Three -s options print bare values and -n keeps them numeric, so the output is two plain
    // integers in the order the options were given.
    const std::string reported = Shell("exiftool -s -s -s -n -ThumbnailOffset -ThumbnailLength " + photo);
    CameraFile file{ReadFile(photo), 0, 0};
    // If exiftool prints nothing, both numbers stay 0, and the length check in the test below
    // reports that instead of a puzzling mismatch.
    std::sscanf(reported.c_str(), "%d %d", &file.offset, &file.length);
    return file;
}

TEST(ExifThumbnail, FindsTheThumbnailExiftoolReports)
{
    TempFolder folder;
    for (const std::string order : {"II", "MM"}) {
        SCOPED_TRACE(order);
        const CameraFile file = MakeCameraFile(folder, order);
        ASSERT_GT(file.length, 0) << "exiftool wrote no thumbnail";
        EXPECT_EQ(Search(file.bytes), (Found{TRUE, file.offset, file.length}));
    }
}

TEST(ExifThumbnail, PreviewsOfADevicePathDecodeTheThumbnail)
{
    TempFolder folder;
    handset::test::TemporaryDevice device;
    const CameraFile file = MakeCameraFile(folder, "II");
    WriteFile(device.Root() + "/My Documents/Photo.jpg", file.bytes);
    CExifReader reader;
    int offset = -1, length = -1;
    // The name is in lower case here and "Photo.jpg" on the device, so this also covers finding
    // the file in another letter case.
    EXPECT_TRUE(reader.FindThumbnail(u"\\My Documents\\photo.jpg", &offset, &length));
    EXPECT_EQ(offset, file.offset);

    CImgDecoder2 decoder;
    CImgData preview;
    // The 80 x 80 box is larger than the thumbnail in both directions, so the expected 40 x 10
    // also shows that a preview is not enlarged to fill its box.
    ASSERT_FALSE(Caught([&] { decoder.LoadPreview(u"\\My Documents\\Photo.jpg", &preview, CSize(80, 80)); }));
    EXPECT_EQ(preview.m_size, CSize(40, 10)) << "the thumbnail's proportions, not the photo's 64 x 48";
    // Pixels are stored blue, green, red, so index 2 is red and index 0 is blue. The limits are
    // loose because JPEG does not keep colours exactly.
    const BYTE *pixel = preview.m_bits;
    EXPECT_GT(pixel[2], 200) << "red";
    EXPECT_LT(pixel[0], 60);

    // The whole picture still decodes from the same file.
    CImgInfo info;
    // LoadImages allocates both the array and the layers in it, and the caller frees them: first
    // the layer, then the array that points to it.
    CImgLayer **layers = nullptr;
    ASSERT_FALSE(Caught([&] { decoder.LoadImages(u"\\My Documents\\Photo.jpg", &info, &layers, nullptr, nullptr); }));
    EXPECT_EQ(layers[0]->m_image.m_size, CSize(64, 48));
    delete layers[0];
    delete[] layers;
}

// Covers a missing file, a one-byte file, a JPEG start without EXIF, a folder and an empty path.
// None may raise, and each must clear the outputs.
TEST(ExifThumbnail, PathsWithoutAThumbnailGiveFalse)
{
    handset::test::TemporaryDevice device;
    WriteFile(device.Root() + "/My Documents/one.jpg", {0xFF});
    WriteFile(device.Root() + "/My Documents/plain.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'});
    for (const WCHAR *path : {u"\\My Documents\\none.jpg", u"\\My Documents\\one.jpg", u"\\My Documents\\plain.jpg",
                              u"\\My Documents", u""}) {
        CExifReader reader;
        int offset = -1, length = -1;
        // Starts as TRUE so that a call which returned without giving an answer could not pass.
        BOOL found = TRUE;
        EXPECT_FALSE(Caught([&] { found = reader.FindThumbnail(path, &offset, &length); }));
        EXPECT_FALSE(found);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(length, 0);
    }
}

// ---- Hand-made segments ------------------------------------------------

constexpr DWORD kThumb = 0xFFFF0001;      // stands for the thumbnail's offset
constexpr DWORD kThumbLength = 0xFFFF0002;

// One 12-byte directory entry: 2 bytes of tag, 2 of type, 4 of count and 4 for the value or the
// offset of the values.
struct Entry {
    WORD tag;
    WORD type;
    DWORD count;
    DWORD value;
};

// The settings for ExifFile. The defaults give a well-formed little-endian file with an empty
// IFD1, so a test changes just the field it is about.
struct ExifRecipe {
    std::string order = "II";
    int app0 = -1;                 // an APP0 segment's length, or none
    int app1Length = -1;           // the APP1 length field; -1 for the true one
    DWORD ifd0 = 8;
    DWORD ifd1 = 0;                // 0: right after IFD0
    std::vector<Entry> entries;    // IFD1
    Bytes thumbnail = {0xFF, 0xD8, 0xFF, 0xDB, 0, 2, 0xFF, 0xD9};
};

// Builds SOI, an optional APP0, APP1 with the TIFF structure, and a short tail. TIFF offsets count
// from the byte order mark: IFD0 is at 8, IFD1 at 26, and the thumbnail follows IFD1's entries and
// link. With three entries it lands at 68, or 80 in the file without APP0.
Bytes ExifFile(const ExifRecipe &recipe)
{
    // Anything but "MM" is written little-endian, so an unknown mark such as "IM" spoils the mark
    // alone.
    const bool big = recipe.order == "MM";
    Bytes tiff;
    auto put16 = [&](Bytes &out, DWORD v) {
        out.push_back(static_cast<BYTE>(big ? v >> 8 : v));
        out.push_back(static_cast<BYTE>(big ? v : v >> 8));
    };
    // Big-endian shifts run 24, 16, 8, 0 and little-endian ones 0, 8, 16, 24.
    auto put32 = [&](Bytes &out, DWORD v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<BYTE>(v >> (big ? 24 - 8 * i : 8 * i)));
    };
    tiff.insert(tiff.end(), recipe.order.begin(), recipe.order.end());
    put16(tiff, 42);
    // Only the pointer follows the recipe. The directory itself is still written at 8, so another
    // value sends the search somewhere else in an otherwise good file.
    put32(tiff, recipe.ifd0);
    // IFD0: one entry (Make, ASCII, 4 bytes in the entry), then the link.
    const DWORD ifd1 = recipe.ifd1 ? recipe.ifd1 : 8 + 2 + 12 + 4;
    put16(tiff, 1);
    put16(tiff, 0x010F);
    put16(tiff, 2);
    put32(tiff, 4);
    // Four bytes of text fit in the value field itself, and text is not swapped for byte order.
    tiff.insert(tiff.end(), {'C', 'a', 'm', 0});
    put32(tiff, ifd1);
    // Header 8, IFD0 18, entry count 2, 12 for each entry, link 4. ThumbAt repeats this sum for
    // the expected results, so a change to the layout must be made in both.
    const DWORD thumbAt = 8 + 18 + 2 + 12 * static_cast<DWORD>(recipe.entries.size()) + 4;
    put16(tiff, static_cast<DWORD>(recipe.entries.size()));
    for (const Entry &e : recipe.entries) {
        put16(tiff, e.tag);
        put16(tiff, e.type);
        put32(tiff, e.count);
        const DWORD value = e.value == kThumb ? thumbAt : e.value == kThumbLength ? static_cast<DWORD>(recipe.thumbnail.size()) : e.value;
        // A single SHORT sits in the first two bytes of the value field. Writing it as 32 bits
        // would put it in the last two bytes in a big-endian file.
        if (e.type == 3 && e.count == 1) {
            put16(tiff, value);
            put16(tiff, 0);
        } else {
            put32(tiff, value);
        }
    }
    put32(tiff, 0);
    tiff.insert(tiff.end(), recipe.thumbnail.begin(), recipe.thumbnail.end());

    Bytes file = {0xFF, 0xD8};
    if (recipe.app0 >= 0) {
        file.insert(file.end(), {0xFF, 0xE0, static_cast<BYTE>(recipe.app0 >> 8), static_cast<BYTE>(recipe.app0)});
        // A segment's length counts its own two bytes, so 16 means 14 bytes of filling. The max
        // keeps a length below 2 from turning into a huge size.
        file.resize(file.size() + static_cast<size_t>(std::max(recipe.app0 - 2, 0)), 0x20);
    }
    // The true length is 2 for the field, 6 for "Exif" and its zeros, and the TIFF bytes. A length
    // from the recipe changes the field alone; the full structure still follows.
    const int length = recipe.app1Length >= 0 ? recipe.app1Length : static_cast<int>(8 + tiff.size());
    file.insert(file.end(), {0xFF, 0xE1, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length), 'E', 'x', 'i', 'f', 0, 0});
    file.insert(file.end(), tiff.begin(), tiff.end());
    // The segments after APP1 (the search reads 8 bytes past the structure).
    file.insert(file.end(), {0xFF, 0xDB, 0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xD9});
    return file;
}

// The file offset of the TIFF header: after SOI, APP0, FF E1, the length, "Exif\0\0".
int TiffAt(const ExifRecipe &recipe) { return 2 + (recipe.app0 >= 0 ? 2 + recipe.app0 : 0) + 10; }

int ThumbAt(const ExifRecipe &recipe) { return TiffAt(recipe) + 8 + 18 + 2 + 12 * static_cast<int>(recipe.entries.size()) + 4; }

const Entry kJpegCompression{0x0103, 3, 1, 6};
const Entry kOffsetTag{0x0201, 4, 1, kThumb};
const Entry kLengthTag{0x0202, 4, 1, kThumbLength};

// The well-formed starting point for most recipes: JPEG compression plus the offset and length
// tags, all agreeing with the thumbnail.
ExifRecipe WithTags()
{
    ExifRecipe recipe;
    recipe.entries = {kJpegCompression, kOffsetTag, kLengthTag};
    return recipe;
}

// One entry of count LONG values (at the thumbnail's place): the offset and
// the length of a JPEG stream right after them.
ExifRecipe LongValues(DWORD count)
{
    ExifRecipe recipe;
    // With a count above 1 the value field holds the place of the array rather than a value, and
    // the array stands where the thumbnail normally does.
    recipe.entries = {{0x0111, 4, count, kThumb}};
    const DWORD array = 8 + 18 + 2 + 12 + 4;
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0, 2, 0xFF, 0xD9};
    recipe.thumbnail.clear();
    for (DWORD i = 0; i < count; ++i) {
        // The first LONG is the stream's TIFF offset: 44 + 64 = 108 for 16 values. The second is
        // its length, 8, and the rest are 0.
        const DWORD value = i == 0 ? array + 4 * count : i == 1 ? static_cast<DWORD>(jpeg.size()) : 0;
        for (int b = 0; b < 4; ++b)
            recipe.thumbnail.push_back(static_cast<BYTE>(value >> (8 * b)));
    }
    recipe.thumbnail.insert(recipe.thumbnail.end(), jpeg.begin(), jpeg.end());
    return recipe;
}

TEST(ExifThumbnail, HandMadeSegmentsThatHoldAThumbnail)
{
    ExifRecipe tags = WithTags();
    ExifRecipe bigEndian = WithTags();
    bigEndian.order = "MM";
    ExifRecipe shortTags = WithTags();
    // The offset, 68, and the length, 8, both fit in 16 bits.
    shortTags.entries = {kJpegCompression, {0x0201, 3, 1, kThumb}, {0x0202, 3, 1, kThumbLength}};
    ExifRecipe app0 = WithTags();
    app0.app0 = 16;
    // Only LONG values that frame FF D8 ... FF D9, no tags: the fallback.
    ExifRecipe fallback;
    // The 3 is a decoy that points into the TIFF header, and the length comes before the matching
    // offset, so the fallback has to try values against each other.
    fallback.entries = {{0x0111, 4, 1, 3}, {0x0117, 4, 1, kThumbLength}, {0x0111, 4, 1, kThumb}};
    // A stale offset tag (fault of editing tools): the fallback still finds it.
    ExifRecipe stale = WithTags();
    // Offset 2 points at the TIFF header's 42, where no JPEG starts. The true offset is held by an
    // unrelated tag, and the length still comes from its own.
    stale.entries = {kJpegCompression, {0x0201, 4, 1, 2}, kLengthTag, {0x9999, 4, 1, kThumb}};
    const struct {
        const char *name;
        ExifRecipe recipe;
    } rows[] = {
        {"the tags, little-endian", tags},
        {"the tags, big-endian", bigEndian},
        {"the tags as SHORT values", shortTags},
        {"after a 16-byte APP0", app0},
        {"the fallback alone", fallback},
        {"a stale offset tag, then the fallback", stale},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Search(ExifFile(row.recipe)), (Found{TRUE, ThumbAt(row.recipe), static_cast<int>(row.recipe.thumbnail.size())}));
    }
    // LONG values of 64 bytes are read: the stream after them is found.
    const ExifRecipe values = LongValues(16);
    // The thumbnail field holds the 64-byte array as well as the stream, hence the 64 added to the
    // place and a length of 8 rather than 72.
    EXPECT_EQ(Search(ExifFile(values)), (Found{TRUE, ThumbAt(values) + 64, 8}));
}

TEST(ExifThumbnail, HandMadeSegmentsWithoutOne)
{
    ExifRecipe longApp0 = WithTags();
    // One byte more than the APP0 that is accepted above.
    longApp0.app0 = 17;
    ExifRecipe uncompressed = WithTags();
    uncompressed.entries = {{0x0103, 3, 1, 1}, kOffsetTag, kLengthTag};
    // Without FF D8 at the start the fallback has nothing to match either, so the row does not
    // depend on the compression value alone.
    uncompressed.thumbnail = Bytes(8, 0x10);   // raw pixels, not a JPEG
    ExifRecipe farIfd0 = WithTags();
    farIfd0.ifd0 = 5000;
    ExifRecipe nearWrapIfd0 = WithTags();
    // Adding 8 to this offset gives 0 in 32 bits, so a bounds check on the wrapped sum would let
    // it through. IFD1's 0xFFFFFFFE wraps in the same way once 2 is added for the entry count.
    nearWrapIfd0.ifd0 = 0xFFFFFFF8;
    ExifRecipe nearWrapIfd1 = WithTags();
    nearWrapIfd1.ifd1 = 0xFFFFFFFE;
    ExifRecipe nearWrapOffset = WithTags();
    nearWrapOffset.entries = {kJpegCompression, {0x0201, 4, 1, 0xFFFFFFF0}, kLengthTag};
    ExifRecipe nearWrapValue = WithTags();
    // Two LONGs at 0xFFFFFFFC would end at 4 after wrapping, and 0xFFFFFFFD is itself a LONG that
    // the fallback may try as an offset.
    nearWrapValue.entries = {{0x0111, 4, 2, 0xFFFFFFFC}, {0x0117, 4, 1, 0xFFFFFFFD}};
    ExifRecipe stale = WithTags();
    // The same stale tag as in the test above, but no other entry holds the true offset.
    stale.entries = {kJpegCompression, {0x0201, 4, 1, 2}, kLengthTag};
    ExifRecipe order = WithTags();
    order.order = "IM";
    const ExifRecipe longValue = LongValues(17);
    std::vector<std::pair<std::string, Bytes>> rows = {
        {"an APP0 over 16 bytes", ExifFile(longApp0)},
        {"compression 1, and nothing for the fallback", ExifFile(uncompressed)},
        {"IFD0 beyond the length", ExifFile(farIfd0)},
        {"IFD0 near 2^32", ExifFile(nearWrapIfd0)},
        {"IFD1 near 2^32", ExifFile(nearWrapIfd1)},
        {"a thumbnail offset near 2^32", ExifFile(nearWrapOffset)},
        {"a value offset near 2^32", ExifFile(nearWrapValue)},
        {"a stale offset tag and no fallback", ExifFile(stale)},
        {"an unknown byte order", ExifFile(order)},
        {"LONG values of 68 bytes are passed over", ExifFile(longValue)},
        {"no EXIF", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0xFF, 0xD9}},
        {"one byte", {0xFF}},
        {"nothing", {}},
    };
    // The length field, "Exif" with its zeros and the TIFF header take 2 + 6 + 8 = 16 bytes, so
    // each of these lengths claims less than the fixed part.
    for (int length = 0; length < 16; ++length) {
        ExifRecipe recipe = WithTags();
        recipe.app1Length = length;
        rows.push_back({"an APP1 length of " + std::to_string(length), ExifFile(recipe)});
    }
    for (const auto &[name, file] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Search(file), (Found{FALSE, 0, 0}));
    }
}

} // namespace
