// handset init: makes a device (kept when one is there, replaced with --fresh).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "handset/handset.h"
#include "tools/handset/command.h"

namespace handset_tool {

namespace {

int Init(const Arguments &arguments)
{
    handset::device::DeviceOptions options;
    bool fresh = false;
    std::string root;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--fresh") {
            fresh = true;
        } else if (argument == "--layout" && i + 1 < arguments.size()) {
            options.layout = arguments[++i];
        } else if (argument == "--reg" && i + 1 < arguments.size()) {
            std::ifstream in(arguments[++i], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "handset init: cannot read %s\n", arguments[i].c_str());
                return 1;
            }
            // The whole file is kept as text, and each further --reg adds another seed after it,
            // in the order given.
            std::stringstream text;
            text << in.rdbuf();
            options.registrySeeds.push_back(text.str());
        } else if (argument.empty() || argument[0] == '-' || !root.empty()) {
            // Also taken for a second folder, since only one device is made at a time.
            return Usage("init");
        } else {
            root = argument;
        }
    }
    // A folder on the command line wins over HANDSET_ROOT, which is looked at only when none was
    // given.
    if (root.empty()) {
        const char *env = std::getenv("HANDSET_ROOT");
        if (env == nullptr || *env == '\0') {
            std::fprintf(stderr, "handset init: give a folder or set HANDSET_ROOT\n");
            return 2;
        }
        root = env;
    }
    // Asked before CreateDevice, because afterwards there would be a device either way and the
    // message could not tell "kept" from "made".
    bool existed = handset::device::IsDevice(root);
    if (!handset::device::CreateDevice(root, options, fresh)) return 1;
    std::printf("%s device in %s\n", existed && !fresh ? "kept the" : "made a", root.c_str());
    return 0;
}

Registration g_init({"init", "[--layout 176x220|240x320] [--reg FILE]... [--fresh] [DIR]",
                     "make a device (DIR or HANDSET_ROOT); --fresh replaces one", &Init});

} // namespace

} // namespace handset_tool
