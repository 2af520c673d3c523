// The ROM folder's module entries: the system's programs and libraries under
// their handset names, backed by the built binaries (never copied), the
// running program as its own name + ".exe", and entries registered with the
// device (".handset/rom": one "Name<TAB>host file" per line).
#include <climits>
#include <mutex>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/text.h"
#include "platform/device/device_internal.h"
#include "platform/device/host_io.h"

namespace handset::device {

namespace {

constexpr char kRomList[] = "rom";
constexpr char kRomLock[] = "rom.lock";

// The system's modules and their host files (the decisions' name rule).
struct BuiltModule {
    const char16_t *name;
    const char *host;
};
constexpr BuiltModule kBuiltModules[] = {
    {u"Camdeck.exe", "camdeck"},         {u"Pixread.dll", "libpixread.so"},
    {u"Camlink.dll", "libcamlink.so"},   {u"Dispmill.dll", "libdispmill.so"},
    {u"Viewpane.dll", "libviewpane.so"},
};

std::string Folder(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Every built module lands beside the layer's own library.
const std::string &BuiltFolder()
{
    static const std::string folder = [] {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void *>(&RomEntries), &info) == 0 || info.dli_fname == nullptr)
            return std::string(".");
        char buffer[PATH_MAX];
        if (::realpath(info.dli_fname, buffer) == nullptr) return Folder(info.dli_fname);
        return Folder(buffer);
    }();
    return folder;
}

const std::string &ProgramFile()
{
    static const std::string path = [] {
        char buffer[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

bool IsFile(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<RomEntry> ParseList(const std::string &text)
{
    std::vector<RomEntry> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        entries.push_back({handset::text::ToUtf16(line.substr(0, tab)), line.substr(tab + 1)});
    }
    return entries;
}

std::mutex g_mutex;
std::string g_listRoot;
FileIdentity g_listIdentity;
std::vector<RomEntry> g_list;

std::vector<RomEntry> RegisteredEntries(const std::string &root)
{
    std::string path = StatePath(root, kRomList);
    FileIdentity identity = IdentityOf(path);
    std::lock_guard lock(g_mutex);
    if (root != g_listRoot || !(identity == g_listIdentity)) {
        std::string text;
        g_list = ReadHostFile(path, &text) ? ParseList(text) : std::vector<RomEntry>{};
        g_listRoot = root;
        g_listIdentity = identity;
    }
    return g_list;
}

void AddUnique(std::vector<RomEntry> *entries, RomEntry entry)
{
    for (const RomEntry &existing : *entries)
        if (SameName(existing.name, entry.name)) return;
    entries->push_back(std::move(entry));
}

} // namespace

std::vector<RomEntry> RomEntries(const std::string &root)
{
    std::vector<RomEntry> entries;
    const std::string &program = ProgramFile();
    for (const BuiltModule &module : kBuiltModules) {
        std::string host = BuiltFolder() + "/" + module.host;
        if (IsFile(host)) AddUnique(&entries, {module.name, host});
    }
    if (!program.empty()) {
        std::string base = program.substr(program.rfind('/') + 1);
        bool builtModule = false;
        for (const BuiltModule &module : kBuiltModules) builtModule = builtModule || base == module.host;
        if (!builtModule) AddUnique(&entries, {handset::text::ToUtf16(base + ".exe"), program});
    }
    if (!root.empty())
        for (RomEntry &entry : RegisteredEntries(root)) AddUnique(&entries, std::move(entry));
    return entries;
}

std::u16string ModuleFolder(const std::string &root)
{
    if (!root.empty()) {
        auto map = ReadSettings(root);
        auto found = map->find("programs.on-card");
        if (found != map->end() && found->second == "1") return u"\\Storage Card";
    }
    return u"\\Windows";
}

std::u16string ModuleHandsetPath(std::u16string_view handsetName)
{
    std::u16string path = ModuleFolder(RootQuiet());
    path += u'\\';
    path += handsetName;
    return path;
}

bool AddRomEntry(std::u16string_view name, const std::string &hostFile)
{
    if (CheckNamePart(name, false) != ERROR_SUCCESS || hostFile.empty() ||
        hostFile.find_first_of("\t\n") != std::string::npos) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string root = Root();
    if (root.empty()) return false;
    HostLock lock(StatePath(root, kRomLock));
    std::string text;
    std::vector<RomEntry> entries;
    if (ReadHostFile(StatePath(root, kRomList), &text)) entries = ParseList(text);
    bool found = false;
    for (RomEntry &entry : entries) {
        if (SameName(entry.name, name)) {
            if (entry.host == hostFile) return true;
            entry.host = hostFile;
            found = true;
        }
    }
    if (!found) entries.push_back({std::u16string(name), hostFile});
    std::string out;
    for (const RomEntry &entry : entries) out += handset::text::ToUtf8(entry.name) + "\t" + entry.host + "\n";
    if (!WriteHostFileAtomically(StatePath(root, kRomList), out)) {
        ::SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

} // namespace handset::device
