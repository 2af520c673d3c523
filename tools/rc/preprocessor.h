// The script as one token stream: #include of scripts and headers, #define,
// #undef, #if/#ifdef/#ifndef/#elif/#else/#endif, #pragma once, #error.
// Files ending in .h, .hh, .hpp or .hxx are headers: only their directives
// count, so code and scripts share one header of ids.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "expression.h"
#include "lexer.h"

namespace rc {

class Preprocessor : public TokenStream {
public:
    // Quoted names are looked up beside the including file, then in these
    // folders; angle-bracket names in these folders only.
    explicit Preprocessor(std::vector<std::string> includeDirs);

    void Open(const std::string &script);

    const Token &Peek() override;
    Token Take() override;

    // Names as #define left them, for expressions in statements.
    ExpressionContext StatementContext() const;
    bool IsDefined(const std::string &name) const;

    // A data file named in a statement: beside the script that names it, then
    // in the include folders.
    std::string FindDataFile(const std::string &name, const SourcePosition &where);

    // Every file read so far: scripts, headers and data files.
    const std::vector<std::string> &Dependencies() const { return dependencies_; }

private:
    struct Define {
        std::vector<Token> body;
        std::string unusable; // why the body holds no value (function-like, not C)
    };
    struct Conditional {
        SourcePosition where;
        bool active;       // this branch is taken
        bool anyTaken;     // some branch so far was taken
        bool parentActive; // the enclosing region is taken
        bool seenElse;
    };
    struct OpenFile {
        std::unique_ptr<Lexer> lexer;
        std::string path;
        std::vector<Conditional> conditionals;
    };

    Token NextFromFiles();
    void Directive(const Token &token);
    void Include(const std::string &rest, const SourcePosition &where);
    void PushFile(const std::string &path, const SourcePosition &includedFrom);
    void DefineName(const std::string &rest, const SourcePosition &where);
    bool Active() const;
    bool EvaluateCondition(const std::string &rest, const SourcePosition &where);
    const std::vector<Token> *Resolve(const Token &name) const;
    void AddDependency(const std::string &path);

    std::vector<std::string> includeDirs_;
    std::vector<OpenFile> files_;
    std::map<std::string, Define> defines_;
    std::set<std::string> onceFiles_;
    std::vector<std::string> dependencies_;
    bool havePeeked_ = false;
    Token peeked_;
    SourcePosition lastWhere_;
};

} // namespace rc
