// Change notifications: registrations of windows, events from the file calls
// and the storage card of every program of the device, posted to each
// matching window as WM_FILECHANGEINFO with a record its program allocates.
#include <unistd.h>

#include "change_records.h"
#include "change_registrations.h"
#include "change_wire.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/kernel.h"
#include "handset/shell.h"
#include "handset/test/shell.h"
#include "handset/user.h"
#include "program_delivery.h"
#include "shell_notify.h"

namespace handset::shell {

namespace {

HWND ToWindow(std::uint32_t value) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(value)); }
std::uint32_t FromWindow(HWND window) { return static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(window)); }

std::int32_t ThisProcess() { return static_cast<std::int32_t>(getpid()); }

bool ItemIsGone(LONG eventId)
{
    return eventId == SHCNE_DELETE || eventId == SHCNE_RMDIR || eventId == SHCNE_MEDIAREMOVED ||
           eventId == SHCNE_DRIVEREMOVED;
}

// The item's attributes, time and size after the change (the new name of a
// rename); nothing for an item that is gone.
void Describe(ChangeEvent &event)
{
    if (ItemIsGone(event.eventId)) return;
    const std::u16string &item = event.item2.empty() ? event.item1 : event.item2;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(item.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return;
    FindClose(search);
    event.attributes = data.dwFileAttributes;
    event.modified = data.ftLastWriteTime;
    event.fileSize = data.nFileSizeLow;
}

// Posts the event to a window of this program; false when the window is gone.
bool PostHere(std::uint32_t window, const ChangeEvent &event)
{
    FILECHANGENOTIFY *record = NewChangeRecord(event);
    if (!record) {
        DebugLog("change notification dropped: out of memory");
        return true;
    }
    if (PostMessageW(ToWindow(window), WM_FILECHANGEINFO, 0, reinterpret_cast<LPARAM>(record))) return true;
    FreeChangeRecord(record);
    return IsWindow(ToWindow(window)) != FALSE;
}

// To every matching registration of the device. The caller's last error
// stays as it was: this runs inside file calls.
void Deliver(ChangeEvent event)
{
    DWORD lastError = GetLastError();
    std::vector<std::uint32_t> gone;
    bool described = false;
    for (const Registration &r : AllRegistrations()) {
        if (!(r.eventMask & static_cast<DWORD>(event.eventId))) continue;
        if (!Watches(r, event.item1) && (event.item2.empty() || !Watches(r, event.item2))) continue;
        if (!described) {
            Describe(event);
            described = true;
        }
        bool delivered = r.processId == ThisProcess()
                             ? PostHere(r.window, event)
                             : DeliverToProgram(r.window, EncodeChangeEvent(r.window, event));
        if (!delivered) gone.push_back(r.window);
    }
    RemoveRegistrations(gone);
    SetLastError(lastError);
}

// "\Folder" without a trailing "\" (the root stays "\"); false for anything
// that is not a handset path.
bool WatchFolder(LPCWSTR given, std::u16string *out)
{
    out->clear();
    if (!given || !*given) return true;
    std::u16string folder(given);
    if (folder[0] != u'\\' || folder.size() > MAX_PATH) return false;
    while (folder.size() > 1 && folder.back() == u'\\') folder.pop_back();
    *out = std::move(folder);
    return true;
}

} // namespace

void NotifyFileChange(LONG eventId, const std::u16string &item1, const std::u16string &item2)
{
    ChangeEvent event;
    event.eventId = eventId;
    event.item1 = item1;
    event.item2 = item2;
    Deliver(std::move(event));
}

void NotifyCardChange(bool inserted)
{
    static const std::u16string kCard = u"\\Storage Card";
    if (inserted) {
        NotifyFileChange(SHCNE_MEDIAINSERTED, kCard);
        NotifyFileChange(SHCNE_DRIVEADD, kCard);
    } else {
        NotifyFileChange(SHCNE_MEDIAREMOVED, kCard);
        NotifyFileChange(SHCNE_DRIVEREMOVED, kCard);
    }
}

void ReceiveFromOtherProgram(const std::string &payload)
{
    std::uint32_t window = 0;
    auto event = DecodeChangeEvent(payload, &window);
    if (!event) {
        DebugLog("change notification from another program: malformed");
        return;
    }
    // Only to windows of this program: the record is a pointer into it.
    DWORD process = 0;
    if (!GetWindowThreadProcessId(ToWindow(window), &process) || static_cast<std::int32_t>(process) != ThisProcess())
        return;
    PostHere(window, *event);
}

void ReleaseDroppedMessage(UINT message, WPARAM /*wParam*/, LPARAM lParam)
{
    if (message == WM_FILECHANGEINFO && lParam) FreeChangeRecord(reinterpret_cast<FILECHANGENOTIFY *>(lParam));
}

} // namespace handset::shell

using namespace handset::shell;

// A window of this program; pszWatchDir a handset path or NULL.
BOOL SHChangeNotifyRegister(HWND window, SHCHANGENOTIFYENTRY *entry)
{
    if (!entry) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD process = 0;
    if (!IsWindow(window) || !GetWindowThreadProcessId(window, &process)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (static_cast<std::int32_t>(process) != ThisProcess())
        HANDSET_UNSUPPORTED("SHChangeNotifyRegister", "a window of another program", ERROR_ACCESS_DENIED, FALSE);
    Registration registration;
    if (!WatchFolder(entry->pszWatchDir, &registration.watchDir))
        HANDSET_UNSUPPORTED("SHChangeNotifyRegister", "a watch folder that is not a handset path",
                            ERROR_INVALID_PARAMETER, FALSE);
    registration.window = FromWindow(window);
    registration.processId = ThisProcess();
    registration.eventMask = entry->dwEventMask;
    registration.recursive = entry->fRecursive != FALSE;
    PutRegistration(registration);
    return TRUE;
}

// Also frees the notifications still queued for the window when it belongs
// to the calling thread.
BOOL SHChangeNotifyDeregister(HWND window)
{
    bool removed = RemoveRegistration(FromWindow(window));
    if (IsWindow(window) && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        MSG message;
        while (PeekMessageW(&message, window, WM_FILECHANGEINFO, WM_FILECHANGEINFO, PM_REMOVE))
            ReleaseDroppedMessage(message.message, message.wParam, message.lParam);
    }
    if (!removed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

void SHChangeNotifyFree(FILECHANGENOTIFY *notification)
{
    if (!notification) return;
    if (!FreeChangeRecord(notification)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        handset::ReportUnsupported("SHChangeNotifyFree", "a record freed twice or not from WM_FILECHANGEINFO");
    }
}

namespace handset::test {

void InjectFileChange(LONG eventId, LPCWSTR item1, LPCWSTR item2)
{
    handset::shell::NotifyFileChange(eventId, item1 ? item1 : u"", item2 ? item2 : u"");
}

std::vector<ChangeRegistration> ChangeRegistrations()
{
    std::vector<ChangeRegistration> out;
    std::vector<std::uint32_t> gone;
    for (const Registration &r : AllRegistrations()) {
        if (!IsWindow(ToWindow(r.window))) {
            gone.push_back(r.window);
            continue;
        }
        out.push_back({ToWindow(r.window), r.eventMask, r.watchDir, r.recursive});
    }
    RemoveRegistrations(gone);
    return out;
}

std::size_t LiveChangeNotifications() { return LiveChangeRecords(); }

} // namespace handset::test
