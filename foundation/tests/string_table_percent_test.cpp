// Loaded texts are used as format strings (the error box formats its text
// with the caller's arguments), so a stray "%" in any string table would
// read an argument that was never passed. This check reads every resource
// script in the tree.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Texts that are never used as a format string: {script file name, id}.
const std::set<std::pair<std::string, std::string>> kNeverFormatted = {};

struct TableString {
    std::string file;
    int line;
    std::string id;
    std::string text;
};

// True when every '%' starts a conversion the handset's formatter knows:
// flags, width, precision, a size, then one of s c d i u x X, or "%%".
bool PercentsAreConversions(const std::string &text, std::string *bad)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        size_t start = i++;
        if (i < text.size() && text[i] == '%')
            continue;
        while (i < text.size() && std::strchr("-0#", text[i]))
            ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
                ++i;
        }
        // "l" is the 32-bit size of every conversion; "h" only narrows s and c.
        bool narrow = false;
        if (i < text.size() && (text[i] == 'l' || text[i] == 'h'))
            narrow = text[i++] == 'h';
        if (i >= text.size() || !std::strchr(narrow ? "sc" : "scdiuxX", text[i])) {
            *bad = text.substr(start, i - start + 1);
            return false;
        }
    }
    return true;
}

// The entries of the STRINGTABLE blocks of one script (its includes are
// scripts of their own and read on their own).
std::vector<TableString> ReadStringTables(const fs::path &path)
{
    std::ifstream in(path);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string s = whole.str();

    std::vector<TableString> strings;
    size_t i = 0;
    int line = 1;
    auto skipBlanks = [&] {
        while (i < s.size()) {
            if (s[i] == '\n') {
                ++line;
                ++i;
            } else if (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == ',') {
                ++i;
            } else if (s.compare(i, 2, "//") == 0) {
                while (i < s.size() && s[i] != '\n')
                    ++i;
            } else if (s.compare(i, 2, "/*") == 0) {
                size_t end = s.find("*/", i + 2);
                end = end == std::string::npos ? s.size() : end + 2;
                for (; i < end; ++i)
                    line += s[i] == '\n';
            } else {
                break;
            }
        }
    };
    auto word = [&] {
        size_t start = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
            ++i;
        return s.substr(start, i - start);
    };
    bool inTable = false;
    while (true) {
        skipBlanks();
        if (i >= s.size())
            break;
        if (s[i] == '"') {
            // A string outside a table (another kind of resource).
            for (++i; i < s.size() && !(s[i] == '"' && (i + 1 >= s.size() || s[i + 1] != '"')); ++i)
                i += s[i] == '"';
            ++i;
            continue;
        }
        if (s[i] == '#') {
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        std::string token = word();
        if (token.empty()) {
            ++i;
            continue;
        }
        if (token == "STRINGTABLE") {
            inTable = true;
            continue;
        }
        if (!inTable || token == "BEGIN" || token == "DISCARDABLE" || token == "MOVEABLE")
            continue;
        if (token == "END") {
            inTable = false;
            continue;
        }
        // An id, then its text.
        int idLine = line;
        skipBlanks();
        if (i >= s.size() || s[i] != '"')
            continue;
        std::string text;
        for (++i; i < s.size(); ++i) {
            if (s[i] == '"') {
                if (i + 1 < s.size() && s[i + 1] == '"') {
                    text += '"';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            if (s[i] == '\\' && i + 1 < s.size())
                text += s[i++];
            text += s[i];
        }
        strings.push_back({path.filename().string(), idLine, token, text});
    }
    return strings;
}

std::vector<fs::path> ResourceScripts()
{
    std::vector<fs::path> scripts;
    const fs::path root = FOUNDATION_SOURCE_ROOT;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.starts_with(".") || name.starts_with("build"))) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".rc")
            scripts.push_back(it->path());
    }
    return scripts;
}

TEST(StringTables, EveryPercentStartsAKnownConversion)
{
    std::vector<fs::path> scripts = ResourceScripts();
    ASSERT_FALSE(scripts.empty());
    bool sawErrorTexts = false;
    for (const fs::path &script : scripts) {
        for (const TableString &entry : ReadStringTables(script)) {
            sawErrorTexts |= entry.id == "IDS_ERR_OUT_OF_MEMORY";
            if (kNeverFormatted.count({entry.file, entry.id}))
                continue;
            std::string bad;
            EXPECT_TRUE(PercentsAreConversions(entry.text, &bad))
                << entry.file << ":" << entry.line << ": " << entry.id << " has \"" << bad << "\"";
        }
    }
    EXPECT_TRUE(sawErrorTexts) << "the shared error texts were not read";
}

TEST(StringTables, PercentCheckRecognisesTheFormattersConversions)
{
    struct Row {
        const char *text;
        bool good;
    } rows[] = {
        {"no conversion", true},
        {"%s and %ls and %hs", true},
        {"%d%% done, %u of %lu", true},
        {"%02d:%02d %.5d %-4x %#X %c %hc %i", true},
        {"50% done", false},
        {"%1.1fx", false},
        {"ends in %", false},
        {"%n", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        std::string bad;
        EXPECT_EQ(PercentsAreConversions(row.text, &bad), row.good) << bad;
    }
}

} // namespace
