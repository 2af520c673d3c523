/*
 * Computes the value of an integer expression straight from a token stream by recursive descent,
 * without building a tree. Binary works through the precedence levels down to Unary and Primary,
 * and each takes the tokens it uses. A name is evaluated by a nested Evaluator over the body of
 * its #define, and all nested evaluators share one set of names in progress, which is how a
 * circular definition is found. The first token that cannot continue the expression stays in the
 * stream for the caller, and errors are thrown as RcError with a position.
 */
#include "expression.h"

#include <set>

namespace rc {

// The end position is given to the End token, so an error for tokens that run out still points to
// a place in the source.
VectorTokenStream::VectorTokenStream(std::vector<Token> tokens, SourcePosition end) : tokens_(std::move(tokens))
{
    end_.kind = TokenKind::End;
    end_.where = std::move(end);
}

const Token &VectorTokenStream::Peek() { return next_ < tokens_.size() ? tokens_[next_] : end_; }

// At the end next_ stays put, so further calls keep returning the End token.
Token VectorTokenStream::Take() { return next_ < tokens_.size() ? tokens_[next_++] : end_; }

// Has to agree with what Unary and Primary accept as a first token. An identifier counts even if
// it turns out to be undefined.
bool StartsExpression(const Token &token)
{
    if (token.kind == TokenKind::Number || token.kind == TokenKind::Identifier)
        return true;
    return token.kind == TokenKind::Punct &&
           (token.text == "(" || token.text == "-" || token.text == "+" || token.text == "~" || token.text == "!");
}

namespace {

// Holds only references, so the stream, context and set must outlive it.
class Evaluator {
public:
    Evaluator(TokenStream &tokens, const ExpressionContext &context, std::set<std::string> &expanding)
        : tokens_(tokens), context_(context), expanding_(expanding)
    {
    }

    std::int64_t Parse() { return Binary(0); }

private:
    bool IsPunct(const char *text) { return tokens_.Peek().kind == TokenKind::Punct && tokens_.Peek().text == text; }

    // Binary operators by C precedence, loosest first.
    std::int64_t Binary(int level)
    {
        // The index is the precedence level. In 1 + 2 * 3 level 8 reads 1, takes the plus and asks
        // level 9 for its right side, which returns 6, so the sum is 7.
        static const std::vector<std::vector<std::string>> kLevels = {
            {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"},
            {"*", "/", "%"}};
        if (level == static_cast<int>(kLevels.size()))
            return Unary();
        std::int64_t left = Binary(level + 1);
        while (true) {
            const Token &next = tokens_.Peek();
            if (next.kind != TokenKind::Punct)
                return left;
            bool found = false;
            for (const auto &op : kLevels[level])
                found = found || next.text == op;
            if (!found)
                return left;
            // A copy, because the operator's position is still needed for errors after the right
            // side has been read.
            Token op = tokens_.Take();
            // Reading the right side one level tighter groups equal operators from the left: 10 -
            // 4 - 3 becomes 6 - 3 and gives 3, not 9.
            std::int64_t right = Binary(level + 1);
            left = Apply(op, left, right);
        }
    }

    std::int64_t Apply(const Token &op, std::int64_t a, std::int64_t b)
    {
        const std::string &o = op.text;
        if ((o == "/" || o == "%") && b == 0)
            throw RcError(op.where, "division by zero");
        // C++ defines a shift of a 64-bit value only for counts from 0 to 63.
        if ((o == "<<" || o == ">>") && (b < 0 || b > 63))
            throw RcError(op.where, "shift out of range");
        if (o == "||") return (a || b) ? 1 : 0;
        if (o == "&&") return (a && b) ? 1 : 0;
        if (o == "|") return a | b;
        if (o == "^") return a ^ b;
        if (o == "&") return a & b;
        if (o == "==") return a == b;
        if (o == "!=") return a != b;
        if (o == "<") return a < b;
        if (o == ">") return a > b;
        if (o == "<=") return a <= b;
        if (o == ">=") return a >= b;
        // Shifted as unsigned, since bits pushed into or past the sign bit are no error there.
        if (o == "<<") return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << b);
        if (o == ">>") return a >> b;
        if (o == "+") return a + b;
        if (o == "-") return a - b;
        if (o == "*") return a * b;
        if (o == "/") return a / b;
        return a % b;
    }

    // Calls itself for the operand, so signs can be stacked, and binds tighter than any binary
    // operator: -2 + 3 is 1.
    std::int64_t Unary()
    {
        const Token &next = tokens_.Peek();
        if (next.kind == TokenKind::Punct) {
            if (next.text == "-") { tokens_.Take(); return -Unary(); }
            if (next.text == "+") { tokens_.Take(); return Unary(); }
            if (next.text == "~") { tokens_.Take(); return ~Unary(); }
            if (next.text == "!") { tokens_.Take(); return !Unary(); }
        }
        return Primary();
    }

    std::int64_t Primary()
    {
        Token token = tokens_.Take();
        if (token.kind == TokenKind::Number)
            return token.number;
        if (token.kind == TokenKind::Punct && token.text == "(") {
            // Brackets start again at the loosest level, so any expression fits inside.
            std::int64_t value = Binary(0);
            Expect(")", token);
            return value;
        }
        if (token.kind == TokenKind::Identifier) {
            // In a script, where conditional is false, the word is looked up like any other name.
            if (context_.conditional && token.text == "defined")
                return Defined();
            const std::vector<Token> *body = context_.resolve(token);
            if (!body) {
                if (context_.conditional)
                    return 0;
                throw RcError(token.where, "unknown name '" + token.text + "'");
            }
            // With A defined as B and B as A, A is still in the set when it comes up again;
            // without this check the recursion would not end.
            if (expanding_.count(token.text))
                throw RcError(token.where, "'" + token.text + "' refers to itself");
            expanding_.insert(token.text);
            // The body is evaluated on its own as one value: with A defined as 1 + 2, A * 3 is 9.
            // An empty body fails as a missing expression at the place where the name was used.
            VectorTokenStream inner(*body, token.where);
            Evaluator evaluator(inner, context_, expanding_);
            std::int64_t value = evaluator.Parse();
            // Tokens left over mean that the body is more than one expression.
            if (inner.Peek().kind != TokenKind::End)
                throw RcError(token.where, "'" + token.text + "' is not a number");
            // Only names still being expanded belong in the set; left in, the second A of A + A
            // would pass for a circular definition.
            expanding_.erase(token.text);
            return value;
        }
        if (token.kind == TokenKind::End)
            throw RcError(token.where, "expression expected");
        throw RcError(token.where, "unexpected '" + Shown(token) + "' in an expression");
    }

    // Takes NAME or (NAME). The name is not resolved, so one that is defined without a usable
    // value can still be asked about.
    std::int64_t Defined()
    {
        bool parenthesised = IsPunct("(");
        Token open;
        if (parenthesised)
            open = tokens_.Take();
        Token name = tokens_.Take();
        if (name.kind != TokenKind::Identifier)
            throw RcError(name.where, "name expected after 'defined'");
        if (parenthesised)
            Expect(")", open);
        return context_.isDefined(name.text) ? 1 : 0;
    }

    void Expect(const char *text, const Token &opened)
    {
        // When the tokens have run out, the opening bracket is the more useful place to report.
        if (!IsPunct(text))
            throw RcError(tokens_.Peek().kind == TokenKind::End ? opened.where : tokens_.Peek().where,
                          std::string("'") + text + "' expected");
        tokens_.Take();
    }

    static std::string Shown(const Token &token)
    {
        // A string token carries its content in another field, and its text is empty.
        return token.kind == TokenKind::String ? std::string("string") : token.text;
    }

    TokenStream &tokens_;
    const ExpressionContext &context_;
    std::set<std::string> &expanding_;
};

} // namespace

std::int64_t EvaluateExpression(TokenStream &tokens, const ExpressionContext &context)
{
    std::set<std::string> expanding;
    Evaluator evaluator(tokens, context, expanding);
    return evaluator.Parse();
}

} // namespace rc
