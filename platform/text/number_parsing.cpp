// Number parsing with the handset's 32-bit results.
#include <cstdint>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/text.h"

namespace {
int DigitValue(WCHAR c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 99;
}

struct Parsed {
    bool negative = false;
    bool overflow = false; // beyond 32 bits unsigned
    std::uint64_t magnitude = 0;
};

// Parses white space, sign, prefix and digits; *end is set to the first
// character after the digits, or to text when there were none.
Parsed Parse(const WCHAR *text, WCHAR **end, int base)
{
    Parsed result;
    const WCHAR *p = text;
    while (iswspace(*p)) ++p;
    if (*p == u'-' || *p == u'+') result.negative = *p++ == u'-';
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == u'0' ? 8 : 10;
    }
    const WCHAR *digits = p;
    for (int d; (d = DigitValue(*p)) < base; ++p) {
        result.magnitude = result.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (result.magnitude > 0xFFFFFFFFu) {
            result.overflow = true;
            result.magnitude = 0xFFFFFFFFu; // keeps the sum in range while the digits run on
        }
    }
    if (end != nullptr) *end = const_cast<WCHAR *>(p == digits ? text : p);
    return result;
}

bool BaseHonoured(int base) { return base == 0 || (base >= 2 && base <= 36); }
} // namespace

// Bases 0 and 2-36.
LONG wcstol(const WCHAR *text, WCHAR **end, int base)
{
    if (!BaseHonoured(base)) {
        if (end != nullptr) *end = const_cast<WCHAR *>(text);
        HANDSET_UNSUPPORTED("wcstol", "a base other than 0 or 2-36", ERROR_INVALID_PARAMETER, 0);
    }
    const Parsed parsed = Parse(text, end, base);
    if (parsed.negative) {
        if (parsed.overflow || parsed.magnitude > 0x80000000u) return INT32_MIN;
        return static_cast<LONG>(-static_cast<std::int64_t>(parsed.magnitude));
    }
    if (parsed.overflow || parsed.magnitude > 0x7FFFFFFFu) return INT32_MAX;
    return static_cast<LONG>(parsed.magnitude);
}

// Bases 0 and 2-36; a minus sign negates modulo 2^32, as in the C library.
ULONG wcstoul(const WCHAR *text, WCHAR **end, int base)
{
    if (!BaseHonoured(base)) {
        if (end != nullptr) *end = const_cast<WCHAR *>(text);
        HANDSET_UNSUPPORTED("wcstoul", "a base other than 0 or 2-36", ERROR_INVALID_PARAMETER, 0);
    }
    const Parsed parsed = Parse(text, end, base);
    if (parsed.overflow) return UINT32_MAX;
    const auto value = static_cast<ULONG>(parsed.magnitude);
    return parsed.negative ? static_cast<ULONG>(0u - value) : value;
}

int _wtoi(const WCHAR *text)
{
    if (text == nullptr) HANDSET_UNSUPPORTED("_wtoi", "a NULL text", ERROR_INVALID_PARAMETER, 0);
    return wcstol(text, nullptr, 10);
}

LONG _wtol(const WCHAR *text)
{
    if (text == nullptr) HANDSET_UNSUPPORTED("_wtol", "a NULL text", ERROR_INVALID_PARAMETER, 0);
    return wcstol(text, nullptr, 10);
}
