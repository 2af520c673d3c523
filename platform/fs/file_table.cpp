/*
 * Keeps an in-memory map of records in step with a text journal on disk. A change is written as
 * one line and reaches the map only by being read back, so lines from this program and from others
 * go through the same parser. A lookup first applies whatever the journal has gained, then
 * searches the map. One table serves the whole program and holds one root at a time; a call for
 * another root empties it and reads that root's journal from the start. The table's mutex guards
 * it between threads.
 */
#include "platform/fs/file_table.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device/device_internal.h"
#include "platform/device/host_io.h"

namespace handset::fs {

namespace {

constexpr char kTableFile[] = "files";
constexpr char kTableLock[] = "files.lock";
// A journal past this size is rewritten with one line per live record.
constexpr off_t kCompactAbove = 1 << 20;

using Records = std::map<std::string, FileRecord, std::less<>>;

// root, device and inode tell which journal the records came from. consumed is an offset into that
// very file, so it goes back to zero whenever one of them changes.
struct Table {
    std::mutex mutex;
    std::string root;
    dev_t device = 0;
    ino_t inode = 0;
    off_t consumed = 0; // bytes of the journal applied
    off_t compacted = 0; // its size after this program last compacted it
    Records records;
};

Table &TheTable()
{
    // Never deleted, so calls made while static objects are being destroyed still find it.
    static Table *table = new Table;
    return *table;
}

// Every key at or below key: [key, key + "/" ...].
template <class F>
void ForSubtree(Records &records, const std::string &key, F visit)
{
    // visit returns the iterator to go on from, which lets it erase the entry it was given.
    auto it = records.lower_bound(key);
    while (it != records.end()) {
        const std::string &found = it->first;
        if (found.compare(0, key.size(), key) != 0) break;
        // "M/a-b" sorts between "M/a" and "M/a/c", because '-' comes before '/'. Such a neighbour
        // is stepped over and must not end the walk.
        if (found.size() == key.size() || found[key.size()] == '/') {
            it = visit(it);
        } else {
            ++it;
        }
    }
}

// Applies one journal line without its newline. The first letter and the number of fields must
// both fit, or the line is ignored, as with a torn "S" line that has only its key.
void Apply(Records &records, const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    if (fields[0] == "S" && fields.size() == 4) {
        FileRecord record;
        record.attributes = static_cast<DWORD>(std::strtoul(fields[2].c_str(), nullptr, 16));
        record.created = std::strtoull(fields[3].c_str(), nullptr, 10);
        records[fields[1]] = record;
    } else if (fields[0] == "D" && fields.size() == 2) {
        ForSubtree(records, fields[1], [&](Records::iterator it) { return records.erase(it); });
    } else if (fields[0] == "R" && fields.size() == 3) {
        const std::string &from = fields[1];
        const std::string &to = fields[2];
        // The moved records wait in a map of their own until the target is cleared. Put straight
        // into records, they would be erased along with what the target held before. Moving "M/a"
        // to "M/b" turns "M/a/x" into "M/b/x".
        Records moved;
        ForSubtree(records, from, [&](Records::iterator it) {
            moved[to + it->first.substr(from.size())] = it->second;
            return records.erase(it);
        });
        ForSubtree(records, to, [&](Records::iterator it) { return records.erase(it); });
        records.merge(moved);
    }
}

// Brings the table up to the journal on disk. Table mutex held.
void CatchUp(Table &table, const std::string &root)
{
    std::string path = device::StatePath(root, kTableFile);
    struct stat st {};
    // Nothing new since the last look: one stat.
    if (table.root == root && ::stat(path.c_str(), &st) == 0 && st.st_dev == table.device &&
        st.st_ino == table.inode && st.st_size == table.consumed)
        return;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        table.root = root;
        table.device = 0;
        table.inode = 0;
        table.consumed = 0;
        table.records.clear();
        return;
    }
    // Another inode means the journal was replaced, as compaction does, and a shorter file no
    // longer holds what was applied. Either way the records are rebuilt from offset zero.
    if (table.root != root || table.device != st.st_dev || table.inode != st.st_ino || st.st_size < table.consumed) {
        table.root = root;
        table.device = st.st_dev;
        table.inode = st.st_ino;
        table.consumed = 0;
        table.records.clear();
    }
    if (st.st_size > table.consumed) {
        std::string text(static_cast<size_t>(st.st_size - table.consumed), '\0');
        ssize_t n = ::pread(fd, text.data(), text.size(), table.consumed);
        if (n > 0) {
            text.resize(static_cast<size_t>(n));
            // Only whole lines: a writer may be halfway through its line.
            size_t start = 0;
            for (;;) {
                size_t end = text.find('\n', start);
                if (end == std::string::npos) break;
                if (end > start) Apply(table.records, text.substr(start, end - start));
                start = end + 1;
            }
            // Counts up to the last newline only, so an unfinished line is read again from its
            // start next time.
            table.consumed += static_cast<off_t>(start);
        }
    }
    ::close(fd);
}

// Must stay in step with Apply: attributes in hexadecimal, creation time in decimal. Attributes
// 0x21 and time 5 give the fields S, key, 21 and 5.
std::string Format(const std::string &key, const FileRecord &record)
{
    char attributes[16];
    std::snprintf(attributes, sizeof attributes, "%x", record.attributes);
    return "S\t" + key + "\t" + attributes + "\t" + std::to_string(record.created) + "\n";
}

void Append(const std::string &root, const std::string &line)
{
    Table &table = TheTable();
    std::lock_guard guard(table.mutex);
    // Held to the end of the function, so no program using this lock can append between the
    // reading of the journal and its replacement, which would lose that line.
    device::HostLock lock(device::StatePath(root, kTableLock));
    std::string path = device::StatePath(root, kTableFile);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    struct stat st {};
    ::fstat(fd, &st);
    std::string text = line;
    if (st.st_size > 0) {
        // A line left half-written by a program that died gets its end first.
        char last = '\n';
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') text = "\n" + text;
    }
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
    CatchUp(table, root);
    off_t size = st.st_size + static_cast<off_t>(text.size());
    // Doubling keeps a large live set from being rewritten at every append: after a compaction to
    // 900000 bytes, the next waits until the journal passes 1800000.
    if (size > kCompactAbove && size > 2 * table.compacted) {
        std::string compact;
        for (const auto &[key, record] : table.records) compact += Format(key, record);
        if (device::WriteHostFileAtomically(path, compact)) {
            table.compacted = static_cast<off_t>(compact.size());
            // The replaced file is read in at once from its start, so later calls are back to one
            // stat.
            CatchUp(table, root);
        }
    }
}

} // namespace

bool LookUpRecord(const std::string &root, const std::string &key, FileRecord *record)
{
    Table &table = TheTable();
    std::lock_guard guard(table.mutex);
    CatchUp(table, root);
    auto found = table.records.find(key);
    if (found == table.records.end()) return false;
    *record = found->second;
    return true;
}

void SetRecord(const std::string &root, const std::string &key, const FileRecord &record)
{
    Append(root, Format(key, record));
}

// The line is written even when no record exists; applying it then changes nothing.
void RemoveRecords(const std::string &root, const std::string &key) { Append(root, "D\t" + key + "\n"); }

void MoveRecords(const std::string &root, const std::string &from, const std::string &to)
{
    Append(root, "R\t" + from + "\t" + to + "\n");
}

} // namespace handset::fs
