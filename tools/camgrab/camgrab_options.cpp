/*
 * Turns the command line into an Options value and builds the output file names from its pattern.
 * ParseOptions walks the arguments in name and value pairs, hands numeric text to ParseNumber or
 * ParseList, and stops at the first fault with a message. Defaults that depend on other options
 * are filled in only after the last argument. FrameFileName is called later, once for each frame,
 * with the pattern stored in out.
 */
#include "tools/camgrab/camgrab_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace camgrab {
namespace {

// Accepts a whole decimal number that fits 32 bits and leaves value alone otherwise. strtoull
// takes a minus sign and negates the result, so "-0" would pass as 0 without the test of the first
// character; overlong digits come back as the largest value and fail the range test.
bool ParseNumber(const std::string &text, DWORD *value)
{
    if (text.empty()) return false;
    char *end = nullptr;
    unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (*end != 0 || n > 0xFFFFFFFFull || text[0] == '-') return false;
    *value = static_cast<DWORD>(n);
    return true;
}

// Empty items fail in ParseNumber, so "1,,2" and "1," are refused. Callers check how many numbers
// came back; after a failure the list may hold the items read before the bad one.
bool ParseList(const std::string &text, char separator, std::vector<DWORD> *values)
{
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        DWORD value;
        if (!ParseNumber(text.substr(start, end == std::string::npos ? std::string::npos : end - start), &value))
            return false;
        values->push_back(value);
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

} // namespace

const char *Usage()
{
    return "usage: camgrab [--source synthetic|v4l2[:NODE]|file:PATH] [--mode WxH] [--crop L,T,R,B]\n"
           "               [--kind 2..6] [--prop ID=VALUE]... [--count N] [--skip N]\n"
           "               [--format png|yuyv|raw] [--out PATTERN]\n"
           "Grabs frames from the simulated camera through Camlink; without --source, from\n"
           "the source the device's camera settings choose. PATTERN holds one %d\n"
           "(or %03d and the like) for the frame number; default camgrab-%03d.FORMAT.\n";
}

bool ParseOptions(int argc, char **argv, Options *o, std::string *error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Tested before the check for a value, so help works as the last argument. The empty
        // message is what tells the caller this is no error.
        if (name == "--help" || name == "-h") {
            *error = "";
            return false;
        }
        if (i + 1 >= argc) {
            *error = name + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like: "--out --help" names a
        // file pattern and shows no help.
        const std::string value = argv[++i];
        std::vector<DWORD> numbers;
        if (name == "--source") {
            if (value != "synthetic" && value != "v4l2" && value.rfind("v4l2:", 0) != 0 && value.rfind("file:", 0) != 0) {
                *error = "--source is synthetic, v4l2[:NODE] or file:PATH";
                return false;
            }
            o->source = value;
        } else if (name == "--mode") {
            if (!ParseList(value, 'x', &numbers) || numbers.size() != 2) {
                *error = "--mode is WxH, for example 320x240";
                return false;
            }
            o->modeWidth = numbers[0];
            o->modeHeight = numbers[1];
        } else if (name == "--crop") {
            if (!ParseList(value, ',', &numbers) || numbers.size() != 4) {
                *error = "--crop is L,T,R,B (inclusive)";
                return false;
            }
            for (int k = 0; k < 4; ++k) o->crop[k] = static_cast<LONG>(numbers[k]);
            o->haveCrop = true;
        } else if (name == "--kind") {
            DWORD kind;
            // The range is checked on the full number before it is narrowed to a byte, where 258
            // would turn into 2.
            if (!ParseNumber(value, &kind) || kind < 2 || kind > 6) {
                *error = "--kind is 2 to 6";
                return false;
            }
            o->kind = static_cast<BYTE>(kind);
        } else if (name == "--prop") {
            if (!ParseList(value, '=', &numbers) || numbers.size() != 2) {
                *error = "--prop is ID=VALUE";
                return false;
            }
            // The option may be repeated; the pairs keep their command line order, and main sets
            // them in that order.
            o->properties.emplace_back(numbers[0], numbers[1]);
        } else if (name == "--count") {
            // The upper limits here and on --skip also keep main's time-out within 32 bits: at
            // most 200,010,000 ms.
            if (!ParseNumber(value, &o->count) || o->count == 0 || o->count > 100000) {
                *error = "--count is 1 to 100000";
                return false;
            }
        } else if (name == "--skip") {
            if (!ParseNumber(value, &o->skip) || o->skip > 100000) {
                *error = "--skip is 0 to 100000";
                return false;
            }
        } else if (name == "--format") {
            if (value != "png" && value != "yuyv" && value != "raw") {
                *error = "--format is png, yuyv or raw";
                return false;
            }
            o->format = value;
        } else if (name == "--out") {
            o->out = value;
        } else {
            *error = "unknown option " + name;
            return false;
        }
    }
    // Done after the loop, so the extension follows --format wherever it stood among the
    // arguments.
    if (o->out.empty()) o->out = "camgrab-%03d." + o->format;
    if (!o->haveCrop) {
        // Inclusive edges: mode 176x144 gives right 175 and bottom 143, with left and top staying
        // 0.
        o->crop[2] = static_cast<LONG>(o->modeWidth) - 1;
        o->crop[3] = static_cast<LONG>(o->modeHeight) - 1;
    }
    return true;
}

// The pattern is the user's text, never a printf format: only its first %d
// or %0Nd is replaced, "%%" is a percent sign, anything else stays as it is.
std::string FrameFileName(const std::string &pattern, DWORD n)
{
    std::string out;
    bool replaced = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        // The zero is only noted here; the loop below reads it again as a digit, which adds
        // nothing to the width. "%03d" thus gives zero padding and width 3.
        const bool zeros = j < pattern.size() && pattern[j] == '0';
        int width = 0;
        // Stops once width reaches 10, so it takes at most two digits after leading zeros and
        // cannot overflow. "%123d" then finds a 3 where the d should be and stays as text.
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 10)
            width = width * 10 + (pattern[j++] - '0');
        if (!replaced && j < pattern.size() && pattern[j] == 'd') {
            char digits[24];
            std::snprintf(digits, sizeof digits, zeros ? "%0*u" : "%*u", width, n);
            out += digits;
            replaced = true;
            // Leaves i on the d; the loop's own step moves past it.
            i = j;
        } else {
            // Only the percent sign is copied; the characters after it come round again as plain
            // text. A second "%d" ends up here too.
            out += pattern[i];
        }
    }
    return out;
}

} // namespace camgrab
