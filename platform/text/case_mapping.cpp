// Simple (one-to-one) case mappings of the Basic Multilingual Plane, from the
// Unicode character database: two-level tables of differences.
#include "handset/text.h"

namespace {
#include "case_tables.inc"

template <size_t N>
inline WCHAR Map(const unsigned char (&index)[256], const unsigned short (&blocks)[N][256], WCHAR c)
{
    return static_cast<WCHAR>(c + blocks[index[c >> 8]][c & 0xFF]);
}

inline int Folded(WCHAR c) { return Map(kFoldIndex, kFoldBlocks, c); }
} // namespace

WCHAR towlower(WCHAR c) { return Map(kLowerIndex, kLowerBlocks, c); }

WCHAR towupper(WCHAR c) { return Map(kUpperIndex, kUpperBlocks, c); }

namespace handset::text {
WCHAR FoldCase(WCHAR c) { return Map(kFoldIndex, kFoldBlocks, c); }
} // namespace handset::text

// Here beside the tables, so the folding inlines.
int _wcsicmp(const WCHAR *a, const WCHAR *b)
{
    for (;; ++a, ++b) {
        const int fa = Folded(*a);
        const int fb = Folded(*b);
        if (fa != fb || fa == 0) return fa - fb;
    }
}

int _wcsnicmp(const WCHAR *a, const WCHAR *b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const int fa = Folded(a[i]);
        const int fb = Folded(b[i]);
        if (fa != fb || fa == 0) return fa - fb;
    }
    return 0;
}
