// Folders: a new one needs its parent; only empty ones go, and never the
// device's own ("\", "\Windows", "\My Documents", "\Storage Card").
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/shell.h"
#include "platform/fs/file_table.h"
#include "platform/fs/fs_internal.h"
#include "shell_notify.h"

using namespace handset::fs;
using handset::device::HostEntry;
using handset::device::Special;

// The checks run from parent to entry, so a missing parent gives ERROR_PATH_NOT_FOUND before
// anything is said of the folder itself. If another program makes the folder after the check,
// mkdir fails with EEXIST and the caller gets the same ERROR_ALREADY_EXISTS.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    CountCall();
    HostEntry entry;
    if (!ResolveOrFail(pathName, false, &entry)) return FALSE;
    if (!entry.path.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
    if (entry.path.exists) return Fail(ERROR_ALREADY_EXISTS);
    if (entry.special == Special::Reserved) return Fail(ERROR_ACCESS_DENIED);
    if (::mkdir(entry.path.host.c_str(), 0755) != 0) return Fail(ErrorFromErrno(errno));
    // Zero attributes are enough, as EntryAttributes adds the directory bit. The time stored here
    // becomes both the creation and the write time of the folder.
    SetRecord(CurrentRoot(), entry.metaKey, {0, DeviceNow()});
    handset::shell::NotifyFileChange(SHCNE_MKDIR, entry.path.handset);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    CountCall();
    HostEntry entry;
    if (!ResolveOrFail(pathName, false, &entry)) return FALSE;
    if (!entry.path.parentExists) return Fail(ERROR_PATH_NOT_FOUND);
    if (!entry.path.exists) return Fail(ERROR_FILE_NOT_FOUND);
    if (!entry.path.directory) return Fail(ERROR_DIRECTORY);
    if (entry.special == Special::Root || entry.special == Special::CardRoot || entry.special == Special::FixedFolder)
        return Fail(ERROR_ACCESS_DENIED);
    std::string root = CurrentRoot();
    // The read-only bit lives in the file table, so the host's rmdir would not honour it.
    if (EntryAttributes(root, entry) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
    if (::rmdir(entry.path.host.c_str()) != 0)
        return Fail(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno));
    // Only after rmdir succeeds, so a refused removal keeps its attributes, and a later entry of
    // this name does not inherit them.
    RemoveRecords(root, entry.metaKey);
    handset::shell::NotifyFileChange(SHCNE_RMDIR, entry.path.handset);
    return TRUE;
}
