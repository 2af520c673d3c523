/*
 * Reads a script one statement at a time from the preprocessor's tokens and stores each result in
 * the resource set. Parse looks at the first word: a statement keyword goes straight to its
 * handler, while anything else is taken as a resource name followed by a type. The type then
 * selects a handler from a second table or falls back to a plain data file. Handlers consume the
 * rest of their statement, so the loop resumes at the next one. An RcError thrown at any point
 * ends the parse, with earlier resources already stored.
 */
#include "script_parser.h"

#include "dialog_statement.h"
#include "menu_statement.h"
#include "menubar_statement.h"
#include "pixel_source.h"
#include "source_text.h"
#include "statement_reader.h"

namespace rc {

namespace {

std::string Describe(const Token &token)
{
    switch (token.kind) {
    case TokenKind::End: return "the end of the script";
    case TokenKind::String: return "a string";
    case TokenKind::Number: return "'" + token.text + "'";
    default: return "'" + token.text + "'";
    }
}

// Shares its signature with IconFile and BitmapFile, so ParseFileResource can call whichever one
// it is given.
std::vector<std::uint8_t> AsIs(std::vector<std::uint8_t> bytes, const Token &) { return bytes; }

// Gives the UTF-8 form of a name for file lookup and messages: 0x00E9 is below 0x800 and becomes
// the bytes C3 A9.
std::string Narrow(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<std::uint8_t> IconFile(std::vector<std::uint8_t> bytes, const Token &file)
{
    // Tested before the icon header, which a pixel source would not pass.
    if (IsPixelSource(bytes)) return PixelSourceIcon(bytes, file.where, Narrow(file.string));
    // An icon directory: reserved 0, type 1, at least one image.
    if (bytes.size() < 6 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 || bytes[3] != 0 ||
        (bytes[4] == 0 && bytes[5] == 0))
        throw RcError(file.where, "not an icon file");
    return bytes;
}

std::vector<std::uint8_t> BitmapFile(std::vector<std::uint8_t> bytes, const Token &file)
{
    if (IsPixelSource(bytes)) {
        return PixelSourceBitmap(bytes, file.where, Narrow(file.string));
    }
    // The handset keeps a bitmap resource without the file header.
    constexpr std::size_t kFileHeader = 14;
    // At least 12 bytes must remain after the file header, so the result is never empty.
    if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        throw RcError(file.where, "not a bitmap file");
    return std::vector<std::uint8_t>(bytes.begin() + kFileHeader, bytes.end());
}

} // namespace

// The handlers capture this parser's address, so it must stay in place while they are in use; a
// copied parser's handlers would still act on the original.
ScriptParser::ScriptParser(Preprocessor &tokens, ResourceSet &resources) : tokens_(tokens), resources_(resources)
{
    statements_["STRINGTABLE"] = [this](const Token &keyword) { ParseStringTable(keyword); };
    // Builds a handler from a type number and a function that checks or converts the file's bytes.
    auto file = [this](std::uint16_t type, auto shape) {
        return [this, type, shape](const ResourceId &name, const Token &keyword) {
            ParseFileResource(ResourceId::Number(type), name, keyword, shape);
        };
    };
    typed_["RCDATA"] = file(kTypeRcData, AsIs);
    typed_["ICON"] = file(kTypeIcon, IconFile);
    typed_["BITMAP"] = file(kTypeBitmap, BitmapFile);
    // Builds a handler around a function that reads a whole block. The resource is added only
    // after that function returns, so a refused block leaves nothing behind.
    auto block = [this](Resource (*read)(StatementReader &, const ResourceId &, const Token &)) {
        return [this, read](const ResourceId &name, const Token &keyword) {
            StatementReader reader(tokens_);
            resources_.Add(read(reader, name, keyword));
        };
    };
    typed_["DIALOG"] = block(ReadDialog);
    typed_["MENU"] = block(ReadMenu);
    typed_["SHMENUBAR"] = block(ReadMenuBar);
}

bool ScriptParser::IsWord(const Token &token, const char *word) const
{
    return token.kind == TokenKind::Identifier && token.text == word;
}

Token ScriptParser::Expect(TokenKind kind, const char *what)
{
    Token token = tokens_.Take();
    if (token.kind != kind)
        throw RcError(token.where, std::string(what) + " expected, found " + Describe(token));
    return token;
}

std::uint16_t ScriptParser::ParseId(const char *what)
{
    const Token &first = tokens_.Peek();
    // Copied because evaluation takes tokens from the stream, after which the peeked reference may
    // no longer show the first one.
    SourcePosition where = first.where;
    if (!StartsExpression(first))
        throw RcError(where, std::string(what) + " expected, found " + Describe(first));
    std::int64_t value = EvaluateExpression(tokens_, tokens_.StatementContext());
    if (value < 0 || value > 0xFFFF)
        throw RcError(where, std::string(what) + " " + std::to_string(value) + " is outside 0-65535");
    return static_cast<std::uint16_t>(value);
}

// An undefined word or a quoted text gives a string name; everything else goes through ParseId. If
// LOGO is defined as 101, LOGO gives the integer 101, but "LOGO" in quotes gives the name LOGO.
ResourceId ScriptParser::ParseName()
{
    const Token &first = tokens_.Peek();
    if (first.kind == TokenKind::Identifier && !tokens_.IsDefined(first.text)) {
        Token word = tokens_.Take();
        std::u16string name(word.text.begin(), word.text.end());
        return ResourceId::Name(name);
    }
    if (first.kind == TokenKind::String) {
        Token quoted = tokens_.Take();
        if (quoted.string.empty())
            throw RcError(quoted.where, "empty resource name");
        return ResourceId::Name(quoted.string);
    }
    return ResourceId::Number(ParseId("resource name or id"));
}

// Unlike a name, a type is exactly one token, which Parse has already taken. A number or a defined
// word is therefore evaluated from a stream holding just that token. Zero is refused here, though
// ParseId accepts it.
ResourceId ScriptParser::ParseType(const Token &typeToken)
{
    if (typeToken.kind == TokenKind::String) {
        if (typeToken.string.empty())
            throw RcError(typeToken.where, "empty resource type");
        return ResourceId::Name(typeToken.string);
    }
    if (typeToken.kind == TokenKind::Identifier && !tokens_.IsDefined(typeToken.text))
        return ResourceId::Name(std::u16string(typeToken.text.begin(), typeToken.text.end()));
    VectorTokenStream one({typeToken}, typeToken.where);
    std::int64_t value = EvaluateExpression(one, tokens_.StatementContext());
    if (value < 1 || value > 0xFFFF)
        throw RcError(typeToken.where, "resource type " + std::to_string(value) + " is outside 1-65535");
    return ResourceId::Number(static_cast<std::uint16_t>(value));
}

void ScriptParser::ParseStringTable(const Token &)
{
    Token open = tokens_.Take();
    // The opening form decides the closing one: a brace needs '}' and BEGIN needs END.
    bool brace = open.kind == TokenKind::Punct && open.text == "{";
    if (!brace && !IsWord(open, "BEGIN"))
        throw RcError(open.where, "BEGIN expected after STRINGTABLE, found " + Describe(open));
    while (true) {
        const Token &next = tokens_.Peek();
        // Checked before an id is read, so an empty table is accepted.
        if ((brace && next.kind == TokenKind::Punct && next.text == "}") || (!brace && IsWord(next, "END"))) {
            tokens_.Take();
            return;
        }
        // Reported at the opening token, since the end of the script would not show which table
        // was left open.
        if (next.kind == TokenKind::End)
            throw RcError(open.where, std::string("STRINGTABLE without ") + (brace ? "'}'" : "END"));
        // Taken before ParseId moves on, so a duplicate is reported at its id.
        SourcePosition where = next.where;
        std::uint16_t id = ParseId("string id");
        if (tokens_.Peek().kind == TokenKind::Punct && tokens_.Peek().text == ",")
            tokens_.Take();
        Token text = Expect(TokenKind::String, "string");
        resources_.AddString(id, text.string, where);
    }
}

void ScriptParser::ParseFileResource(
    const ResourceId &type, const ResourceId &name, const Token &typeToken,
    const std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>, const Token &)> &shape)
{
    // Problems with the file are reported at its name, while the stored resource carries the
    // position of its type keyword, which a later duplicate error cites.
    Token file = Expect(TokenKind::String, "file name");
    std::string path = tokens_.FindDataFile(Narrow(file.string), file.where);
    auto bytes = ReadFileBytes(path);
    if (!bytes)
        throw RcError(file.where, "cannot read resource file '" + path + "'");
    Resource resource;
    resource.type = type;
    resource.name = name;
    // The file token goes along so that a shape function can report errors at the file name.
    resource.bytes = shape(std::move(*bytes), file);
    resource.where = typeToken.where;
    resources_.Add(std::move(resource));
}

void ScriptParser::Parse()
{
    while (tokens_.Peek().kind != TokenKind::End) {
        const Token &first = tokens_.Peek();
        if (first.kind == TokenKind::Identifier) {
            // Statement keywords win over names, so a resource called STRINGTABLE has to be
            // quoted.
            auto statement = statements_.find(first.text);
            if (statement != statements_.end()) {
                Token keyword = tokens_.Take();
                statement->second(keyword);
                continue;
            }
        }
        SourcePosition where = first.where;
        ResourceId name = ParseName();
        Token typeToken = tokens_.Take();
        if (typeToken.kind == TokenKind::End)
            throw RcError(where, "resource type expected after the name");
        // Only a bare word can select a typed handler; "ICON" in quotes becomes a string type
        // named ICON, and its file is stored unchanged.
        if (typeToken.kind == TokenKind::Identifier) {
            auto typed = typed_.find(typeToken.text);
            if (typed != typed_.end()) {
                typed->second(name, typeToken);
                continue;
            }
        }
        if (typeToken.kind != TokenKind::String && typeToken.kind != TokenKind::Identifier &&
            typeToken.kind != TokenKind::Number)
            throw RcError(typeToken.where, "resource type expected, found " + Describe(typeToken));
        ParseFileResource(ParseType(typeToken), name, typeToken, AsIs);
    }
}

} // namespace rc
