/*
 * Converts a hive to registry editor text and back. FormatHive walks each root depth first and
 * picks the most readable form that holds a value exactly, with hex as the fallback. ParseRegText
 * brings its input to UTF-8, splits it into lines and hands each one to Parser, which remembers
 * the current key between lines and may take further lines for long hex data. Parsing adds to the
 * hive it is given and does not undo anything on failure, so a caller that needs all or nothing
 * parses into a scratch hive first.
 */
#include "platform/registry/reg_text.h"

#include <cstdio>

#include "handset/errors.h"
#include "handset/registry.h"
#include "handset/text.h"

namespace handset::registry {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// Escaping byte by byte works on UTF-8 because the bytes of a multi-byte character are all 0x80 or
// above and cannot be mistaken for a backslash or a quote.
std::string Quote(std::u16string_view text)
{
    std::string out = "\"";
    for (char c : handset::text::ToUtf8(text)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// A REG_SZ that "text" holds exactly: one NUL at its end, no other, no
// control characters, well-formed UTF-16.
bool PlainString(const std::vector<BYTE> &data, std::u16string *text)
{
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    // The count leaves out the closing NUL. "Hi" is stored as 48 00 69 00 00 00, six bytes, which
    // gives 6 / 2 - 1 = 2 characters. Two zero bytes alone are the empty string.
    size_t count = data.size() / 2 - 1;
    std::u16string units(count, u'\0');
    for (size_t i = 0; i <= count; ++i) {
        char16_t c = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        if (i == count) {
            if (c != 0) return false;
            break;
        }
        if (c < 0x20) return false;
        units[i] = c;
    }
    for (size_t i = 0; i < count; ++i) {
        char16_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    *text = std::move(units);
    return true;
}

// The line passed in already holds the name and type prefix, so its length counts towards the
// first line's width. Empty data gives the prefix alone, which the parser reads back as no bytes.
void AppendHex(std::string *out, std::string line, const std::vector<BYTE> &data)
{
    char pair[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%02x", data[i]);
        bool more = i + 1 < data.size();
        // Three characters are a pair and its comma. With the 8-character prefix "a"=hex: the
        // first line takes 23 bytes and reaches 77 characters, and the backslash makes 78.
        // Continuation lines start with two blanks and take 25 bytes. The last byte does not start
        // a new line, since it needs neither comma nor backslash.
        if (line.size() + 3 > 78 && more) {
            *out += line + "\\\n";
            line = "  ";
        }
        line += pair;
        if (more) line += ',';
    }
    *out += line + "\n";
}

void FormatValue(std::string *out, const RegValue &value)
{
    std::string name = value.name.empty() ? std::string("@") : Quote(value.name);
    std::u16string text;
    // A string with a line break, a missing NUL or a broken surrogate pair fails this test and is
    // written as hex below, so its bytes survive unchanged.
    if (value.type == REG_SZ && PlainString(value.data, &text)) {
        *out += name + "=" + Quote(text) + "\n";
        return;
    }
    // A REG_DWORD of another length also falls through to hex. The four bytes are stored lowest
    // first: 1f 00 00 00 becomes dword:0000001f.
    if (value.type == REG_DWORD && value.data.size() == 4) {
        DWORD number = static_cast<DWORD>(value.data[0]) | (static_cast<DWORD>(value.data[1]) << 8) |
                       (static_cast<DWORD>(value.data[2]) << 16) | (static_cast<DWORD>(value.data[3]) << 24);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
        *out += name + "=" + buffer + "\n";
        return;
    }
    if (value.type == REG_BINARY) {
        AppendHex(out, name + "=hex:", value.data);
        return;
    }
    // The type number goes into the prefix in hex, and Value reads it back the same way.
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "=hex(%x):", value.type);
    AppendHex(out, name + prefix, value.data);
}

void FormatKey(std::string *out, const std::string &path, const RegKey &key, bool root)
{
    // A root without values needs no section because the roots always exist. Any other key gets
    // one even when empty, or it would be lost on the next load.
    if (!root || !key.values.empty()) {
        *out += "\n[" + path + "]\n";
        for (const RegValue &value : key.values) FormatValue(out, value);
    }
    // The map decides the order by folded name, but the path is written with the key's own
    // spelling.
    for (const auto &[folded, subkey] : key.subkeys)
        FormatKey(out, path + "\\" + handset::text::ToUtf8(subkey->name), *subkey, false);
}

// ---- Parsing ----

struct Parser {
    std::vector<std::string> lines;
    size_t index = 0; // the line being read (0-based)
    Hive *hive;
    RegKey *key = nullptr;

    static void TrimRight(std::string *line)
    {
        while (!line->empty() && (line->back() == ' ' || line->back() == '\t' || line->back() == '\r'))
            line->pop_back();
    }

    static bool HexDigit(char c, int *value)
    {
        if (c >= '0' && c <= '9') *value = c - '0';
        else if (c >= 'a' && c <= 'f') *value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') *value = c - 'A' + 10;
        else return false;
        return true;
    }

    // A quoted text at pos; pos ends after the closing quote.
    static bool Quoted(const std::string &line, size_t *pos, std::u16string *out)
    {
        if (*pos >= line.size() || line[*pos] != '"') return false;
        std::string raw;
        for (size_t i = *pos + 1; i < line.size(); ++i) {
            char c = line[i];
            if (c == '\\') {
                if (i + 1 >= line.size() || (line[i + 1] != '\\' && line[i + 1] != '"')) return false;
                raw += line[++i];
            } else if (c == '"') {
                *pos = i + 1;
                *out = handset::text::ToUtf16(raw);
                // Converting back and comparing refuses bytes that are not valid UTF-8, which
                // would otherwise be changed silently.
                return handset::text::ToUtf8(*out) == raw;
            } else {
                raw += c;
            }
        }
        return false;
    }

    // Makes the named key the current one, creating each missing key on the way. Keys that exist
    // are reused, so a section can appear twice and its values add up.
    bool Section(const std::string &line)
    {
        if (line.size() < 3 || line.back() != ']') return false;
        std::string path = line.substr(1, line.size() - 2);
        if (!path.empty() && path[0] == '-') return false; // deletions are not taken
        std::u16string wide = handset::text::ToUtf16(path);
        if (handset::text::ToUtf8(wide) != path) return false;
        size_t separator = wide.find(u'\\');
        // Without a backslash the separator is npos, so the whole path is the root name and the
        // loop below does not run.
        std::u16string rootName = wide.substr(0, separator);
        int root = -1;
        for (int i = 0; i < kRootCount; ++i)
            if (FoldKeyName(rootName) == FoldKeyName(handset::text::ToUtf16(kRootNames[i]))) root = i;
        if (root < 0) return false;
        key = &hive->roots[root];
        while (separator != std::u16string::npos) {
            size_t next = wide.find(u'\\', separator + 1);
            // For HKEY_CURRENT_USER\A\B the first separator is at 17 and the next at 19, so the
            // part has 19 - 17 - 1 = 1 character, "A". The last part runs to the end.
            std::u16string part = wide.substr(separator + 1, next == std::u16string::npos ? next : next - separator - 1);
            // This also refuses an empty part, as left by a doubled or trailing backslash.
            if (CheckKeyName(part) != ERROR_SUCCESS) return false;
            key = key->AddSubkey(part, nullptr);
            separator = next;
        }
        return true;
    }

    // Hex bytes from pos on, following "\" continuations onto the next lines.
    bool HexBytes(std::string line, size_t pos, std::vector<BYTE> *data)
    {
        for (;;) {
            std::string rest = line.substr(pos);
            TrimRight(&rest);
            bool continues = !rest.empty() && rest.back() == '\\';
            if (continues) rest.pop_back();
            size_t i = 0;
            while (i < rest.size()) {
                while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
                if (i >= rest.size()) break;
                int high = 0, low = 0;
                if (i + 1 >= rest.size() || !HexDigit(rest[i], &high) || !HexDigit(rest[i + 1], &low)) return false;
                data->push_back(static_cast<BYTE>(high * 16 + low));
                i += 2;
                while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
                if (i < rest.size()) {
                    if (rest[i] != ',') return false;
                    ++i;
                }
            }
            if (!continues) return true;
            // Moving the shared index makes the main loop go on after the last continuation, and
            // lets an error name the line it is really on.
            if (++index >= lines.size()) return false;
            line = lines[index];
            pos = 0;
        }
    }

    // The caller has trimmed the line and made sure that it starts with @ or a quote, so line[0]
    // exists.
    bool Value(const std::string &line)
    {
        // A value before the first section has no key to go into.
        if (key == nullptr) return false;
        size_t pos = 0;
        std::u16string name;
        if (line[0] == '@') {
            pos = 1;
        } else if (!Quoted(line, &pos, &name) || CheckValueName(name) != ERROR_SUCCESS) {
            return false;
        }
        if (pos >= line.size() || line[pos] != '=') return false;
        ++pos;
        std::string_view rest = std::string_view(line).substr(pos);
        DWORD type = 0;
        std::vector<BYTE> data;
        if (!rest.empty() && rest[0] == '"') {
            std::u16string text;
            // Nothing may follow the closing quote; trailing blanks were already trimmed.
            if (!Quoted(line, &pos, &text) || pos != line.size()) return false;
            type = REG_SZ;
            // Each character is stored low byte first and a two-byte NUL is added, the exact
            // layout PlainString accepts.
            for (char16_t c : text) {
                data.push_back(static_cast<BYTE>(c & 0xFF));
                data.push_back(static_cast<BYTE>(c >> 8));
            }
            data.push_back(0);
            data.push_back(0);
        } else if (rest.substr(0, 6) == "dword:") {
            std::string_view digits = rest.substr(6);
            // Eight digits fill 32 bits exactly, so the number cannot overflow. Fewer are fine:
            // dword:1f gives 31.
            if (digits.empty() || digits.size() > 8) return false;
            DWORD number = 0;
            for (char c : digits) {
                int digit = 0;
                if (!HexDigit(c, &digit)) return false;
                number = number * 16 + static_cast<DWORD>(digit);
            }
            type = REG_DWORD;
            for (int i = 0; i < 4; ++i) data.push_back(static_cast<BYTE>(number >> (8 * i)));
        } else if (rest.substr(0, 4) == "hex:") {
            type = REG_BINARY;
            if (!HexBytes(line, pos + 4, &data)) return false;
        } else if (rest.substr(0, 4) == "hex(") {
            size_t close = rest.find("):");
            // The digits start at index 4, so a close at 4 means none and one above 12 means more
            // than eight. In hex(2): the close is at 5, the type is 2 and the data starts 7
            // characters into the value.
            if (close == std::string_view::npos || close == 4 || close > 12) return false;
            for (char c : rest.substr(4, close - 4)) {
                int digit = 0;
                if (!HexDigit(c, &digit)) return false;
                type = type * 16 + static_cast<DWORD>(digit);
            }
            if (!HexBytes(line, pos + close + 2, &data)) return false;
        } else {
            return false;
        }
        // A name that appears twice in one key keeps its first place and takes the later data.
        key->SetValue(name, type, std::move(data));
        return true;
    }
};

} // namespace

std::string FormatHive(const Hive &hive)
{
    std::string out(kHeader);
    out += "\n";
    for (int i = 0; i < kRootCount; ++i) FormatKey(&out, kRootNames[i], hive.roots[i], true);
    return out;
}

DWORD ParseRegText(std::string_view text, Hive *hive, int *badLine)
{
    std::string utf8;
    // The bytes FF FE mark little-endian UTF-16, so each character is built from a low and a high
    // byte. Other input is taken as UTF-8, with its own mark removed so that the header can match.
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) {
        std::u16string wide;
        for (size_t i = 2; i + 1 < text.size(); i += 2)
            wide += static_cast<char16_t>(static_cast<unsigned char>(text[i]) |
                                          (static_cast<unsigned char>(text[i + 1]) << 8));
        utf8 = handset::text::ToUtf8(wide);
    } else {
        utf8 = std::string(text);
        if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
    }

    Parser parser;
    parser.hive = hive;
    size_t start = 0;
    // The bound includes the end, so text ending in a line break gets one last empty line, and
    // empty text gets a single line.
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        std::string line = utf8.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        parser.lines.push_back(std::move(line));
        if (end == utf8.size()) break;
        start = end + 1;
    }

    bool header = false;
    for (parser.index = 0; parser.index < parser.lines.size(); ++parser.index) {
        std::string line = parser.lines[parser.index];
        Parser::TrimRight(&line);
        size_t first = line.find_first_not_of(" \t");
        // Blank lines and ; comments are skipped, even before the header. Lines taken by HexBytes
        // do not pass through here, so a comment cannot stand inside continued hex data.
        if (first == std::string::npos || line[first] == ';') continue;
        line.erase(0, first);
        bool ok;
        if (!header) {
            // The first line that counts must equal the header exactly. After that a repeated
            // header matches no branch and is an error.
            ok = header = line == kHeader;
        } else if (line[0] == '[') {
            ok = parser.Section(line);
        } else if (line[0] == '@' || line[0] == '"') {
            ok = parser.Value(line);
        } else {
            ok = false;
        }
        if (!ok) {
            *badLine = static_cast<int>(parser.index) + 1;
            return ERROR_INVALID_DATA;
        }
    }
    // Reached when the text has only blank lines and comments, so no particular line is to blame
    // and the first is named.
    if (!header) {
        *badLine = 1;
        return ERROR_INVALID_DATA;
    }
    return ERROR_SUCCESS;
}

} // namespace handset::registry
