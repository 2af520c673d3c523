// Tokens of one script or header. A '#' first on a line starts a directive,
// handed over whole (continued lines joined, comments removed). In a header
// only directives count; every other line is C or C++ and passed over.
#pragma once

#include <cstdint>
#include <string>

#include "rc_error.h"

namespace rc {

enum class TokenKind { Identifier, Number, String, Punct, Directive, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;          // identifier, punctuation, directive body
    std::uint32_t number = 0;  // Number
    std::u16string string;     // String, escapes decoded
    SourcePosition where;
};

class Lexer {
public:
    Lexer(std::string file, std::string text, bool headerOnly);

    Token Next();
    const std::string &File() const { return file_; }

private:
    [[noreturn]] void Fail(const std::string &message) const;
    char Peek(std::size_t ahead = 0) const;
    void SkipBlanksAndComments();
    void SkipHeaderLine();
    Token ReadDirective();
    Token ReadNumber();
    Token ReadString();
    void ReadEscape(std::u16string &out);

    std::string file_;
    std::string text_;
    bool headerOnly_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool atLineStart_ = true;
};

} // namespace rc
