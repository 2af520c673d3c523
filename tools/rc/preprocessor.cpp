/*
 * Feeds the statement parser one stream of tokens drawn from the script and the files it includes.
 * Open files form a stack: NextFromFiles reads from the top one, hands directives to Directive,
 * drops tokens in inactive branches and pops a file at its end. Defines are shared by all files,
 * while conditionals belong to the file that opened them and must be closed there. Peek and Take
 * add one token of lookahead, and each file read or found is recorded as a dependency. Open must
 * come first, as an empty stack yields only End.
 */
#include "preprocessor.h"

#include <algorithm>
#include <filesystem>

#include "source_text.h"

namespace fs = std::filesystem;

namespace rc {

namespace {

// Counts the script itself, so at most 32 files are open at once; this is what stops a file that
// includes itself.
constexpr std::size_t kMaxIncludeDepth = 32;

// Decides whether the lexer passes over everything but directives. Case is ignored, so "IDS.H"
// counts as a header.
bool IsHeaderName(const std::string &path)
{
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".h" || ext == ".hh" || ext == ".hpp" || ext == ".hxx";
}

// The first word of a directive and what follows it.
std::pair<std::string, std::string> SplitDirective(const std::string &body)
{
    std::size_t start = body.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {"", ""};
    std::size_t end = start;
    while (end < body.size() && (std::isalnum(static_cast<unsigned char>(body[end])) || body[end] == '_'))
        ++end;
    std::size_t rest = body.find_first_not_of(" \t", end);
    std::string tail = rest == std::string::npos ? "" : body.substr(rest);
    // Trailing blanks must go, because Include tests the last character for its closing quote and
    // names are looked up exactly as they stand.
    while (!tail.empty() && (tail.back() == ' ' || tail.back() == '\t'))
        tail.pop_back();
    return {body.substr(start, end - start), tail};
}

// Lexes as a script even for text from a header, where the lexer would otherwise skip it. Each
// token gets the directive's own position, since this lexer starts counting afresh.
std::vector<Token> LexLine(const std::string &text, const SourcePosition &where)
{
    Lexer lexer(where.file, text, false);
    std::vector<Token> tokens;
    for (Token token = lexer.Next(); token.kind != TokenKind::End; token = lexer.Next()) {
        token.where = where;
        tokens.push_back(token);
    }
    return tokens;
}

bool FileExists(const fs::path &path)
{
    std::error_code error;
    // With the error code, a path that cannot be examined counts as absent and the search moves on
    // to the next candidate.
    return fs::is_regular_file(path, error);
}

} // namespace

Preprocessor::Preprocessor(std::vector<std::string> includeDirs) : includeDirs_(std::move(includeDirs))
{
    defines_["RC_INVOKED"] = Define{LexLine("1", {"<built-in>", 0}), ""};
}

void Preprocessor::Open(const std::string &script) { PushFile(script, {"<command line>", 0}); }

void Preprocessor::AddDependency(const std::string &path)
{
    if (std::find(dependencies_.begin(), dependencies_.end(), path) == dependencies_.end())
        dependencies_.push_back(path);
}

void Preprocessor::PushFile(const std::string &path, const SourcePosition &includedFrom)
{
    if (files_.size() >= kMaxIncludeDepth)
        throw RcError(includedFrom, "includes nested too deeply (an include loop?)");
    std::string canonical = fs::weakly_canonical(fs::absolute(path)).string();
    if (onceFiles_.count(canonical))
        return;
    std::string text = ReadSourceText(canonical, includedFrom);
    AddDependency(canonical);
    OpenFile file;
    file.path = canonical;
    // The lexer keeps the path as given, so messages show what the user wrote, while file.path
    // holds the canonical one.
    file.lexer = std::make_unique<Lexer>(path, std::move(text), IsHeaderName(path));
    files_.push_back(std::move(file));
}

// Looking at the innermost conditional is enough, because its active state already includes its
// parent's. Needs an open file.
bool Preprocessor::Active() const
{
    const auto &conditionals = files_.back().conditionals;
    return conditionals.empty() || conditionals.back().active;
}

bool Preprocessor::IsDefined(const std::string &name) const { return defines_.count(name) != 0; }

// Returns null for an unknown name, and an empty list for a name defined without a value. The
// pointer leads into defines_, so don't keep it across a #define or #undef of that name.
const std::vector<Token> *Preprocessor::Resolve(const Token &name) const
{
    auto found = defines_.find(name.text);
    if (found == defines_.end())
        return nullptr;
    if (!found->second.unusable.empty())
        throw RcError(name.where, "'" + name.text + "' " + found->second.unusable);
    return &found->second.body;
}

ExpressionContext Preprocessor::StatementContext() const
{
    ExpressionContext context;
    // Both callbacks look names up when called, so they see later defines too. They hold this, so
    // the context must not outlive the preprocessor.
    context.resolve = [this](const Token &name) { return Resolve(name); };
    context.isDefined = [this](const std::string &name) { return IsDefined(name); };
    return context;
}

bool Preprocessor::EvaluateCondition(const std::string &rest, const SourcePosition &where)
{
    ExpressionContext context = StatementContext();
    context.conditional = true;
    VectorTokenStream tokens(LexLine(rest, where), where);
    std::int64_t value = EvaluateExpression(tokens, context);
    if (tokens.Peek().kind != TokenKind::End)
        throw RcError(where, "unexpected '" + tokens.Peek().text + "' after the condition");
    return value != 0;
}

void Preprocessor::DefineName(const std::string &rest, const SourcePosition &where)
{
    std::size_t end = 0;
    while (end < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[end])) || rest[end] == '_'))
        ++end;
    if (end == 0 || std::isdigit(static_cast<unsigned char>(rest[0])))
        throw RcError(where, "name expected after #define");
    std::string name = rest.substr(0, end);
    Define define;
    // Only a parenthesis directly after the name makes a macro with arguments: "#define A(x) 1"
    // does, "#define A (1)" is a value.
    if (end < rest.size() && rest[end] == '(') {
        define.unusable = "is a macro with arguments, not a value";
    } else {
        try {
            define.body = LexLine(rest.substr(end), where);
        } catch (const RcError &) {
            // The error is put off until Resolve meets the name, so a header may define things
            // that make no sense in a script as long as none uses them.
            define.unusable = "is not a value a resource script can use";
        }
    }
    defines_[name] = std::move(define);
}

void Preprocessor::Include(const std::string &rest, const SourcePosition &where)
{
    if (rest.size() < 2 || !((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>')))
        throw RcError(where, "#include expects \"name\" or <name>");
    bool quoted = rest.front() == '"';
    std::string name = rest.substr(1, rest.size() - 2);
    std::vector<fs::path> candidates;
    if (fs::path(name).is_absolute()) {
        candidates.push_back(name);
    } else {
        // Quoted names try the including file's directory first; both forms then go through the
        // include directories in order, and the first match wins.
        if (quoted)
            candidates.push_back(fs::path(files_.back().path).parent_path() / name);
        for (const auto &dir : includeDirs_)
            candidates.push_back(fs::path(dir) / name);
    }
    for (const auto &candidate : candidates) {
        if (FileExists(candidate)) {
            PushFile(candidate.string(), where);
            return;
        }
    }
    // A header may include system headers; they hold no ids.
    if (!quoted && IsHeaderName(files_.back().path))
        return;
    throw RcError(where, "cannot find include file '" + name + "'");
}

void Preprocessor::Directive(const Token &token)
{
    auto [name, rest] = SplitDirective(token.text);
    const SourcePosition &where = token.where;
    auto &conditionals = files_.back().conditionals;
    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool parentActive = Active();
        bool value = false;
        // Under an inactive parent the condition is not evaluated, so an expression in skipped
        // text cannot raise an error. The entry is still pushed to pair with its #endif.
        if (parentActive) {
            if (name == "if") {
                value = EvaluateCondition(rest, where);
            } else {
                if (rest.empty())
                    throw RcError(where, "name expected after #" + name);
                value = IsDefined(rest) == (name == "ifdef");
            }
        }
        conditionals.push_back({where, parentActive && value, value, parentActive, false});
        return;
    }
    if (name == "elif" || name == "else") {
        if (conditionals.empty())
            throw RcError(where, "#" + name + " without #if");
        Conditional &top = conditionals.back();
        if (top.seenElse)
            throw RcError(where, "#" + name + " after #else");
        bool take = false;
        // At most one branch is taken: with #if 0, #elif 1, #else, the #elif is taken and the
        // #else stays off. Conditions after a taken branch are not evaluated.
        if (top.parentActive && !top.anyTaken)
            take = name == "else" ? true : EvaluateCondition(rest, where);
        top.active = take;
        top.anyTaken = top.anyTaken || take;
        top.seenElse = name == "else";
        return;
    }
    if (name == "endif") {
        if (conditionals.empty())
            throw RcError(where, "#endif without #if");
        conditionals.pop_back();
        return;
    }
    // Conditionals are dealt with above this point because nesting must be tracked in skipped text
    // too. Everything below, #error and unknown directives included, has no effect there.
    if (!Active())
        return;
    if (name == "include") {
        // May push onto files_ and move its elements, so the conditionals reference must not be
        // used after this call.
        Include(rest, where);
    } else if (name == "define") {
        DefineName(rest, where);
    } else if (name == "undef") {
        defines_.erase(rest);
    } else if (name == "pragma") {
        if (rest == "once")
            onceFiles_.insert(files_.back().path);
    } else if (name == "error") {
        throw RcError(where, "#error " + rest);
    } else if (name.empty() && rest.empty()) {
        // a lone '#' is allowed, as in C
    } else {
        throw RcError(where, "unknown directive #" + name);
    }
}

Token Preprocessor::NextFromFiles()
{
    while (!files_.empty()) {
        Token token = files_.back().lexer->Next();
        if (token.kind == TokenKind::End) {
            if (!files_.back().conditionals.empty())
                throw RcError(files_.back().conditionals.back().where, "#if without #endif");
            // Gives the final End token a position even if no file yielded a token.
            if (lastWhere_.file.empty())
                lastWhere_ = token.where;
            files_.pop_back();
            continue;
        }
        if (token.kind == TokenKind::Directive) {
            Directive(token);
            continue;
        }
        // Skipped text is still lexed, since that is how the closing #endif is found.
        if (!Active())
            continue;
        lastWhere_ = token.where;
        return token;
    }
    Token end;
    end.kind = TokenKind::End;
    end.where = lastWhere_;
    return end;
}

// May run directives and open files on the way to the next token, so defines can change by
// peeking. The reference holds until the following Take.
const Token &Preprocessor::Peek()
{
    if (!havePeeked_) {
        peeked_ = NextFromFiles();
        havePeeked_ = true;
    }
    return peeked_;
}

Token Preprocessor::Take()
{
    Peek();
    // Clearing the flag makes the next Peek refill peeked_, which the move below leaves without a
    // usable value.
    havePeeked_ = false;
    return std::move(peeked_);
}

// Looks beside the file that holds the statement, then in the include directories. The path
// returned is canonical and joins the dependencies, so a changed picture triggers a rebuild.
std::string Preprocessor::FindDataFile(const std::string &name, const SourcePosition &where)
{
    std::vector<fs::path> candidates;
    if (fs::path(name).is_absolute()) {
        candidates.push_back(name);
    } else {
        candidates.push_back(fs::path(where.file).parent_path() / name);
        for (const auto &dir : includeDirs_)
            candidates.push_back(fs::path(dir) / name);
    }
    for (const auto &candidate : candidates) {
        if (FileExists(candidate)) {
            std::string path = fs::weakly_canonical(fs::absolute(candidate)).string();
            AddDependency(path);
            return path;
        }
    }
    throw RcError(where, "cannot find resource file '" + name + "'");
}

} // namespace rc
