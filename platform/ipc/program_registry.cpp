/*
 * Keeps a text list that maps handset paths to host executables and answers which executable a
 * path starts. Registering first checks the host file, then makes the path exist on the device, as
 * a ROM entry or an ordinary file, and last rewrites the list. Lookup tries the list before the
 * executables in the ROM folder. Both read the list under ListLock, an exclusive lock shared by
 * the device's programs, and registering holds it from read to write so that no other program's
 * entry is lost.
 */
#include "program_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "device_windows.h"
#include "handset/handset.h"

namespace handset::ipc {

namespace {

struct Entry {
    std::u16string path;
    std::string host;
};

std::string ListFile() { return DeviceFolder() + "/programs"; }

// One entry per line: handset path in UTF-8, a tab, host path. Lines without a tab are skipped,
// and a missing file gives an empty list.
std::vector<Entry> ReadList()
{
    std::vector<Entry> entries;
    std::ifstream in(ListFile());
    std::string line;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        entries.push_back({handset::text::ToUtf16(line.substr(0, tab)), line.substr(tab + 1)});
    }
    return entries;
}

// Writes a second file and renames it over the list, so a reader finds the old list or the new
// one, never half of one. The temporary name is fixed, so callers must hold ListLock.
bool WriteList(const std::vector<Entry> &entries)
{
    std::string path = ListFile();
    // The inner block closes the stream before the rename.
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const Entry &e : entries) out << handset::text::ToUtf8(e.path) << '\t' << e.host << '\n';
        out.flush();
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// "\Windows\name": a ROM entry of the device; anything else our own list.
bool InRomFolder(const std::u16string &path, std::u16string *name)
{
    const std::u16string prefix = u"\\Windows\\";
    if (path.size() <= prefix.size() || _wcsnicmp(path.c_str(), prefix.c_str(), prefix.size()) != 0) return false;
    *name = path.substr(prefix.size());
    return name->find(u'\\') == std::u16string::npos;
}

// Locks a file of its own because WriteList replaces the list file; a lock on the list would stay
// with the replaced file. Closing the descriptor releases it.
struct ListLock {
    int fd;
    ListLock() : fd(open((DeviceFolder() + "/programs.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (fd >= 0) flock(fd, LOCK_EX);
    }
    ~ListLock()
    {
        if (fd >= 0) close(fd);
    }
};

bool Executable(const std::string &host)
{
    struct stat st {};
    // Directories can pass the X_OK test too, hence the check for a regular file.
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

} // namespace

bool RegisterProgramPath(const std::u16string &handsetPath, const std::string &hostFile, std::string *error)
{
    auto fail = [&](const std::string &why) {
        if (error) *error = why;
        return false;
    };
    if (DeviceFolder().empty()) return fail("there is no device (HANDSET_ROOT)");
    char resolved[PATH_MAX];
    // realpath makes the path absolute and follows links, so the entry does not depend on the
    // caller's working directory.
    if (!realpath(hostFile.c_str(), resolved) || !Executable(resolved))
        return fail(hostFile + " is not an executable file");
    std::string host = resolved;
    // Tab and line break separate the fields and entries of the list, so a host path holding one
    // could not be read back.
    if (host.find_first_of("\t\n") != std::string::npos) return fail("the host path holds a tab or a line break");
    if (handsetPath.empty() || handsetPath[0] != u'\\') return fail("the handset path must start with \\");
    std::u16string name;
    // "\Windows\calc.exe" gives the name "calc.exe" and becomes a ROM entry;
    // "\Windows\Games\chess.exe" lies deeper and gets an ordinary file.
    if (InRomFolder(handsetPath, &name)) {
        if (!handset::device::AddRomEntry(name, host)) return fail("the ROM folder refused the entry");
    } else {
        // The program's file, made where callers look for it.
        HANDLE file = CreateFileW(handsetPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return fail("cannot make the file at the handset path");
        CloseHandle(file);
    }
    ListLock lock;
    std::vector<Entry> entries = ReadList();
    bool found = false;
    // Paths compare without regard to case, so registering one again replaces its host instead of
    // adding a second entry.
    for (Entry &e : entries)
        if (_wcsicmp(e.path.c_str(), handsetPath.c_str()) == 0) {
            e.host = host;
            found = true;
        }
    if (!found) entries.push_back({handsetPath, host});
    if (!WriteList(entries)) return fail("cannot write the device's program list");
    return true;
}

// Leaves *hostFile untouched when it returns false.
bool HostFileOf(const std::u16string &handsetPath, std::string *hostFile)
{
    if (!DeviceFolder().empty()) {
        std::vector<Entry> entries;
        {
            // The lock covers just the read; the file checks below work on the copy.
            ListLock lock;
            entries = ReadList();
        }
        for (const Entry &e : entries) {
            if (_wcsicmp(e.path.c_str(), handsetPath.c_str()) != 0) continue;
            // A program whose file went (a pulled card) starts no more.
            if (GetFileAttributesW(handsetPath.c_str()) == INVALID_FILE_ATTRIBUTES || !Executable(e.host)) break;
            *hostFile = e.host;
            return true;
        }
        // The system's own programs in the ROM folder start as they are.
        handset::device::ResolvedPath resolved;
        // The length test keeps the subtraction from going below zero and asks for at least one
        // character before ".exe".
        bool program = handsetPath.size() > 4 &&
                       _wcsicmp(handsetPath.c_str() + handsetPath.size() - 4, u".exe") == 0;
        if (program && handset::device::ResolvePath(handsetPath.c_str(), &resolved) == ERROR_SUCCESS &&
            resolved.exists && resolved.inRom && !resolved.directory && Executable(resolved.host)) {
            *hostFile = resolved.host;
            return true;
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
}

} // namespace handset::ipc
