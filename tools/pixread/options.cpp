/*
 * Turns a command line into a checked Options value. SplitCommandLine cuts the line into
 * arguments, ParseOptions reads them one by one with the small parsers for numbers, sizes and
 * crops, and then checks which options may stand together. A refusal comes with a reason in the
 * error string, and an empty reason means that help was asked for. NumberedPath is used later,
 * when several layers are written to files of their own.
 */
#include "tools/pixread/options.h"

#include <cstdio>
#include <cstdlib>

namespace pixread_tool {

namespace {

// Takes the text only if all of it is a number, so "12a" and "" are refused while "-5" and "+5"
// pass. *value is written on success alone.
bool ParseInt(const std::string &text, int *value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so anything but the closing zero there is
    // left-over text. The limits keep the result within an int.
    if (*end != 0 || parsed < -2147483647L || parsed > 2147483647L)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

// Cuts at the first x: "160x120" gives 160 and 120. A second x stays in the height's text, and a
// missing side is empty; ParseInt refuses both. A failure can leave the width already written, so
// the caller parses into a local Size.
bool ParseSize(const std::string &text, Size *size)
{
    const size_t x = text.find('x');
    return x != std::string::npos && ParseInt(text.substr(0, x), &size->width) &&
           ParseInt(text.substr(x + 1), &size->height);
}

bool ParseCrop(const std::string &text, Crop *crop)
{
    int *parts[4] = {&crop->left, &crop->top, &crop->right, &crop->bottom};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three numbers end at a comma and the fourth takes the rest of the text. In
        // "0,0,64,48" the commas are at 1, 3 and 6; a fifth number would leave a comma in the last
        // part, which ParseInt refuses.
        const size_t comma = i < 3 ? text.find(',', start) : text.size();
        if (comma == std::string::npos || !ParseInt(text.substr(start, comma - start), parts[i]))
            return false;
        start = comma + 1;
    }
    return start == text.size() + 1;
}

} // namespace

// Double quotes switch blanks between separators and plain text and are themselves dropped, also
// inside a word: a"b c"d gives ab cd. A quote left open runs to the end of the line.
std::vector<std::string> SplitCommandLine(const std::string &line)
{
    std::vector<std::string> arguments;
    std::string current;
    // any tells an argument that is empty but quoted from no argument at all, so a "" b gives
    // three arguments while a run of blanks adds none.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any)
                arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        arguments.push_back(current);
    return arguments;
}

// WinMain prints this on stdout for --help, and on stderr after the reason for bad usage.
const char *Usage()
{
    return "usage: pixread [options] INPUT [OUTPUT]\n"
           "  Decodes INPUT through Pixread into OUTPUT: PNG (.png), PPM (.ppm), PGM (.pgm)\n"
           "  or either of the last two by the picture (.pnm).\n"
           "  --info            print the image's and every layer's description\n"
           "  --percent P       scale every layer by P percent\n"
           "  --size WxH        scale so that the whole image would be W x H\n"
           "  --crop L,T,R,B    decode only this part of the image\n"
           "  --preview WxH     the first layer fitted into W x H, decoded fast\n"
           "  --layer N         write layer N (from 0; default 0)\n"
           "  --all             write every layer, as OUTPUT with -N before its extension\n"
           "  --indices         write 1-byte layers as their palette indices\n"
           "  --alpha FILE      also write the layer's alpha plane\n"
           "  --device          INPUT is a path on the device (HANDSET_ROOT)\n"
           "Exit status: 0; 1 when the decode fails (\"error ID c1:c2:c3:c4\" on stderr); 2 on bad usage.\n";
}

// Reads all the arguments first and compares the options afterwards, so their order does not
// matter. On false, options can be partly filled in and should not be used.
bool ParseOptions(const std::vector<std::string> &arguments, Options *options, std::string *error)
{
    std::vector<std::string> files;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &a = arguments[i];
        // Steps i onto the option's value, so the loop does not read it again as an option;
        // "--percent -5" therefore takes -5 as its value. On null the error is already set, which
        // is why the callers write their own message only for a value that is there.
        auto value = [&](const char *what) -> const std::string * {
            if (i + 1 >= arguments.size()) {
                *error = a + " needs " + what;
                return nullptr;
            }
            return &arguments[++i];
        };
        if (a == "--help" || a == "-h") {
            // The empty reason is how WinMain tells a request for help from bad usage.
            error->clear();
            return false;
        } else if (a == "--info") {
            options->info = true;
        } else if (a == "--all") {
            options->all = true;
        } else if (a == "--indices") {
            options->indices = true;
        } else if (a == "--device") {
            options->device = true;
        } else if (a == "--percent") {
            const std::string *v = value("a percentage");
            int percent = 0;
            if (!v || !ParseInt(*v, &percent)) {
                if (v) *error = "--percent takes a whole number";
                return false;
            }
            options->percent = percent;
        } else if (a == "--size" || a == "--preview") {
            const std::string *v = value("WxH");
            Size size;
            if (!v || !ParseSize(*v, &size)) {
                if (v) *error = a + " takes WxH";
                return false;
            }
            (a == "--size" ? options->size : options->preview) = size;
        } else if (a == "--crop") {
            const std::string *v = value("L,T,R,B");
            Crop crop;
            if (!v || !ParseCrop(*v, &crop)) {
                if (v) *error = "--crop takes L,T,R,B";
                return false;
            }
            options->crop = crop;
        } else if (a == "--layer") {
            const std::string *v = value("a layer number");
            if (!v || !ParseInt(*v, &options->layer) || options->layer < 0) {
                if (v) *error = "--layer takes a number from 0";
                return false;
            }
        } else if (a == "--alpha") {
            const std::string *v = value("a file");
            if (!v)
                return false;
            options->alpha = *v;
        } else if (a.size() > 1 && a[0] == '-' && a.rfind("--", 0) == 0) {
            *error = "unknown option " + a;
            return false;
        } else {
            // Words with a single dash also land here, so "-x" counts as a file name; an unknown
            // word with two dashes was refused above.
            files.push_back(a);
        }
    }
    // INPUT alone is enough with --info, which can print without writing a picture.
    if (files.empty() || files.size() > 2 || (files.size() == 1 && !options->info)) {
        *error = files.size() > 2 ? "too many files" : "INPUT and OUTPUT are needed";
        return false;
    }
    options->input = files[0];
    if (files.size() == 2)
        options->output = files[1];
    // These test whether an option was given, not its value, so "--percent 0" still conflicts with
    // --preview.
    if (options->preview && (options->percent || options->size || options->crop)) {
        *error = "--preview takes no --percent, --size or --crop";
        return false;
    }
    if (options->percent && (options->size || options->crop)) {
        *error = "--percent takes no --size or --crop";
        return false;
    }
    // The layer is compared with its default, so an explicit "--layer 0" is accepted beside
    // --preview and --all.
    if (options->preview && (options->all || options->layer != 0)) {
        *error = "--preview gives the first layer only";
        return false;
    }
    if (options->all && options->layer != 0) {
        *error = "--all and --layer exclude each other";
        return false;
    }
    // Without OUTPUT the command got this far through --info, but --all and --alpha both ask for
    // files to be written.
    if (options->output.empty() && (options->all || !options->alpha.empty())) {
        *error = "OUTPUT is needed";
        return false;
    }
    return true;
}

// For n = 1, "out/frame.ppm" becomes "out/frame-1.ppm". A dot before the last slash belongs to a
// folder, so "a.b/frame" has no extension and becomes "a.b/frame-1".
std::string NumberedPath(const std::string &path, int n)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const size_t at = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
    return path.substr(0, at) + "-" + std::to_string(n) + path.substr(at);
}

} // namespace pixread_tool
