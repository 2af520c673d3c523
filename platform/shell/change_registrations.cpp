/*
 * Keeps the table of windows that want change notifications and decides which items each one
 * watches. Every change goes through Change, which reads the file, lets a callback edit the rows
 * and writes them back under a lock shared by the programs. AllRegistrations serves readers from a
 * cached copy and compares the file's identity to know when to read again. Without a device root
 * both work on the rows in Table::alone.
 */
#include "change_registrations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

#include "handset/text.h"
#include "platform/device/device_internal.h"
#include "platform/device/host_io.h"

namespace handset::shell {

namespace {

constexpr char kTableName[] = "shell-notify";
constexpr char kLockName[] = "shell-notify.lock";

// One line per registration: window, process, mask (hex), recursive, folder (UTF-8).
std::string Format(const std::vector<Registration> &rows)
{
    std::string text = "# change notification registrations: window process mask recursive folder\n";
    for (const Registration &r : rows) {
        // Large enough: the four numbers and their tabs take at most 34 characters.
        char head[64];
        std::snprintf(head, sizeof head, "%u\t%d\t%x\t%d\t", r.window, r.processId, r.eventMask, r.recursive ? 1 : 0);
        text += head;
        text += handset::text::ToUtf8(r.watchDir);
        text += '\n';
    }
    return text;
}

// Reads what Format writes. Comment lines, empty lines and lines with fewer than four tabs are
// skipped, so one bad line does not cost the others.
std::vector<Registration> Parse(const std::string &text)
{
    std::vector<Registration> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::size_t from = 0;
        // Only the first four tabs separate fields; the rest of the line is the folder, which may
        // be empty or contain a tab itself.
        for (int i = 0; i < 4; ++i) {
            std::size_t tab = line.find('\t', from);
            if (tab == std::string::npos) break;
            fields.push_back(line.substr(from, tab - from));
            from = tab + 1;
        }
        if (fields.size() != 4) continue;
        Registration r;
        r.window = static_cast<std::uint32_t>(std::strtoul(fields[0].c_str(), nullptr, 10));
        r.processId = static_cast<std::int32_t>(std::strtol(fields[1].c_str(), nullptr, 10));
        r.eventMask = static_cast<DWORD>(std::strtoul(fields[2].c_str(), nullptr, 16));
        r.recursive = fields[3] == "1";
        r.watchDir = handset::text::ToUtf16(line.substr(from));
        // strtoul gives 0 for text that is not a number, so such a line is dropped here.
        if (r.window) rows.push_back(std::move(r));
    }
    return rows;
}

struct Table {
    std::mutex mutex;
    std::string path;                 // of the table last read
    device::FileIdentity identity;
    std::vector<Registration> rows;   // as that table held them
    std::vector<Registration> alone;  // without a device
};

Table &TheTable()
{
    static auto *table = new Table;
    return *table;
}

// Read-modify-write of the device's table, or of the process's own rows.
void Change(const std::function<bool(std::vector<Registration> &)> &change)
{
    Table &table = TheTable();
    std::lock_guard lock(table.mutex);
    std::string root = device::RootQuiet();
    if (root.empty()) {
        change(table.alone);
        return;
    }
    std::string path = device::StatePath(root, kTableName);
    // Held until the function returns, so no other program that takes this lock can change the
    // table between the read and the write.
    device::HostLock hostLock(device::StatePath(root, kLockName));
    std::string text;
    std::vector<Registration> rows;
    if (device::ReadHostFile(path, &text)) rows = Parse(text);
    // A callback that returns false has changed nothing, and the file is left alone.
    if (!change(rows)) return;
    if (!device::WriteHostFileAtomically(path, Format(rows))) return;
    // Remembers our own write, so that the next AllRegistrations need not read it back. A failed
    // write returns before this and leaves the cache as it was.
    table.path = path;
    table.identity = device::IdentityOf(path);
    table.rows = std::move(rows);
}

} // namespace

std::vector<Registration> AllRegistrations()
{
    Table &table = TheTable();
    std::lock_guard lock(table.mutex);
    std::string root = device::RootQuiet();
    if (root.empty()) return table.alone;
    std::string path = device::StatePath(root, kTableName);
    // Taken before the file is read. If the file is replaced in between, the new rows are stored
    // with the old identity and the next call reads again; the other order could keep old rows
    // under the new identity.
    device::FileIdentity now = device::IdentityOf(path);
    if (path != table.path || !(now == table.identity)) {
        std::string text;
        table.rows = device::ReadHostFile(path, &text) ? Parse(text) : std::vector<Registration>{};
        table.path = path;
        table.identity = now;
    }
    // A copy, so callers may remove registrations while they go through the result.
    return table.rows;
}

void PutRegistration(const Registration &registration)
{
    Change([&](std::vector<Registration> &rows) {
        std::erase_if(rows, [&](const Registration &r) { return r.window == registration.window; });
        rows.push_back(registration);
        return true;
    });
}

bool RemoveRegistration(std::uint32_t window)
{
    bool removed = false;
    Change([&](std::vector<Registration> &rows) {
        removed = std::erase_if(rows, [&](const Registration &r) { return r.window == window; }) > 0;
        return removed;
    });
    return removed;
}

void RemoveRegistrations(const std::vector<std::uint32_t> &windows)
{
    // Spares the usual case, where no window is gone, the locks and the file read.
    if (windows.empty()) return;
    Change([&](std::vector<Registration> &rows) {
        return std::erase_if(rows, [&](const Registration &r) {
                   return std::find(windows.begin(), windows.end(), r.window) != windows.end();
               }) > 0;
    });
}

bool Watches(const Registration &registration, std::u16string_view item)
{
    const std::u16string &folder = registration.watchDir;
    if (folder.empty()) return true;
    std::size_t slash = item.find_last_of(u'\\');
    if (slash == std::u16string_view::npos) return false;
    // For "\a.txt" the slash is at 0 and the parent is "\" itself, not an empty string.
    std::u16string_view parent = slash == 0 ? item.substr(0, 1) : item.substr(0, slash);
    if (device::SameName(parent, folder)) return true;
    if (!registration.recursive) return false;
    // The closing "\" keeps a watch on "\Docs" from matching "\Docs2\a.txt", while
    // "\Docs\Sub\a.txt" begins with "\Docs\" and matches. The root already ends in one.
    std::u16string prefix = folder == u"\\" ? folder : folder + u"\\";
    return item.size() > prefix.size() && device::SameName(item.substr(0, prefix.size()), prefix);
}

} // namespace handset::shell
