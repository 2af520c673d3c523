// The modules this build declares (bin/handset-modules.table, written from
// the handset_module() declarations), for areas that show or start them.
#pragma once

#include <string>
#include <vector>

namespace handset::module {

struct DeclaredModule {
    std::u16string handsetName; // "Pixread.dll"
    std::string kind;           // program, library or plugin
    std::string hostPath;       // absolute
};

std::vector<DeclaredModule> DeclaredModules();

} // namespace handset::module
