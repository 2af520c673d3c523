// The handset's own string calls: character stepping and the lstr family.
// Unlike the C library's functions they take NULL as the empty text.
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/text.h"

namespace {
bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }
const WCHAR *OrEmpty(const WCHAR *text) { return text == nullptr ? u"" : text; }
// Reduces a difference of any size to -1, 0 or 1.
int Sign(int value) { return (value > 0) - (value < 0); }
} // namespace

// Stays on the terminator, so repeated steps cannot leave the text. A surrogate pair is one step
// of two units; reading current[1] stays within the text because current[0] is not the NUL.
LPWSTR CharNextW(LPCWSTR current)
{
    if (current == nullptr) return nullptr;
    if (*current == 0) return const_cast<LPWSTR>(current);
    if (IsHighSurrogate(current[0]) && IsLowSurrogate(current[1])) return const_cast<LPWSTR>(current + 2);
    return const_cast<LPWSTR>(current + 1);
}

LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current)
{
    if (current == nullptr || start == nullptr || current <= start) return const_cast<LPWSTR>(start);
    const WCHAR *previous = current - 1;
    // The test against start comes first, so nothing before the text is read. A low surrogate at
    // start, or one without a high surrogate before it, is a step of its own.
    if (previous > start && IsLowSurrogate(*previous) && IsHighSurrogate(previous[-1])) --previous;
    return const_cast<LPWSTR>(previous);
}

int lstrlenW(LPCWSTR text) { return text == nullptr ? 0 : static_cast<int>(wcslen(text)); }

LPWSTR lstrcpyW(LPWSTR destination, LPCWSTR source)
{
    if (destination == nullptr) HANDSET_UNSUPPORTED("lstrcpyW", "a NULL destination", ERROR_INVALID_PARAMETER, nullptr);
    return wcscpy(destination, OrEmpty(source));
}

// maxLength counts the terminator: 4 copies "abcdef" as "abc".
LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int maxLength)
{
    if (maxLength < 0) HANDSET_UNSUPPORTED("lstrcpynW", "a negative length", ERROR_INVALID_PARAMETER, nullptr);
    // Comes before the NULL check, so a length of 0 writes nothing and hands back even a NULL
    // destination without a report.
    if (maxLength == 0) return destination;
    if (destination == nullptr) HANDSET_UNSUPPORTED("lstrcpynW", "a NULL destination", ERROR_INVALID_PARAMETER, nullptr);
    source = OrEmpty(source);
    int i = 0;
    for (; i < maxLength - 1 && source[i] != 0; ++i) destination[i] = source[i];
    destination[i] = 0;
    return destination;
}

// The destination must already be terminated and have room for both texts; its size is not known
// here.
LPWSTR lstrcatW(LPWSTR destination, LPCWSTR source)
{
    if (destination == nullptr) HANDSET_UNSUPPORTED("lstrcatW", "a NULL destination", ERROR_INVALID_PARAMETER, nullptr);
    return wcscat(destination, OrEmpty(source));
}

// Ordinal comparison by code unit.
int lstrcmpW(LPCWSTR a, LPCWSTR b) { return Sign(wcscmp(OrEmpty(a), OrEmpty(b))); }

// Case is folded one character to one, so "ß" does not equal "ss".
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return Sign(_wcsicmp(OrEmpty(a), OrEmpty(b))); }
