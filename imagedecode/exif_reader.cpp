#include "imagedecode/exif_reader.h"

#include <climits>
#include <cstring>

#include "foundation/allocation.h"
#include "imagedecode/decode_error.h"

namespace {

constexpr WORD kIntel = 0x4949;      // "II": little-endian
constexpr WORD kMotorola = 0x4D4D;   // "MM": big-endian
constexpr int kWindow = 36;          // bytes after SOI that must hold the APP1 header
constexpr int kApp1Header = 18;      // FF E1, length, "Exif\0\0", the TIFF header
constexpr std::uint64_t kLongestValue = 64;
constexpr DWORD kTypeShort = 3;
constexpr DWORD kTypeLong = 4;

int Be16(const BYTE *p) { return (p[0] << 8) | p[1]; }

std::uint64_t TypeSize(DWORD type)
{
    switch (type) {
    case 3: case 8: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    case 1: case 2: case 6: case 7: return 1;
    default: return 0;
    }
}

// A block from the module's allocation, freed on every way out.
class ModuleBlock {
public:
    explicit ModuleBlock(std::size_t bytes) : block_(ModuleAllocate(bytes)) {}
    ~ModuleBlock() { ModuleFree(block_); }
    ModuleBlock(const ModuleBlock &) = delete;
    ModuleBlock &operator=(const ModuleBlock &) = delete;
    void *Get() const { return block_; }

private:
    void *block_;
};

// Two bytes at a file offset are a and b.
bool BytesAre(pixread::ExifInput *input, std::int64_t offset, BYTE a, BYTE b)
{
    BYTE two[2];
    return offset >= 0 && input->ReadAt(offset, two, 2) == 2 && two[0] == a && two[1] == b;
}

} // namespace

CExifReader::CExifReader() noexcept
    : m_tiff(nullptr), m_tiffLength(0), m_byteOrder(0), m_tiffPosition(0), m_ifd0Offset(0), m_reserved1(0),
      m_reserved2(0), m_ifd1Offset(0), m_reserved3(0)
{
}

CExifReader::~CExifReader() { ModuleFree(m_tiff); }

bool CExifReader::Fits(std::uint64_t off, std::uint64_t size) const noexcept
{
    // Written so that no sum can wrap past the length.
    return off <= m_tiffLength && size <= m_tiffLength - off;
}

DWORD CExifReader::Word(std::uint64_t off) const noexcept
{
    const BYTE *p = m_tiff + off;
    return m_byteOrder == kIntel ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1];
}

DWORD CExifReader::Long(std::uint64_t off) const noexcept
{
    const BYTE *p = m_tiff + off;
    if (m_byteOrder == kIntel)
        return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
               (static_cast<DWORD>(p[3]) << 24);
    return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) |
           static_cast<DWORD>(p[3]);
}

BOOL CExifReader::FindThumbnailIn(pixread::ExifInput *input, int *offset, int *length)
{
    *offset = 0;
    *length = 0;
    BOOL found = FALSE;
    DECODE_TRY {
        found = Search(input, offset, length);
    } DECODE_CATCH(e) {
        found = FALSE;
    } DECODE_END_TRY
    ModuleFree(m_tiff);
    m_tiff = nullptr;
    if (!found) {
        *offset = 0;
        *length = 0;
    }
    return found;
}

BOOL CExifReader::Search(pixread::ExifInput *input, int *offset, int *length)
{
    if (!BytesAre(input, 0, 0xFF, 0xD8))
        return FALSE;
    BYTE window[kWindow] = {};
    const int got = input->ReadAt(2, window, kWindow);
    // At most one APP0, and only one short enough to leave the APP1 header
    // inside the window.
    int at = 0;
    if (got >= 4 && window[0] == 0xFF && window[1] == 0xE0)
        at = 2 + Be16(window + 2);
    if (at + kApp1Header > kWindow || at + kApp1Header > got)
        return FALSE;
    const BYTE *app1 = window + at;
    if (app1[0] != 0xFF || app1[1] != 0xE1 || std::memcmp(app1 + 4, "Exif\0\0", 6) != 0)
        return FALSE;
    const int segmentLength = Be16(app1 + 2);
    // No room for the TIFF header: nothing to search (and L - 8 would wrap).
    if (segmentLength < 16)
        return FALSE;
    m_tiffPosition = 2 + at + 10;
    m_tiffLength = static_cast<WORD>(segmentLength - 8);
    const WORD order = static_cast<WORD>((app1[10] << 8) | app1[11]);
    if (order != kIntel && order != kMotorola)
        return FALSE;
    m_byteOrder = order;

    // The segment's L bytes from the TIFF header (the 8 after it included).
    m_tiff = static_cast<BYTE *>(ModuleAllocate(static_cast<std::size_t>(segmentLength)));
    if (input->ReadAt(m_tiffPosition, m_tiff, segmentLength) != segmentLength)
        return FALSE;
    m_ifd0Offset = Long(4);
    if (m_ifd0Offset == 0 || !Fits(m_ifd0Offset, 2))
        return FALSE;
    const std::uint64_t link = std::uint64_t{m_ifd0Offset} + 2 + 12 * std::uint64_t{Word(m_ifd0Offset)};
    if (!Fits(link, 4))
        return FALSE;
    m_ifd1Offset = Long(link);
    if (m_ifd1Offset == 0 || !Fits(m_ifd1Offset, 2))
        return FALSE;
    const std::uint64_t entries = Word(m_ifd1Offset);
    const std::uint64_t first = std::uint64_t{m_ifd1Offset} + 2;
    if (!Fits(first, 12 * entries))
        return FALSE;

    // Where an entry's value lies: in the entry up to 4 bytes, else at its
    // offset. False for a value passed over (longer than 64 bytes) or
    // outside the structure.
    auto valueAt = [&](std::uint64_t entry, std::uint64_t *where) {
        const std::uint64_t size = TypeSize(Word(entry + 2)) * Long(entry + 4);
        if (size <= 4) {
            *where = entry + 8;
            return true;
        }
        *where = Long(entry + 8);
        return size <= kLongestValue && Fits(*where, size);
    };
    // The first SHORT or LONG of an entry.
    auto number = [&](std::uint64_t entry, DWORD *value) {
        std::uint64_t where = 0;
        const DWORD type = Word(entry + 2);
        if ((type != kTypeShort && type != kTypeLong) || Long(entry + 4) == 0 || !valueAt(entry, &where))
            return false;
        *value = type == kTypeShort ? Word(where) : Long(where);
        return true;
    };

    DWORD tagOffset = 0;
    DWORD tagLength = 0;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = first + 12 * i;
        const DWORD tag = Word(entry);
        DWORD value = 0;
        if (tag == 0x0103) {
            if (!number(entry, &value) || value != 6)
                break;   // not a JPEG thumbnail
        } else if (tag == 0x0201) {
            if (number(entry, &value))
                tagOffset = value;
        } else if (tag == 0x0202) {
            if (number(entry, &value))
                tagLength = value;
        }
    }
    if (tagOffset != 0 && tagLength != 0) {
        // Taken only where a JPEG starts: editing tools leave stale pointers.
        const std::int64_t at64 = std::int64_t{m_tiffPosition} + tagOffset;
        if (at64 <= INT_MAX && tagLength <= INT_MAX && BytesAre(input, at64, 0xFF, 0xD8)) {
            *offset = static_cast<int>(at64);
            *length = static_cast<int>(tagLength);
            return TRUE;
        }
    }

    // The fallback: IFD1's LONG values, in entry order.
    auto collect = [&](DWORD *out) {
        std::size_t n = 0;
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint64_t entry = first + 12 * i;
            std::uint64_t where = 0;
            if (Word(entry + 2) != kTypeLong || !valueAt(entry, &where))
                continue;
            const DWORD values = Long(entry + 4);
            for (DWORD k = 0; k < values; ++k, ++n)
                if (out)
                    out[n] = Long(where + 4 * std::uint64_t{k});
        }
        return n;
    };
    const std::size_t count = collect(nullptr);
    if (count < 2)
        return FALSE;
    ModuleBlock block(sizeof(DWORD) * count);
    DWORD *values = static_cast<DWORD *>(block.Get());
    collect(values);
    for (std::size_t v = 0; v < count; ++v) {
        const std::int64_t start = std::int64_t{m_tiffPosition} + values[v];
        if (!BytesAre(input, start, 0xFF, 0xD8))
            continue;
        for (std::size_t n = 0; n < count; ++n) {
            if (n == v || !BytesAre(input, start + values[n] - 2, 0xFF, 0xD9))
                continue;
            if (start > INT_MAX || values[n] > INT_MAX)
                return FALSE;
            *offset = static_cast<int>(start);
            *length = static_cast<int>(values[n]);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
