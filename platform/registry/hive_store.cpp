/*
 * Keeps one in-memory hive per program in step with the hive file. Read and Modify both go through
 * Refresh, which reloads when the device root or the file's identity has changed; Modify also
 * holds the host lock from reading to writing. The two import functions differ in their route:
 * ImportRegText changes the hive through the shared store, while ImportIntoHive works on a given
 * root's file directly. Both parse the text into a scratch hive first, so invalid text changes
 * nothing.
 */
#include "platform/registry/hive_store.h"

#include <cerrno>

#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/registry.h"
#include "platform/device/device_internal.h"
#include "platform/registry/reg_text.h"
#include "platform/registry/registry_internal.h"

namespace handset::registry {

namespace {

LONG WriteHive(const std::string &root, const Hive &hive)
{
    if (!device::WriteHostFileAtomically(HivePath(root), FormatHive(hive)))
        return errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    return ERROR_SUCCESS;
}

} // namespace

std::string HivePath(const std::string &root) { return device::StatePath(root, "registry.reg"); }
std::string HiveLockPath(const std::string &root) { return device::StatePath(root, "registry.lock"); }

HiveStore &HiveStore::Instance()
{
    static HiveStore store;
    return store;
}

LONG HiveStore::Refresh(const std::string &root)
{
    std::string path = HivePath(root);
    // The identity is taken before the file is read. If another program writes in between, the
    // stored identity is the older one and the next call reads again.
    device::FileIdentity identity = device::IdentityOf(path);
    if (root == root_ && identity == identity_) return ERROR_SUCCESS;
    Hive fresh;
    std::string text;
    broken_ = false;
    if (identity.size >= 0 && device::ReadHostFile(path, &text)) {
        int line = 0;
        if (ParseRegText(text, &fresh, &line) != ERROR_SUCCESS) {
            // Left alone: a hive edited by hand into a broken state is not overwritten.
            DebugLog("registry: %s line %d is not valid; the registry is read as empty and not written",
                     path.c_str(), line);
            // The parser fills the hive as it goes, so a failure can leave part of the file in it;
            // that part is dropped.
            fresh = Hive{};
            broken_ = true;
        }
    }
    hive_ = std::move(fresh);
    root_ = root;
    identity_ = identity;
    return ERROR_SUCCESS;
}

// The callback runs with the mutex held, and the mutex is not recursive, so it must not call Read
// or Modify itself.
LONG HiveStore::Read(const std::function<LONG(Hive &)> &read)
{
    std::string root = device::Root();
    if (root.empty()) return ERROR_PATH_NOT_FOUND;
    std::lock_guard lock(mutex_);
    Refresh(root);
    return read(hive_);
}

LONG HiveStore::Modify(const std::function<LONG(Hive &, bool *changed)> &change)
{
    std::string root = device::Root();
    if (root.empty()) return ERROR_PATH_NOT_FOUND;
    std::lock_guard lock(mutex_);
    // Declared after the mutex guard, so it is released first, and only once the write below is
    // done.
    device::HostLock hostLock(HiveLockPath(root));
    if (!hostLock.Held()) return ERROR_ACCESS_DENIED;
    // Read anew under the lock: another program's write can keep the file's
    // identity (a reused inode, the same size, times within one coarse clock
    // tick), and a change made to an older copy would undo that write.
    root_.clear();
    Refresh(root);
    if (broken_) return ERROR_INVALID_DATA;
    bool changed = false;
    LONG result = change(hive_, &changed);
    // A callback that alters the hive must set changed, or its edit stays in memory and is not
    // written.
    if (!changed) return result;
    LONG written = WriteHive(root, hive_);
    if (written != ERROR_SUCCESS) {
        // The next call reads the file again, which still holds the last good hive.
        identity_ = {};
        root_.clear();
        return written;
    }
    // Recording the identity of this program's own write spares the next Read a needless reload.
    identity_ = device::IdentityOf(HivePath(root));
    return result;
}

// Empty roots give no sections, so the file holds just the header line. A hive already there is
// replaced.
bool CreateEmptyHive(const std::string &root) { return WriteHive(root, Hive{}) == ERROR_SUCCESS; }

LONG ImportIntoHive(const std::string &root, std::string_view text)
{
    Hive check;
    int line = 0;
    if (ParseRegText(text, &check, &line) != ERROR_SUCCESS) {
        DebugLog("registry: the imported text is not valid at line %d", line);
        return ERROR_INVALID_DATA;
    }
    device::HostLock hostLock(HiveLockPath(root));
    Hive hive;
    std::string current;
    // When the hive cannot be read, the import starts from an empty one. A hive that reads but
    // does not parse is left as it is.
    if (device::ReadHostFile(HivePath(root), &current) && ParseRegText(current, &hive, &line) != ERROR_SUCCESS)
        return ERROR_INVALID_DATA;
    // Parsing into the filled hive merges: values named in the text replace those of the same
    // name, and the rest stay.
    ParseRegText(text, &hive, &line);
    return WriteHive(root, hive);
}

LONG ImportRegText(std::string_view text)
{
    Hive check;
    int line = 0;
    if (ParseRegText(text, &check, &line) != ERROR_SUCCESS) {
        DebugLog("registry: the imported text is not valid at line %d", line);
        return ERROR_INVALID_DATA;
    }
    return HiveStore::Instance().Modify([&](Hive &hive, bool *changed) {
        ParseRegText(text, &hive, &line);
        *changed = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

} // namespace handset::registry
