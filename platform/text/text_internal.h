// Shared between the text area's files.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

#include "handset/types.h"

namespace handset::text {

// One code point of UTF-8 from text[i] (i < text.size()); advances i past it,
// or past the maximal ill-formed part, which gives U+FFFD.
char32_t NextUtf8(std::string_view text, size_t &i);

enum class FormatRules {
    Handset, // wsprintfW: no floating point, flags '-', '0', '#'
    Library, // swprintf: adds %f and the flags '+' and ' '
};

// Formats into buffer: at most size - 1 characters and a NUL (nothing when
// size is 0). Returns the length of the whole output. call names the caller
// in the report of an unknown conversion.
size_t FormatCore(WCHAR *buffer, size_t size, const WCHAR *format, va_list args, FormatRules rules, const char *call);

} // namespace handset::text
