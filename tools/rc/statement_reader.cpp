/*
 * Supplies the token checks and the little-endian output shared by the block statements.
 * StatementReader works directly on the parser's token stream: the Peek helpers leave it in place,
 * while the others consume what they accept and throw at the offending token. Open and AtClose
 * work as a pair around a block's items. BinaryWriter appends to one byte buffer, so calls must
 * follow the order of the fields in the output.
 */
#include "statement_reader.h"

namespace rc {

std::string StatementReader::Describe(const Token &token)
{
    switch (token.kind) {
    case TokenKind::End: return "the end of the script";
    case TokenKind::String: return "a string";
    default: return "'" + token.text + "'";
    }
}

// Always throws, and callers rely on it: the code after a Fail call assumes that the check passed.
void StatementReader::Fail(const Token &at, const std::string &message) const { throw RcError(at.where, message); }

bool StatementReader::PeekWord(const char *word)
{
    const Token &next = tokens_.Peek();
    return next.kind == TokenKind::Identifier && next.text == word;
}

bool StatementReader::PeekPunct(const char *punct)
{
    const Token &next = tokens_.Peek();
    return next.kind == TokenKind::Punct && next.text == punct;
}

bool StatementReader::TakePunct(const char *punct)
{
    if (!PeekPunct(punct)) return false;
    tokens_.Take();
    return true;
}

void StatementReader::ExpectComma(const char *what)
{
    if (!TakePunct(","))
        Fail(tokens_.Peek(), std::string("',' expected before ") + what + ", found " + Describe(tokens_.Peek()));
}

Token StatementReader::ExpectString(const char *what)
{
    Token token = tokens_.Take();
    if (token.kind != TokenKind::String) Fail(token, std::string(what) + " expected, found " + Describe(token));
    return token;
}

std::int64_t StatementReader::Number(const char *what, std::int64_t low, std::int64_t high)
{
    // A copy, because evaluation consumes the token and the range error still needs its position.
    Token first = tokens_.Peek();
    if (!StartsExpression(first)) Fail(first, std::string(what) + " expected, found " + Describe(first));
    std::int64_t value = EvaluateExpression(tokens_, tokens_.StatementContext());
    if (value < low || value > high)
        Fail(first, std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(low) + "-" +
                        std::to_string(high));
    return value;
}

// Starts from the defaults and applies terms from left to right, so NOT can clear a default bit.
// With defaults 0x5, the text NOT 0x1 | 0x8 gives first 0x4, then 0xC.
std::uint32_t StatementReader::Style(const char *what, std::uint32_t defaults)
{
    std::uint32_t style = defaults;
    while (true) {
        bool remove = false;
        if (PeekWord("NOT")) {
            tokens_.Take();
            remove = true;
        }
        // One term: a name, a number or a parenthesised expression, so that
        // '|' and NOT stay the style's own operators.
        Token first = tokens_.Peek();
        std::vector<Token> term;
        // Leading signs belong to the term, so they are collected before its kind is decided.
        while (first.kind == TokenKind::Punct && (first.text == "-" || first.text == "~")) {
            term.push_back(tokens_.Take());
            first = tokens_.Peek();
        }
        if (first.kind == TokenKind::Punct && first.text == "(") {
            int depth = 0;
            // The first token taken is the opening parenthesis, which raises depth to 1; the loop
            // ends at its match, past any nested pairs.
            do {
                Token token = tokens_.Take();
                if (token.kind == TokenKind::End) Fail(first, "')' expected");
                if (token.kind == TokenKind::Punct && token.text == "(") ++depth;
                if (token.kind == TokenKind::Punct && token.text == ")") --depth;
                term.push_back(std::move(token));
            } while (depth > 0);
        } else if (first.kind == TokenKind::Number || first.kind == TokenKind::Identifier) {
            term.push_back(tokens_.Take());
        } else {
            Fail(first, std::string(what) + " expected, found " + Describe(first));
        }
        VectorTokenStream stream(std::move(term), first.where);
        std::int64_t value = EvaluateExpression(stream, tokens_.StatementContext());
        // Leftover tokens mean that the collected term was not one complete expression.
        if (stream.Peek().kind != TokenKind::End) Fail(first, std::string("bad ") + what);
        // Negative values are allowed down to the signed 32-bit limit and keep their bit pattern:
        // -2 becomes 0xFFFFFFFE.
        if (value < -0x80000000ll || value > 0xFFFFFFFFll)
            Fail(first, std::string(what) + " " + std::to_string(value) + " does not fit 32 bits");
        auto bits = static_cast<std::uint32_t>(value);
        style = remove ? (style & ~bits) : (style | bits);
        if (TakePunct("|")) continue;
        const Token &next = tokens_.Peek();
        // A comma, a brace, a word or the end of the script may follow a style. Other punctuation,
        // such as '+', is refused here instead of being left to confuse the next field.
        if (next.kind == TokenKind::Punct && next.text != "," && next.text != "}" && next.text != "{")
            Fail(next, std::string("only '|' and NOT join the terms of a ") + what + "; put other arithmetic in parentheses");
        return style;
    }
}

void StatementReader::SkipMemoryOptions()
{
    static const char *const kOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD",
                                           "LOADONCALL"};
    // Passes repeat until one skips nothing, so the options may come in any order and more than
    // once.
    while (true) {
        bool skipped = false;
        for (const char *option : kOptions) {
            if (PeekWord(option)) {
                tokens_.Take();
                skipped = true;
            }
        }
        if (!skipped) return;
    }
}

// The caller keeps the returned token and hands it to AtClose, which derives the matching close
// from it.
Token StatementReader::Open(const char *statement)
{
    Token open = tokens_.Take();
    if (!(open.kind == TokenKind::Punct && open.text == "{") && !(open.kind == TokenKind::Identifier && open.text == "BEGIN"))
        Fail(open, std::string("BEGIN expected in ") + statement + ", found " + Describe(open));
    return open;
}

// Meant to be asked before each item: it consumes the close when found and otherwise leaves the
// item untouched. A missing close is reported at the opening token.
bool StatementReader::AtClose(const Token &open)
{
    bool brace = open.kind == TokenKind::Punct;
    if ((brace && PeekPunct("}")) || (!brace && PeekWord("END"))) {
        tokens_.Take();
        return true;
    }
    if (tokens_.Peek().kind == TokenKind::End) Fail(open, std::string("block without ") + (brace ? "'}'" : "END"));
    return false;
}

// Low byte first: 0x1234 is stored as 34 12.
void BinaryWriter::Word(std::uint16_t value)
{
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void BinaryWriter::Dword(std::uint32_t value)
{
    // The low word goes first, so 0x12345678 is stored as 78 56 34 12.
    Word(static_cast<std::uint16_t>(value));
    Word(static_cast<std::uint16_t>(value >> 16));
}

// Ends with a zero word, so an empty text still takes two bytes.
void BinaryWriter::Text(const std::u16string &text)
{
    for (char16_t c : text) Word(static_cast<std::uint16_t>(c));
    Word(0);
}

// Counts from the start of the buffer: 5 bytes grow to 8, and 8 stay 8.
void BinaryWriter::AlignToDword()
{
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
}

} // namespace rc
