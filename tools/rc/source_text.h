// Reading script, header and data files, and the UTF-8 to UTF-16 step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rc_error.h"

namespace rc {

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string &path);

// A script or header as text: a leading byte-order mark dropped, invalid UTF-8
// refused with the line it is on.
std::string ReadSourceText(const std::string &path, const SourcePosition &includedFrom);

// Appends the UTF-16 form of one code point (surrogate pairs above the BMP).
void AppendUtf16(std::u16string &out, char32_t codePoint);

// Decodes one UTF-8 sequence at text[pos]; advances pos. Input is already valid.
char32_t DecodeUtf8(const std::string &text, std::size_t &pos);

} // namespace rc
