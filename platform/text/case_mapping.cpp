// Simple (one-to-one) case mappings of the Basic Multilingual Plane, from the
// Unicode character database: two-level tables of differences.
#include "handset/text.h"

namespace {
#include "case_tables.inc"

template <size_t N>
WCHAR Map(const unsigned char (&index)[256], const unsigned short (&blocks)[N][256], WCHAR c)
{
    return static_cast<WCHAR>(c + blocks[index[c >> 8]][c & 0xFF]);
}
} // namespace

WCHAR towlower(WCHAR c) { return Map(kLowerIndex, kLowerBlocks, c); }

WCHAR towupper(WCHAR c) { return Map(kUpperIndex, kUpperBlocks, c); }

namespace handset::text {
WCHAR FoldCase(WCHAR c) { return Map(kFoldIndex, kFoldBlocks, c); }
} // namespace handset::text
