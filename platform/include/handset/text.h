// Handset text: the wide-string functions under the handset's names, the
// formatter, character classes and UTF-16/UTF-8 conversion.
//
// All of them take and give WCHAR (char16_t). They are overloads distinct from
// libc's wchar_t functions of the same names, so handset text never reaches
// libc and <cwchar> may be included beside this header. A call whose every
// argument is a null pointer literal is ambiguous with libc's; pass a typed
// pointer. The character functions (towlower, iswspace, ...) take a WCHAR:
// beside <cwctype>, an int or wchar_t argument is ambiguous; cast it.
//
// Case-insensitive comparison and towlower/towupper use the simple case
// mappings of the Basic Multilingual Plane (one character to one character).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "handset/types.h"

// ---- Length, copy, concatenation (the C library's rules, on WCHAR) ----
HANDSET_API size_t wcslen(const WCHAR *text);
HANDSET_API WCHAR *wcscpy(WCHAR *destination, const WCHAR *source);
// Copies at most count characters; pads with NULs; no terminator when the
// source has count characters or more.
HANDSET_API WCHAR *wcsncpy(WCHAR *destination, const WCHAR *source, size_t count);
HANDSET_API WCHAR *wcscat(WCHAR *destination, const WCHAR *source);
// Appends at most count characters, then always a terminator.
HANDSET_API WCHAR *wcsncat(WCHAR *destination, const WCHAR *source, size_t count);

// ---- Comparison: <0, 0, >0 by code unit; the i forms fold case first ----
HANDSET_API int wcscmp(const WCHAR *a, const WCHAR *b);
HANDSET_API int wcsncmp(const WCHAR *a, const WCHAR *b, size_t count);
HANDSET_API int _wcsicmp(const WCHAR *a, const WCHAR *b);
HANDSET_API int _wcsnicmp(const WCHAR *a, const WCHAR *b, size_t count);

// ---- Searches (const and non-const forms, as C++ declares them) ----
HANDSET_API const WCHAR *wcschr(const WCHAR *text, WCHAR c);
HANDSET_API WCHAR *wcschr(WCHAR *text, WCHAR c);
HANDSET_API const WCHAR *wcsrchr(const WCHAR *text, WCHAR c);
HANDSET_API WCHAR *wcsrchr(WCHAR *text, WCHAR c);
HANDSET_API const WCHAR *wcsstr(const WCHAR *text, const WCHAR *part);
HANDSET_API WCHAR *wcsstr(WCHAR *text, const WCHAR *part);
HANDSET_API const WCHAR *wcspbrk(const WCHAR *text, const WCHAR *set);
HANDSET_API WCHAR *wcspbrk(WCHAR *text, const WCHAR *set);
HANDSET_API size_t wcsspn(const WCHAR *text, const WCHAR *set);
HANDSET_API size_t wcscspn(const WCHAR *text, const WCHAR *set);

// Re-entrant tokeniser: text on the first call, NULL after; context keeps the
// place. Runs of delimiters separate tokens; empty tokens never appear.
HANDSET_API WCHAR *wcstok(WCHAR *text, const WCHAR *delimiters, WCHAR **context);

// ---- Characters ----
HANDSET_API WCHAR towlower(WCHAR c);
HANDSET_API WCHAR towupper(WCHAR c);

// Character classes of iswctype, the handset's values.
#define _UPPER 0x0001
#define _LOWER 0x0002
#define _DIGIT 0x0004
#define _SPACE 0x0008
#define _PUNCT 0x0010
#define _CONTROL 0x0020
#define _BLANK 0x0040
#define _HEX 0x0080
#define _ALPHA 0x0103
// Honours _SPACE (Unicode white space), _BLANK (space and tab), _DIGIT and
// _HEX (ASCII digits); other classes fail loudly and give 0.
HANDSET_API int iswctype(WCHAR c, WORD classes);
HANDSET_API int iswspace(WCHAR c);
HANDSET_API int iswdigit(WCHAR c);

// ---- Numbers: 32-bit results as on the handset ----
// Leading white space, a sign, base 0 (prefix 0x or 0 chooses) or 2..36;
// out-of-range values saturate; no digits gives 0 with *end = text.
HANDSET_API LONG wcstol(const WCHAR *text, WCHAR **end, int base);
HANDSET_API ULONG wcstoul(const WCHAR *text, WCHAR **end, int base);
HANDSET_API int _wtoi(const WCHAR *text);
HANDSET_API LONG _wtol(const WCHAR *text);

// ---- The handset's string calls (NULL counts as the empty text) ----
// Steps over one character (a surrogate pair is one); stays on the NUL.
HANDSET_API LPWSTR CharNextW(LPCWSTR current);
// Steps back one character, never before start.
HANDSET_API LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current);
HANDSET_API int lstrlenW(LPCWSTR text);
HANDSET_API LPWSTR lstrcpyW(LPWSTR destination, LPCWSTR source);
// Copies at most maxLength - 1 characters and a NUL; maxLength 0 writes nothing.
HANDSET_API LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int maxLength);
HANDSET_API LPWSTR lstrcatW(LPWSTR destination, LPCWSTR source);
// -1, 0 or 1.
HANDSET_API int lstrcmpW(LPCWSTR a, LPCWSTR b);
HANDSET_API int lstrcmpiW(LPCWSTR a, LPCWSTR b);

// ---- Formatting ----
// The handset's wsprintfW rules: %s and %ls wide (const WCHAR*), %hs narrow
// (const char*, UTF-8), %c (a WCHAR passed as int), %hc (a char), %d %i %u %x
// %X (32 bits; the l size is 32 bits too, so %lu takes a DWORD), %%; flags
// '-', '0', '#'; a width; a precision as the minimum digits of a number or the
// most characters of a string. No floating conversions. A NULL string prints
// "(null)". An unknown conversion is copied as it stands (and asserts in debug
// builds). A CWideString must be passed as (const WCHAR *).
//
// wsprintfW/wvsprintfW write at most 1024 characters including the NUL.
// Results return the characters stored, without the NUL; longer output is cut.
HANDSET_API int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
HANDSET_API int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
// The same with an explicit buffer size in characters (at most size - 1 and a
// NUL; size 0 writes nothing).
HANDSET_API int wnsprintfW(LPWSTR buffer, int size, LPCWSTR format, ...);
HANDSET_API int wvnsprintfW(LPWSTR buffer, int size, LPCWSTR format, va_list args);

// The C library's bounded swprintf on the same engine, which adds %f (flags
// '+' and ' ' too): at most count - 1 characters and a NUL; the count written,
// or -1 when the output was cut (the buffer then holds the cut text).
HANDSET_API int swprintf(WCHAR *buffer, size_t count, const WCHAR *format, ...);
HANDSET_API int vswprintf(WCHAR *buffer, size_t count, const WCHAR *format, va_list args);

namespace handset::text {

// The swprintf rules into a buffer of size characters (at most size - 1 and a
// NUL; size 0 writes nothing). Returns the length the whole output has, so a
// caller can size a buffer; args is consumed.
HANDSET_API size_t FormatV(WCHAR *buffer, size_t size, const WCHAR *format, va_list args);

// Simple case folding of the Basic Multilingual Plane: the form that
// case-insensitive comparison (here, file names, registry names) compares.
HANDSET_API WCHAR FoldCase(WCHAR c);

// UTF-16 <-> UTF-8. Unpaired surrogates and malformed UTF-8 become U+FFFD.
HANDSET_API std::string ToUtf8(const WCHAR *text); // NULL gives ""
HANDSET_API std::string ToUtf8(std::u16string_view text);
HANDSET_API std::u16string ToUtf16(std::string_view text);
// Buffer forms: at most size - 1 units and a NUL, never half a character;
// FALSE when the text did not fit whole (or size is 0).
HANDSET_API bool ToUtf8(const WCHAR *text, char *buffer, size_t size);
HANDSET_API bool ToUtf16(std::string_view text, WCHAR *buffer, size_t size);

} // namespace handset::text
