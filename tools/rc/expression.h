// Integer expressions of scripts and #if lines, with C's operators and
// precedence; names are #define'd values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lexer.h"

namespace rc {

// Where an expression reads its tokens from.
class TokenStream {
public:
    virtual ~TokenStream() = default;
    virtual const Token &Peek() = 0;
    virtual Token Take() = 0;
};

class VectorTokenStream : public TokenStream {
public:
    explicit VectorTokenStream(std::vector<Token> tokens, SourcePosition end);
    const Token &Peek() override;
    Token Take() override;

private:
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    Token end_;
};

// How names are looked up: the body of a #define, or null when undefined.
// The resolver throws for a name that is defined but holds no usable value.
using DefineResolver = std::function<const std::vector<Token> *(const Token &name)>;

struct ExpressionContext {
    DefineResolver resolve;
    std::function<bool(const std::string &name)> isDefined;
    bool conditional = false; // #if: undefined names are 0, defined(NAME) works
};

// Reads one expression from the stream; stops at the first token that cannot
// continue it.
std::int64_t EvaluateExpression(TokenStream &tokens, const ExpressionContext &context);

// Whether the token can begin an expression.
bool StartsExpression(const Token &token);

} // namespace rc
