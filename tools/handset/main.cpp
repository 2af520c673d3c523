// handset: the simulated handset's device tool.
//   handset init [--layout 176x220|240x320] [--reg FILE]... [--fresh] [DIR]
//   handset card [in|out]
//   handset set NAME VALUE
//   handset free [main|card BYTES|host]
//   handset log [--clear]
//   handset register HANDSET_PATH HOST_FILE
//   handset run [--window] [--scale N] [--keys SCRIPT] HANDSET_PATH [ARGS...]
//   handset keys SCRIPT | shot FILE.png | windows
//   handset --root DIR COMMAND ...   (the device in DIR instead of HANDSET_ROOT)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "handset/handset.h"
#include "tools/handset/command.h"

namespace handset_tool {

namespace {

std::vector<Command> &Table()
{
    static std::vector<Command> table;
    return table;
}

void PrintHelp(FILE *to)
{
    std::fprintf(to, "usage: handset COMMAND [ARGUMENTS]  (the device is HANDSET_ROOT)\n");
    for (const Command &command : Commands())
        std::fprintf(to, "  %-8s %-36s %s\n", command.name, command.usage, command.summary);
}

} // namespace

Registration::Registration(const Command &command) { Table().push_back(command); }

const std::vector<Command> &Commands() { return Table(); }

bool HaveDevice() { return !handset::device::Root().empty(); }

int Usage(const char *name)
{
    for (const Command &command : Commands())
        if (std::strcmp(command.name, name) == 0) std::fprintf(stderr, "usage: handset %s %s\n", name, command.usage);
    return 2;
}

} // namespace handset_tool

int main(int argc, char **argv)
{
    using namespace handset_tool;
    // handset --root DIR COMMAND ...: the device in DIR instead of HANDSET_ROOT.
    if (argc >= 3 && std::strcmp(argv[1], "--root") == 0) {
        setenv("HANDSET_ROOT", argv[2], 1);
        argv += 2;
        argc -= 2;
    }
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
        PrintHelp(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const Command &command : Commands())
        if (std::strcmp(command.name, argv[1]) == 0) return command.run(Arguments(argv + 2, argv + argc));
    std::fprintf(stderr, "handset: no command %s\n", argv[1]);
    PrintHelp(stderr);
    return 2;
}
