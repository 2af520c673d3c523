// The statements of a resource script:
//     STRINGTABLE BEGIN id [,] "text" ... END     (also { ... })
//     name RCDATA "file"        the file's bytes
//     name ICON "file"          the .ico file as it stands
//     name BITMAP "file"        the .bmp file without its 14-byte file header, or
//                               a pixel source compiled to an 8-bit bitmap
//     name DIALOG ..., name MENU ..., name SHMENUBAR ...   see their headers
//     name TYPE "file"          any other type: an integer, a bare word or a
//                               quoted name ("OSDGIFSRC", WAVE); the bytes
// A name is an integer expression, or a word no #define names (a string name).
// A new statement is one entry in the keyword tables of the constructor.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "preprocessor.h"
#include "resource_set.h"

namespace rc {

class ScriptParser {
public:
    ScriptParser(Preprocessor &tokens, ResourceSet &resources);

    // Reads the whole script.
    void Parse();

private:
    // A statement that starts with its keyword (STRINGTABLE).
    using StatementHandler = std::function<void(const Token &keyword)>;
    // A statement "name KEYWORD ...", after the keyword.
    using TypedHandler = std::function<void(const ResourceId &name, const Token &keyword)>;

    void ParseStringTable(const Token &keyword);
    void ParseFileResource(const ResourceId &type, const ResourceId &name, const Token &typeToken,
                           const std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>, const Token &)> &shape);
    ResourceId ParseName();
    ResourceId ParseType(const Token &typeToken);
    std::uint16_t ParseId(const char *what);
    Token Expect(TokenKind kind, const char *what);
    bool IsWord(const Token &token, const char *word) const;

    Preprocessor &tokens_;
    ResourceSet &resources_;
    std::map<std::string, StatementHandler> statements_;
    std::map<std::string, TypedHandler> typed_;
};

} // namespace rc
