// handset_rc: compiles a module's resource script into C++ source.
//   handset_rc --kind KIND --name HANDSET_NAME [--script FILE] [-I DIR]...
//              --output FILE [--depfile FILE]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "compiler.h"

namespace {

// Usage errors exit with 2, while a failed compile or write exits with 1, so a build can tell a
// bad command line from a bad script.
int Usage()
{
    std::cerr << "usage: handset_rc --kind program|library|plugin|test --name NAME [--script FILE] [-I DIR]... "
                 "--output FILE [--depfile FILE]\n";
    return 2;
}

// Written beside the target and renamed, so a failed run leaves no half file.
bool WriteFile(const std::string &path, const std::string &text)
{
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the check, because buffered text may reach the disk only here; a full disk
        // can then still fail the run. The stream is also closed by the time the temporary is
        // removed.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary);
            return false;
        }
    }
    std::error_code error;
    // The overload with an error code reports failure through the return value. The throwing one
    // would raise an exception that main's RcError handler does not catch.
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace

int main(int argc, char **argv)
{
    rc::CompileOptions options;
    std::string output;
    std::string depfile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the option and moves i past it. An option that comes last
        // yields an empty string, which the check after the loop turns into the usage text for the
        // three required ones.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                return {};
            return argv[++i];
        };
        if (arg == "--kind")
            options.kind = value();
        else if (arg == "--name")
            options.handsetName = value();
        else if (arg == "--script")
            options.script = value();
        else if (arg == "-I")
            options.includeDirs.push_back(value());
        else if (arg == "--output")
            output = value();
        else if (arg == "--depfile")
            depfile = value();
        else
            return Usage();
    }
    if (output.empty() || options.kind.empty() || options.handsetName.empty())
        return Usage();
    try {
        rc::CompileResult result = rc::Compile(options);
        if (!WriteFile(output, rc::ModuleSource(result, options))) {
            std::cerr << "handset_rc: cannot write " << output << "\n";
            return 1;
        }
        // Comes after the output is in place, so a depfile never appears for a module that was not
        // written.
        if (!depfile.empty() && !WriteFile(depfile, rc::DependencyFile(output, result.dependencies))) {
            std::cerr << "handset_rc: cannot write " << depfile << "\n";
            return 1;
        }
    } catch (const rc::RcError &error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
