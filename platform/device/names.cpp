// Handset names: case folding (the one _wcsicmp uses) and what a part of a
// path may hold.
#include "handset/errors.h"
#include "handset/text.h"
#include "platform/device/device_internal.h"

namespace handset::device {

// Compares UTF-16 names without regard to case and checks whether a string can stand as one part
// of a path. Folding and comparison both work one code unit at a time through FoldCase, so they
// agree with each other and a folded name keeps its length. The resolver, the folder listing and
// AddRomEntry use the part check to turn away names a handset path cannot hold.
std::u16string FoldName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t &c : folded) c = handset::text::FoldCase(c);
    return folded;
}

bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && handset::text::FoldCase(a[i]) != handset::text::FoldCase(b[i])) return false;
    return true;
}

bool HasWildcards(std::u16string_view part)
{
    return part.find_first_of(u"*?") != std::u16string_view::npos;
}

DWORD CheckNamePart(std::u16string_view part, bool allowWildcards)
{
    if (part.empty() || part == u"." || part == u"..") return ERROR_INVALID_NAME;
    for (size_t i = 0; i < part.size(); ++i) {
        char16_t c = part[i];
        if (c < 0x20) return ERROR_INVALID_NAME;
        switch (c) {
        case u'*':
        case u'?':
            if (!allowWildcards) return ERROR_INVALID_NAME;
            break;
        case u'\\':
        case u'/':
        case u':':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return ERROR_INVALID_NAME;
        default:
            break;
        }
        // A high surrogate must be followed at once by a low one, and the pair is stepped over
        // together: D83D DE00 passes, while D83D alone or DE00 first is refused.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= part.size() || part[i + 1] < 0xDC00 || part[i + 1] > 0xDFFF) return ERROR_INVALID_NAME;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return ERROR_INVALID_NAME;
        }
    }
    return ERROR_SUCCESS;
}

} // namespace handset::device
