// The ROM folder's module entries: the build's declared programs, libraries
// and plug-ins under their handset names, backed by the built binaries (never
// copied), the running program under its handset name (a program the module
// table does not know: its file name + ".exe"), and entries registered with
// the device (".handset/rom": one "Name<TAB>host file" per line).
#include <climits>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/module.h"
#include "handset/text.h"
#include "platform/device/device_internal.h"
#include "platform/device/host_io.h"
#include "module_names.h"

namespace handset::device {

namespace {

// Builds the list of module entries, each a handset name paired with a host file. RomEntries joins
// the declared modules, the running program and the device's registered list in that order, and
// the first of equal names stays, so a registered entry does not displace one already added. The
// registered list is cached under g_mutex and parsed again when the root or the file's identity
// changes; AddRomEntry rewrites the file and leaves the cache to notice that. ModuleFolder picks,
// from the settings, the folder the entries appear in.
constexpr char kRomList[] = "rom";
constexpr char kRomLock[] = "rom.lock";

const std::string &ProgramFile()
{
    // Read once per process. readlink adds no terminating null, so its returned length bounds the
    // string; a failure gives an empty path, which RomEntries leaves out.
    static const std::string path = [] {
        char buffer[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

// The running program's handset name, as the module table knows it.
std::u16string ProgramName()
{
    WCHAR path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        std::u16string_view full(path, length);
        // rfind gives npos when there is no separator, and npos + 1 is 0, so such a name is kept
        // whole; \Windows\a.exe gives a.exe.
        return std::u16string(full.substr(full.rfind(u'\\') + 1));
    }
    const std::string &program = ProgramFile();
    return handset::text::ToUtf16(program.substr(program.rfind('/') + 1) + ".exe");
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
        // A line counts only with a non-empty name before its first tab; others are skipped. A
        // last line without a newline is still read.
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
    // The identity is taken before the content. A replacement in between then pairs an old
    // identity with newer text, which costs one more read; in the opposite order, old text could
    // stay cached under the new identity.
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
    for (const module::DeclaredModule &module : module::DeclaredModules()) {
        char buffer[PATH_MAX];
        // HandsetPathFromHost compares canonical paths with these entries, so the stored path must
        // be canonical too. A declared module with no regular file behind it is left out.
        if (IsFile(module.hostPath) && ::realpath(module.hostPath.c_str(), buffer))
            AddUnique(&entries, {module.handsetName, buffer});
    }
    const std::string &program = ProgramFile();
    if (!program.empty()) AddUnique(&entries, {ProgramName(), program});
    if (!root.empty())
        for (RomEntry &entry : RegisteredEntries(root)) AddUnique(&entries, std::move(entry));
    return entries;
}

std::u16string ModuleFolder(const std::string &root)
{
    if (!root.empty()) {
        auto map = ReadSettings(root);
        auto found = map->find("programs.on-card");
        // Only the exact value 1 moves the modules to the card; an unset name or an unreadable
        // settings file leaves them in \Windows.
        if (found != map->end() && found->second == "1") return u"\\Storage Card";
    }
    return u"\\Windows";
}

std::u16string ModuleHandsetPath(std::u16string_view handsetName)
{
    // RootQuiet lets this work without a device and without a warning; the folder is then
    // \Windows.
    std::u16string path = ModuleFolder(RootQuiet());
    path += u'\\';
    path += handsetName;
    return path;
}

bool AddRomEntry(std::u16string_view name, const std::string &hostFile)
{
    // Tab and newline separate the fields and lines of the list, so a host path holding either
    // would be read back differently. CheckNamePart already keeps them out of the name, as units
    // below 0x20.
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
            // Nothing changes, so nothing is written, and the file keeps the identity that cached
            // lists are checked against.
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
