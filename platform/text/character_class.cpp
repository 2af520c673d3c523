// Character classes: white space as Unicode defines it, ASCII digits.
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/text.h"

namespace {
bool IsWhiteSpace(WCHAR c)
{
    // All control characters but tab to carriage return (0x09 to 0x0D) fail here, so 0x1F is not
    // white space though 0x20 is.
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85) return false;
    if (c == 0x85 || c == 0xA0 || c == 0x1680) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(WCHAR c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

constexpr WORD kHonoured = _SPACE | _BLANK | _DIGIT | _HEX;
} // namespace

// Honours _SPACE, _BLANK, _DIGIT, _HEX and their combinations.
int iswctype(WCHAR c, WORD classes)
{
    // One bit outside kHonoured refuses the whole call, even when the other bits could be
    // answered; an empty mask is refused too.
    if ((classes & ~kHonoured) != 0 || classes == 0) {
        HANDSET_UNSUPPORTED("iswctype", "a class other than _SPACE, _BLANK, _DIGIT, _HEX", ERROR_INVALID_PARAMETER, 0);
    }
    // The result is the mask of the asked classes that matched, not 1: a tab asked for _SPACE |
    // _BLANK | _DIGIT gives _SPACE | _BLANK.
    int found = 0;
    if ((classes & _SPACE) && IsWhiteSpace(c)) found |= _SPACE;
    if ((classes & _BLANK) && (c == u' ' || c == u'\t')) found |= _BLANK;
    if ((classes & _DIGIT) && IsDigit(c)) found |= _DIGIT;
    if ((classes & _HEX) && IsHexDigit(c)) found |= _HEX;
    return found;
}

// Gives what iswctype gives for _SPACE alone, without the check of the mask.
int iswspace(WCHAR c) { return IsWhiteSpace(c) ? _SPACE : 0; }

int iswdigit(WCHAR c) { return IsDigit(c) ? _DIGIT : 0; }
