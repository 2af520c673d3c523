/*
 * Splits a script or header into tokens, one for each call of Next, which skips blanks and
 * comments and then chooses a reader by the first character. The readers share pos_ and line_:
 * each moves pos_ past what it used and counts the line ends it crosses. atLineStart_ records
 * whether something other than blanks and comments has been met on the line, because a # starts a
 * directive only before that. In header-only mode just the directives come out and other lines are
 * passed over. Bad input is thrown as RcError with file and line.
 */
#include "lexer.h"

#include <cctype>

#include "source_text.h"

namespace rc {

namespace {
// The cast matters here and below: the character functions are undefined for negative values,
// which bytes of UTF-8 text have where char is signed.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// Gives -1 for anything that is no hex digit. ReadNumber uses it for all bases and compares the
// result with the base.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

Lexer::Lexer(std::string file, std::string text, bool headerOnly)
    : file_(std::move(file)), text_(std::move(text)), headerOnly_(headerOnly)
{
}

// Reports the current line; for comments and strings the position of their start is thrown
// instead.
void Lexer::Fail(const std::string &message) const { throw RcError({file_, line_}, message); }

// The zero past the end lets callers look ahead without a bounds check. A zero in the text looks
// the same, so loops test pos_ against the size.
char Lexer::Peek(std::size_t ahead) const
{
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
}

// Blanks, line ends and both comment forms; keeps track of the line start.
void Lexer::SkipBlanksAndComments()
{
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == '\n') {
            ++line_;
            ++pos_;
            atLineStart_ = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos_;
        } else if (c == '/' && Peek(1) == '/') {
            // The line end is left for the next round, which counts it and sets atLineStart_.
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
        } else if (c == '/' && Peek(1) == '*') {
            // Kept for the message, since line_ has reached the end of the text by the time the
            // comment proves unterminated.
            int startLine = line_;
            pos_ += 2;
            while (pos_ < text_.size() && !(text_[pos_] == '*' && Peek(1) == '/')) {
                // atLineStart_ is left alone, so a directive may follow a comment that began its
                // line.
                if (text_[pos_] == '\n')
                    ++line_;
                ++pos_;
            }
            if (pos_ >= text_.size())
                throw RcError({file_, startLine}, "unterminated comment");
            pos_ += 2;
        } else {
            return;
        }
    }
}

// A line of C or C++ in a header: passed over, minding literals and comments
// so that neither hides or fakes a line end.
void Lexer::SkipHeaderLine()
{
    while (pos_ < text_.size() && text_[pos_] != '\n') {
        char c = text_[pos_];
        if (c == '"' || c == '\'') {
            ++pos_;
            // A quote without a partner, such as the one in 1'000, is given up at the line end, so
            // the next line is still examined for directives.
            while (pos_ < text_.size() && text_[pos_] != c && text_[pos_] != '\n') {
                // Passes the escaped character too, so that \" does not end the literal.
                if (text_[pos_] == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] != '\n')
                    ++pos_;
                ++pos_;
            }
            if (pos_ < text_.size() && text_[pos_] == c)
                ++pos_;
        } else if (c == '/' && (Peek(1) == '/' || Peek(1) == '*')) {
            // A block comment may end on a later line, so the rest is handed back to Next. A #
            // after it on that line is no directive, because atLineStart_ is already false unless
            // a line end followed.
            SkipBlanksAndComments();
            return;
        } else {
            ++pos_;
        }
    }
}

// Returns the whole directive as one token: its text is everything after the #, with continued
// lines joined and comments removed.
Token Lexer::ReadDirective()
{
    Token token;
    token.kind = TokenKind::Directive;
    // Taken before any continuation is joined, so the token carries the line of the #.
    token.where = {file_, line_};
    ++pos_; // '#'
    std::string body;
    while (pos_ < text_.size() && text_[pos_] != '\n') {
        char c = text_[pos_];
        if (c == '\\' && (Peek(1) == '\n' || (Peek(1) == '\r' && Peek(2) == '\n'))) {
            // Steps over the backslash and the line end, three characters with a carriage return
            // and two without. The blank put in keeps the words on both sides apart.
            pos_ += Peek(1) == '\r' ? 3 : 2;
            ++line_;
            body += ' ';
        } else if (c == '/' && Peek(1) == '/') {
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
        } else if (c == '/' && Peek(1) == '*') {
            pos_ += 2;
            // A block comment may run over line ends without ending the directive.
            while (pos_ < text_.size() && !(text_[pos_] == '*' && Peek(1) == '/')) {
                if (text_[pos_] == '\n')
                    ++line_;
                ++pos_;
            }
            if (pos_ >= text_.size())
                throw RcError(token.where, "unterminated comment");
            pos_ += 2;
            body += ' ';
        } else if (c == '"') {
            // Keep a quoted include name whole, comment starts and all.
            body += c;
            ++pos_;
            // Backslashes are copied as they stand, so a path with them survives; a missing
            // closing quote is not reported here.
            while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n')
                body += text_[pos_++];
            if (pos_ < text_.size() && text_[pos_] == '"')
                body += text_[pos_++];
        } else {
            if (c != '\r')
                body += c;
            ++pos_;
        }
    }
    token.text = body;
    return token;
}

// The number takes part as its value, while text keeps the spelling with prefix and suffix.
Token Lexer::ReadNumber()
{
    Token token;
    token.kind = TokenKind::Number;
    token.where = {file_, line_};
    std::size_t start = pos_;
    std::uint64_t value = 0;
    int base = 10;
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
        base = 16;
        pos_ += 2;
        // Refuses a bare 0x, which would otherwise pass as zero.
        if (HexValue(Peek()) < 0)
            Fail("bad number '" + text_.substr(start, pos_ - start) + "'");
    } else if (Peek() == '0') {
        // pos_ stays on the 0, so a lone 0 is read as a digit like any other. 010 gives 8, and 08
        // is refused.
        base = 8;
    }
    while (pos_ < text_.size() && IsIdentChar(text_[pos_])) {
        char c = text_[pos_];
        int digit = HexValue(c);
        // Suffix letters end the digits and must be let through before the digit check, which
        // would refuse them.
        if (c == 'u' || c == 'U' || c == 'l' || c == 'L')
            break;
        if (digit < 0 || digit >= base)
            Fail("bad number '" + text_.substr(start, pos_ - start + 1) + "'");
        value = value * base + digit;
        // Checked after each digit, so value is at most 0xFFFFFFFF before the next step and the
        // 64-bit sum cannot overflow.
        if (value > 0xFFFFFFFFu)
            Fail("number out of range");
        ++pos_;
    }
    while (Peek() == 'u' || Peek() == 'U' || Peek() == 'l' || Peek() == 'L')
        ++pos_;
    // Something may still follow the suffix, as in 10Lx.
    if (IsIdentChar(Peek()))
        Fail("bad number '" + text_.substr(start, pos_ - start + 1) + "'");
    token.number = static_cast<std::uint32_t>(value);
    token.text = text_.substr(start, pos_ - start);
    return token;
}

// Entered on the backslash and leaves pos_ after the escape, so ReadString goes on with the next
// character.
void Lexer::ReadEscape(std::u16string &out)
{
    ++pos_; // backslash
    char c = Peek();
    switch (c) {
    case 'n': out.push_back(u'\n'); ++pos_; return;
    case 't': out.push_back(u'\t'); ++pos_; return;
    case 'r': out.push_back(u'\r'); ++pos_; return;
    case '0': out.push_back(u'\0'); ++pos_; return;
    case '\\': out.push_back(u'\\'); ++pos_; return;
    case '"': out.push_back(u'"'); ++pos_; return;
    case 'x':
    case 'u': {
        ++pos_;
        // Both forms stop at four digits, which fill one UTF-16 unit. \x takes as many as it
        // finds: \x41 is A, but \x41BC is the single unit 0x41BC.
        int maxDigits = 4;
        int digits = 0;
        char16_t value = 0;
        while (digits < maxDigits && HexValue(Peek()) >= 0) {
            value = static_cast<char16_t>(value * 16 + HexValue(Peek()));
            ++pos_;
            ++digits;
        }
        if (digits == 0 || (c == 'u' && digits != 4))
            Fail(std::string("bad escape '\\") + c + "': " + (c == 'u' ? "four" : "one to four") +
                 " hex digits expected");
        out.push_back(value);
        return;
    }
    default:
        // A line end or the end of the text is left out of the message, as it could not be shown.
        Fail(std::string("bad escape '\\") + (c == '\n' || c == '\0' ? std::string("") : std::string(1, c)) + "'");
    }
}

// Entered on the quote, any L or u before it already passed. The content goes into the token's
// string field and not its text.
Token Lexer::ReadString()
{
    Token token;
    token.kind = TokenKind::String;
    token.where = {file_, line_};
    ++pos_; // opening quote
    while (true) {
        if (pos_ >= text_.size() || text_[pos_] == '\n')
            throw RcError(token.where, "unterminated string");
        char c = text_[pos_];
        if (c == '"') {
            // Looks one character ahead before ending the string: "a""b" gives a"b.
            if (Peek(1) == '"') { // "" is a quote, as resource scripts write it
                token.string.push_back(u'"');
                pos_ += 2;
                continue;
            }
            ++pos_;
            break;
        }
        if (c == '\\') {
            ReadEscape(token.string);
        } else if (c == '\r' && Peek(1) == '\n') {
            // Drops the return, so the next round meets the line end and reports the string as
            // unterminated.
            ++pos_;
        } else {
            // Decoding moves pos_ past the whole UTF-8 sequence; a character above 0xFFFF becomes
            // two units.
            AppendUtf16(token.string, DecodeUtf8(text_, pos_));
        }
    }
    return token;
}

Token Lexer::Next()
{
    // Goes round again only after a skipped header line; every other path returns or throws.
    while (true) {
        SkipBlanksAndComments();
        Token token;
        token.where = {file_, line_};
        if (pos_ >= text_.size()) {
            token.kind = TokenKind::End;
            return token;
        }
        char c = text_[pos_];
        if (c == '#' && atLineStart_) {
            token = ReadDirective();
            atLineStart_ = true;
            return token;
        }
        if (headerOnly_) {
            // Cleared before skipping, so a # later on the same line is not taken for a directive;
            // the next line end sets it again.
            atLineStart_ = false;
            SkipHeaderLine();
            continue;
        }
        atLineStart_ = false;
        if (IsIdentStart(c)) {
            // Tested before identifiers, otherwise the prefix would come out as a name of its own.
            // The quote must follow directly.
            if ((c == 'L' || c == 'u') && Peek(1) == '"') { // L"..." and u"..." are the same wide text
                ++pos_;
                return ReadString();
            }
            token.kind = TokenKind::Identifier;
            std::size_t start = pos_;
            while (pos_ < text_.size() && IsIdentChar(text_[pos_]))
                ++pos_;
            token.text = text_.substr(start, pos_ - start);
            return token;
        }
        if (std::isdigit(static_cast<unsigned char>(c)))
            return ReadNumber();
        if (c == '"')
            return ReadString();
        static const std::string kPunct = ",(){}+-*/%|&^~!<>";
        static const char *const kTwoCharPunct[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
        token.kind = TokenKind::Punct;
        // The pairs go first, or << would be read as two separate tokens. A single = is not in
        // kPunct, so it is refused unless it is part of a pair.
        for (const char *two : kTwoCharPunct) {
            if (c == two[0] && Peek(1) == two[1]) {
                token.text = two;
                pos_ += 2;
                return token;
            }
        }
        if (kPunct.find(c) != std::string::npos) {
            token.text = std::string(1, c);
            ++pos_;
            return token;
        }
        // Decodes through a copy, which leaves pos_ on the character being reported.
        std::size_t at = pos_;
        char32_t shown = DecodeUtf8(text_, at);
        // The range check comes first because isprint accepts only values that fit an unsigned
        // char; other characters are reported without being shown.
        Fail(shown < 0x80 && std::isprint(static_cast<int>(shown))
                 ? std::string("unexpected character '") + c + "'"
                 : "unexpected character");
    }
}

} // namespace rc
