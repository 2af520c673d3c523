// The resource compiler as a library: a script in, the module's C++ source out.
#pragma once

#include <string>
#include <vector>

#include "resource_set.h"

namespace rc {

struct CompileOptions {
    std::string script;                   // empty: a module without resources
    std::vector<std::string> includeDirs; // for #include and data files
    std::string kind;                     // program, library, plugin or test
    std::string handsetName;              // "Camdeck.exe", "Pixread.dll"
};

struct CompileResult {
    ResourceSet resources;
    std::vector<std::string> dependencies;
};

// Throws RcError for a refused script.
CompileResult Compile(const CompileOptions &options);

// The C++ source that carries the resources and the module's descriptor.
std::string ModuleSource(const CompileResult &result, const CompileOptions &options);

// A make-style dependency line for the build system.
std::string DependencyFile(const std::string &output, const std::vector<std::string> &dependencies);

} // namespace rc
