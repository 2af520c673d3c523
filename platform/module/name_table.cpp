/*
 * Finds the host file for a library name by trying three sources in order: names added at run
 * time, a text table read on first need, and a plug-in folder. All of them work on one shared
 * state behind one mutex, which every public lookup or change takes for its whole run. Callers
 * reduce a path with LibraryFileName first, because HostLibraryPath refuses names holding
 * separators. Relative host paths are completed with the folder of the binary that contains this
 * code, not the working directory.
 */
#include "name_table.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "handset/diag.h"
#include "handset/text.h"
#include "module_names.h"
#include "module_table.h"
#include "optional_libraries.h"

namespace handset::module {

namespace {

constexpr const char *kTableFile = "handset-modules.table";
constexpr const char *kPluginFolder = "plugins";

struct NameRow {
    std::u16string fileName;
    std::string hostPath;
    std::string kind;
};

struct Names {
    std::mutex mutex;
    bool tableRead = false;
    std::vector<NameRow> table; // every module of the build
    std::vector<NameRow> hooked;
};

Names &State()
{
    // Never deleted, so a call made while the process is ending still finds a live mutex and live
    // rows.
    static auto *names = new Names;
    return *names;
}

std::string Absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return ModuleFolder() + "/" + path;
}

// Rows "handset name <tab> kind <tab> host file"; '#' starts a comment line.
void ReadTable(Names &names)
{
    // Set before the file is opened, so a missing table is logged once and not tried again at each
    // lookup. The caller holds the mutex.
    names.tableRead = true;
    std::ifstream in(ModuleFolder() + "/" + kTableFile);
    if (!in) {
        DebugLog("LoadLibraryW: no name table in %s", ModuleFolder().c_str());
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t first = line.find('\t');
        std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos)
            continue;
        // For "ModA.dll", tab, "library", tab, "liba.so" the tabs are at 8 and 16, so the kind is
        // the 7 characters from 9.
        names.table.push_back({handset::text::ToUtf16(line.substr(0, first)), Absolute(line.substr(second + 1)),
                               line.substr(first + 1, second - first - 1)});
    }
}

const NameRow *FindRow(const std::vector<NameRow> &rows, const std::u16string &fileName)
{
    for (const auto &row : rows) {
        // Program rows stay in the table for DeclaredModules but can't be loaded as libraries. The
        // result points into the vector, so it is good only while the mutex is held.
        if (row.kind != "program" && SameHandsetName(row.fileName, fileName))
            return &row;
    }
    return nullptr;
}

bool IsPlainFileName(const std::u16string &name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t c : name) {
        // HostLibraryPath joins the name into a path, where a separator would lead out of the
        // plug-in folder and a zero would cut the path short.
        if (c == u'/' || c == u'\\' || c == 0)
            return false;
    }
    return true;
}

} // namespace

std::u16string LibraryFileName(LPCWSTR name)
{
    std::u16string text(name);
    std::size_t slash = text.find_last_of(u"\\/");
    if (slash != std::u16string::npos)
        text.erase(0, slash + 1);
    // "modalpha" becomes "modalpha.dll". A name ending in a slash leaves nothing, stays empty and
    // is refused later by IsPlainFileName.
    if (!text.empty() && text.find(u'.') == std::u16string::npos)
        text += u".dll";
    return text;
}

const std::string &ModuleFolder()
{
    static const std::string folder = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void *>(&ModuleFolder), &info) == 0 || !info.dli_fname)
            return std::string(".");
        std::string path = info.dli_fname;
        // realpath allocates the result here, so it must be freed. If it fails, the loader's own
        // name for the file is used.
        if (char *resolved = realpath(path.c_str(), nullptr)) {
            path = resolved;
            std::free(resolved);
        }
        std::size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }();
    return folder;
}

std::optional<std::string> HostLibraryPath(const std::u16string &fileName)
{
    if (!IsPlainFileName(fileName))
        return std::nullopt;
    Names &names = State();
    std::lock_guard lock(names.mutex);
    // Asked before LibraryOnDevice, so an added name is found whatever that call would answer.
    if (const NameRow *row = FindRow(names.hooked, fileName))
        return row->hostPath;
    if (!handset::shell::LibraryOnDevice(fileName))
        return std::nullopt;
    if (!names.tableRead)
        ReadTable(names);
    if (const NameRow *row = FindRow(names.table, fileName))
        return row->hostPath;
    // A plug-in not declared in this build: lib + lower-case name + .so.
    std::u16string lower;
    // Only the last extension is dropped: "Foo.Bar.dll" is looked for as "libfoo.bar.so".
    for (char16_t c : fileName.substr(0, fileName.find_last_of(u'.')))
        lower += handset::text::FoldCase(c);
    std::string path = ModuleFolder() + "/" + kPluginFolder + "/lib" + handset::text::ToUtf8(lower) + ".so";
    if (access(path.c_str(), R_OK) == 0)
        return path;
    return std::nullopt;
}

void AddHookName(const std::u16string &fileName, const std::string &hostPath)
{
    Names &names = State();
    std::lock_guard lock(names.mutex);
    for (auto &row : names.hooked) {
        if (SameHandsetName(row.fileName, fileName)) {
            // Adding a name again replaces its path, so a name has one row at most.
            row.hostPath = Absolute(hostPath);
            return;
        }
    }
    names.hooked.push_back({fileName, Absolute(hostPath), "library"});
}

std::vector<DeclaredModule> DeclaredModules()
{
    Names &names = State();
    std::lock_guard lock(names.mutex);
    if (!names.tableRead)
        ReadTable(names);
    std::vector<DeclaredModule> out;
    for (const auto &row : names.table)
        out.push_back({row.fileName, row.kind, row.hostPath});
    return out;
}

void RemoveHookName(const std::u16string &fileName)
{
    Names &names = State();
    std::lock_guard lock(names.mutex);
    std::erase_if(names.hooked, [&](const NameRow &row) { return SameHandsetName(row.fileName, fileName); });
}

} // namespace handset::module
