// wsprintfW and swprintf over the one formatter.
#include <algorithm>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/text.h"
#include "text_internal.h"

namespace {
// The handset's wsprintfW writes at most 1024 characters, the NUL included.
constexpr int kHandsetFormatBound = 1024;
} // namespace

// The caller passes no size, so the buffer must have room for whatever the format yields, up to
// 1023 characters and the NUL.
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    // The result is held so that va_end runs before the return.
    const int result = wvnsprintfW(buffer, kHandsetFormatBound, format, args);
    va_end(args);
    return result;
}

int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args)
{
    return wvnsprintfW(buffer, kHandsetFormatBound, format, args);
}

int wnsprintfW(LPWSTR buffer, int size, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = wvnsprintfW(buffer, size, format, args);
    va_end(args);
    return result;
}

// A NULL format, a NULL buffer with room, or a negative size fail loudly.
int wvnsprintfW(LPWSTR buffer, int size, LPCWSTR format, va_list args)
{
    // Checked before the cast to size_t below, which would turn -1 into an enormous size.
    if (size < 0) HANDSET_UNSUPPORTED("wvnsprintfW", "a negative buffer size", ERROR_INVALID_PARAMETER, 0);
    if (size > 0 && buffer == nullptr) HANDSET_UNSUPPORTED("wvnsprintfW", "a NULL buffer", ERROR_INVALID_PARAMETER, 0);
    if (format == nullptr) {
        // Leaves an empty text behind, so a caller that ignores the failure still reads a
        // terminated buffer.
        if (size > 0) buffer[0] = 0;
        HANDSET_UNSUPPORTED("wvnsprintfW", "a NULL format", ERROR_INVALID_PARAMETER, 0);
    }
    const size_t length = handset::text::FormatCore(buffer, static_cast<size_t>(size), format, args,
                                                    handset::text::FormatRules::Handset, "wsprintfW");
    // Returns the characters written, not those needed: size 4 with a text of 6 gives 3. Size 0 is
    // kept apart because size - 1 would be negative.
    return size == 0 ? 0 : static_cast<int>(std::min(length, static_cast<size_t>(size - 1)));
}

int swprintf(WCHAR *buffer, size_t count, const WCHAR *format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = vswprintf(buffer, count, format, args);
    va_end(args);
    return result;
}

// A NULL format or a NULL buffer with room fail loudly.
int vswprintf(WCHAR *buffer, size_t count, const WCHAR *format, va_list args)
{
    if (count > 0 && buffer == nullptr) HANDSET_UNSUPPORTED("vswprintf", "a NULL buffer", ERROR_INVALID_PARAMETER, -1);
    if (format == nullptr) {
        if (count > 0) buffer[0] = 0;
        HANDSET_UNSUPPORTED("vswprintf", "a NULL format", ERROR_INVALID_PARAMETER, -1);
    }
    const size_t length =
        handset::text::FormatCore(buffer, count, format, args, handset::text::FormatRules::Library, "swprintf");
    // Unlike the wsprintfW family, a text that was cut gives -1, though the buffer still holds its
    // terminated start. A length equal to count fails too, as the NUL needs a place: "abcd" with
    // count 4 returns -1 and leaves "abc".
    if (length >= count || length > 0x7FFFFFFF) return -1;
    return static_cast<int>(length);
}

namespace handset::text {
// Returns the full length, so a caller can measure with size 0 and then provide that length plus
// one. Such a second pass needs its own copy of the va_list, since the first consumes it. A NULL
// format counts as empty text.
size_t FormatV(WCHAR *buffer, size_t size, const WCHAR *format, va_list args)
{
    if (size > 0 && buffer == nullptr) HANDSET_UNSUPPORTED("FormatV", "a NULL buffer", ERROR_INVALID_PARAMETER, 0);
    if (format == nullptr) format = u"";
    return FormatCore(buffer, size, format, args, FormatRules::Library, "FormatV");
}
} // namespace handset::text
