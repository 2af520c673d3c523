// What the dialog, menu and soft-key bar statements share: reading their
// tokens (numbers, styles with NOT, BEGIN ... END blocks) and writing the
// little-endian binary layouts the handset reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preprocessor.h"

namespace rc {

class StatementReader {
public:
    explicit StatementReader(Preprocessor &tokens) : tokens_(tokens) {}

    const Token &Peek() { return tokens_.Peek(); }
    Token Take() { return tokens_.Take(); }

    bool PeekWord(const char *word);
    bool PeekPunct(const char *punct);
    // Takes the punctuation when it is next.
    bool TakePunct(const char *punct);
    void ExpectComma(const char *what);
    Token ExpectString(const char *what);

    // An integer expression within [low, high].
    std::int64_t Number(const char *what, std::int64_t low, std::int64_t high);
    std::uint16_t Word(const char *what) { return static_cast<std::uint16_t>(Number(what, -32768, 65535)); }
    std::int16_t Coordinate(const char *what) { return static_cast<std::int16_t>(Number(what, -32768, 32767)); }
    // Terms joined by '|', each a value to add or NOT and a value to take
    // away, applied to defaults in order.
    std::uint32_t Style(const char *what, std::uint32_t defaults);

    // Skips the memory options the platform's scripts may name (DISCARDABLE ...).
    void SkipMemoryOptions();
    // BEGIN or '{'; then AtClose takes the matching END or '}' when it is next.
    Token Open(const char *statement);
    bool AtClose(const Token &open);

    [[noreturn]] void Fail(const Token &at, const std::string &message) const;
    static std::string Describe(const Token &token);

private:
    Preprocessor &tokens_;
};

// Little-endian bytes of a resource.
class BinaryWriter {
public:
    void Word(std::uint16_t value);
    void Dword(std::uint32_t value);
    // The UTF-16 units and a terminating 0.
    void Text(const std::u16string &text);
    // Zero bytes up to the next multiple of 4 from the start.
    void AlignToDword();
    std::size_t Size() const { return bytes_.size(); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace rc
