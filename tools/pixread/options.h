// The pixread tool's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pixread_tool {

struct Size {
    int width = 0, height = 0;
};
struct Crop {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct Options {
    std::string input;
    std::string output;          // empty with --info alone
    bool info = false;
    std::optional<int> percent;
    std::optional<Size> size;
    std::optional<Crop> crop;
    std::optional<Size> preview;
    int layer = 0;
    bool all = false;
    bool indices = false;
    std::string alpha;           // the alpha plane's file, or empty
    bool device = false;         // INPUT is a device path
};

// The arguments of a handset command line: separated by blanks, an argument
// holding a blank in double quotes.
std::vector<std::string> SplitCommandLine(const std::string &line);

// FALSE with a reason for bad usage; --help gives FALSE and an empty reason.
bool ParseOptions(const std::vector<std::string> &arguments, Options *options, std::string *error);

const char *Usage();

// OUTPUT with "-N" before its extension (layer N of --all).
std::string NumberedPath(const std::string &path, int n);

} // namespace pixread_tool
