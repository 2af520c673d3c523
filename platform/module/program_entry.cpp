// Our main's work: the handset's command line from argv, then WinMain.
#include <string>

#include "handset/module.h"
#include "handset/text.h"
#include "handset/user.h"
#include "module_table.h"

namespace handset::module {

namespace {

// The arguments after the program's name joined by one blank; one holding a
// blank is wrapped in double quotes.
std::u16string CommandLine(int argc, char **argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (i > 1)
            line += ' ';
        if (argument.find(' ') != std::string::npos)
            line += '"' + argument + '"';
        else
            line += argument;
    }
    return handset::text::ToUtf16(line);
}

} // namespace

int RunProgram(int argc, char **argv, ProgramEntry winMain)
{
    // The unhandled-error path is installed when the platform library loads.
    std::u16string line = CommandLine(argc, argv);
    HINSTANCE instance = ModuleTable::Get().ExecutableInstance();
    return winMain(instance, nullptr, line.data(), SW_SHOW);
}

} // namespace handset::module
