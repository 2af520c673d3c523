// The C library's wide-string functions on WCHAR: length, copy, compare,
// search and the tokeniser. As in the C library, the pointers must be valid.
#include "handset/text.h"

// Scans and edits texts one WCHAR at a time up to a zero unit, so a surrogate pair counts as two.
// Nothing is allocated: the copying functions write into the caller's buffer and rely on it having
// room. wcscat builds on wcslen and wcscpy, and wcstok finds its tokens with wcsspn and wcscspn.
// The searches are written once for const text, and the overloads for writable text cast the
// result back. No state is kept between calls; wcstok's position lives with the caller.
size_t wcslen(const WCHAR *text)
{
    const WCHAR *end = text;
    while (*end != 0) ++end;
    return static_cast<size_t>(end - text);
}

WCHAR *wcscpy(WCHAR *destination, const WCHAR *source)
{
    WCHAR *out = destination;
    // The test looks at the unit just copied, so the terminator is copied too before the loop
    // ends.
    while ((*out++ = *source++) != 0) {
    }
    return destination;
}

WCHAR *wcsncpy(WCHAR *destination, const WCHAR *source, size_t count)
{
    size_t i = 0;
    for (; i < count && source[i] != 0; ++i) destination[i] = source[i];
    // Fills the rest of count with zeros. When the source has count characters or more, nothing is
    // left to fill and the result has no terminator: "abcd" with count 3 leaves a, b, c.
    for (; i < count; ++i) destination[i] = 0;
    return destination;
}

WCHAR *wcscat(WCHAR *destination, const WCHAR *source)
{
    wcscpy(destination + wcslen(destination), source);
    return destination;
}

WCHAR *wcsncat(WCHAR *destination, const WCHAR *source, size_t count)
{
    WCHAR *out = destination + wcslen(destination);
    size_t i = 0;
    for (; i < count && source[i] != 0; ++i) out[i] = source[i];
    // Always terminates, unlike wcsncpy, so the destination needs up to count + 1 places from its
    // old end.
    out[i] = 0;
    return destination;
}

int wcscmp(const WCHAR *a, const WCHAR *b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    // The widening to int keeps the difference signed. A text that is the start of the other sorts
    // first: "ab" against "abc" gives 0 - 99.
    return static_cast<int>(*a) - static_cast<int>(*b);
}

int wcsncmp(const WCHAR *a, const WCHAR *b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // The zero test ends equal texts before anything past their terminators is read.
        if (a[i] != b[i] || a[i] == 0) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    }
    return 0;
}

// The terminator counts as part of the text, as in the C library.
const WCHAR *wcschr(const WCHAR *text, WCHAR c)
{
    for (;; ++text) {
        if (*text == c) return text;
        if (*text == 0) return nullptr;
    }
}

// The cast to const selects the other overload; without it this one would call itself.
WCHAR *wcschr(WCHAR *text, WCHAR c) { return const_cast<WCHAR *>(wcschr(static_cast<const WCHAR *>(text), c)); }

const WCHAR *wcsrchr(const WCHAR *text, WCHAR c)
{
    const WCHAR *found = nullptr;
    for (;; ++text) {
        // Tested before the end check, so searching for 0 finds the terminator.
        if (*text == c) found = text;
        if (*text == 0) return found;
    }
}

WCHAR *wcsrchr(WCHAR *text, WCHAR c) { return const_cast<WCHAR *>(wcsrchr(static_cast<const WCHAR *>(text), c)); }

const WCHAR *wcsstr(const WCHAR *text, const WCHAR *part)
{
    if (*part == 0) return text;
    for (; *text != 0; ++text) {
        if (*text != *part) continue;
        // The first unit has matched already. The comparison also stops at the end of text, since
        // its NUL differs from the nonzero unit of part.
        size_t i = 1;
        while (part[i] != 0 && text[i] == part[i]) ++i;
        if (part[i] == 0) return text;
    }
    return nullptr;
}

WCHAR *wcsstr(WCHAR *text, const WCHAR *part)
{
    return const_cast<WCHAR *>(wcsstr(static_cast<const WCHAR *>(text), part));
}

namespace {
// The set's own terminator is not a member, so 0 is never found.
bool InSet(WCHAR c, const WCHAR *set)
{
    for (; *set != 0; ++set) {
        if (*set == c) return true;
    }
    return false;
}
} // namespace

const WCHAR *wcspbrk(const WCHAR *text, const WCHAR *set)
{
    for (; *text != 0; ++text) {
        if (InSet(*text, set)) return text;
    }
    return nullptr;
}

WCHAR *wcspbrk(WCHAR *text, const WCHAR *set)
{
    return const_cast<WCHAR *>(wcspbrk(static_cast<const WCHAR *>(text), set));
}

size_t wcsspn(const WCHAR *text, const WCHAR *set)
{
    size_t n = 0;
    while (text[n] != 0 && InSet(text[n], set)) ++n;
    return n;
}

size_t wcscspn(const WCHAR *text, const WCHAR *set)
{
    size_t n = 0;
    while (text[n] != 0 && !InSet(text[n], set)) ++n;
    return n;
}

// Cuts the text up in place, so it must be writable. The first call passes the text, later ones
// NULL to go on from *context; the delimiters may differ between calls.
WCHAR *wcstok(WCHAR *text, const WCHAR *delimiters, WCHAR **context)
{
    if (text == nullptr) text = *context;
    if (text == nullptr) return nullptr;
    // Skips a whole run of delimiters, so there are no empty tokens: "a,,b" gives "a", then "b".
    text += wcsspn(text, delimiters);
    if (*text == 0) {
        *context = text;
        return nullptr;
    }
    WCHAR *end = text + wcscspn(text, delimiters);
    // A delimiter is overwritten to end the token and the next call starts after it. At the end of
    // the text the context stays on the NUL, so the next call returns NULL instead of reading past
    // it.
    if (*end != 0) {
        *end = 0;
        *context = end + 1;
    } else {
        *context = end;
    }
    return text;
}
