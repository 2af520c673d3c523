/*
 * Keeps one table of programs, windows, kernel-object names and the foreground window in memory
 * that the programs of a device map together, or in private memory when there is no device folder.
 * Calls reach it through SharedLock, which maps the table on first use, locks it and purges dead
 * programs; they then scan fixed arrays, where a zero handle, serial or program marks a free
 * entry, and copy results out before unlocking. ThisProgram claims a program's entry, and its
 * serial ties windows, names and files to it. Where both locks are needed, the table's comes first
 * and the Attachment's second.
 */
#include "device_windows.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "device_names.h"
#include "kernel_names.h"
#include "handset/device.h"
#include "handset/kernel.h"
#include "handset/module.h"
#include "handset/text.h"
#include "program_channel.h"
#include "shared_layout.h"

namespace handset::ipc {

namespace {

// What this process knows about its mapping. tried stays set even when mapping failed, so a
// failure is not retried until DetachFromDevice resets it. A null device after that means that no
// table could be mapped at all.
struct Attachment {
    std::mutex lock;          // guards the fields below (not the shared table)
    bool tried = false;
    SharedDevice *device = nullptr;
    std::size_t bytes = 0;
    std::string folder;       // ".handset" on the host; empty without a device
    std::uint32_t program = 0;
    int slot = -1;            // this program's entry
};

Attachment &TheAttachment()
{
    // Allocated on first use and not destroyed, so static constructors in other files and threads
    // still running at exit can use it.
    static auto *attachment = new Attachment;
    return *attachment;
}

// The start time of a process (clock ticks after boot), which tells a
// program apart from a later process that got the same id.
std::uint64_t StartTimeOf(std::int32_t pid)
{
    // Field 22 of the stat line is the start time, and field 3, the first after the command, is
    // the state. A result of 0 means missing, ended or unreadable.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return 0;
    // The command may hold blanks and parentheses: fields count after the last ')'.
    auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    // Skips the parenthesis and the blank after it, so the first field read is number 3.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 3 && (field == "Z" || field == "X")) return 0;  // ended, not yet reaped
        if (i == 22) return std::stoull(field);
    }
    return 0;
}

// An id alone is not enough, because the system hands it out again: the entry counts as alive when
// the process now under that id also has the recorded start time. A zombie yields 0 and so fails
// the comparison.
bool ProgramAlive(const SharedProgram &p)
{
    if (p.serial == 0) return false;
    if (p.pid == getpid()) {
        // A program's own start time cannot change, so it is read once; this check runs each time
        // the table is locked.
        static const std::uint64_t self = StartTimeOf(getpid());
        return p.startTime == self;
    }
    // Only ESRCH proves that the process is gone. EPERM means it exists but may not be signalled,
    // so the start time decides.
    if (kill(p.pid, 0) != 0 && errno == ESRCH) return false;
    return StartTimeOf(p.pid) == p.startTime;
}

// Runs before others can use the table: under the file lock for a shared one, or on memory private
// to this process. The zero fill makes each entry free.
void InitDevice(SharedDevice *d)
{
    std::memset(static_cast<void *>(d), 0, sizeof *d);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // The mutex lies in the mapping and is locked from several processes. Robust means that when
    // its holder dies, the next one to lock it gets EOWNERDEAD instead of waiting forever.
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&d->lock, &attr);
    pthread_mutexattr_destroy(&attr);
    d->nextHandle = kFirstWindowHandle;
    d->version = kSharedVersion;
    d->magic = kSharedMagic;  // last: a reader trusts the rest once it sees this
}

SharedDevice *MapShared(const std::string &folder, std::size_t *bytes)
{
    *bytes = sizeof(SharedDevice);
    if (folder.empty()) {
        // The same structure without a file behind it, so the other functions need no separate
        // path for running without a device.
        void *m = mmap(nullptr, *bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return nullptr;
        auto *d = static_cast<SharedDevice *>(m);
        InitDevice(d);
        return d;
    }
    std::string path = folder + "/windows.shm";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    // One program makes the table; the others wait for it on the file lock.
    flock(fd, LOCK_EX);
    struct stat st {};
    fstat(fd, &st);
    // A new file has size 0. One of another size comes from a different layout, so it is resized
    // and set up again like a new one.
    bool fresh = static_cast<std::size_t>(st.st_size) != *bytes;
    if (fresh && ftruncate(fd, static_cast<off_t>(*bytes)) != 0) {
        flock(fd, LOCK_UN);
        close(fd);
        return nullptr;
    }
    void *m = mmap(nullptr, *bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (m != MAP_FAILED) {
        auto *d = static_cast<SharedDevice *>(m);
        // A file of the right size can still hold a table that was never finished or has another
        // version; both start over. The file lock is held until after this, so a program waiting
        // on it finds a complete table.
        if (fresh || d->magic != kSharedMagic || d->version != kSharedVersion) InitDevice(d);
    }
    flock(fd, LOCK_UN);
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    return m == MAP_FAILED ? nullptr : static_cast<SharedDevice *>(m);
}

// The device behind the layer now: its ".handset", or none.
std::string FindDeviceFolder()
{
    DWORD saved = GetLastError();  // asking for the root must not change what callers see
    std::string root = handset::device::Root();
    std::string folder;
    if (!root.empty() && handset::device::IsDevice(root)) folder = root + "/.handset";
    SetLastError(saved);
    return folder;
}

std::u16string OwnProgramPath()
{
    // The path handed over by the program that started this one wins over the module's own name.
    if (const char *path = getenv("HANDSET_PROGRAM")) return handset::text::ToUtf16(path);
    WCHAR buffer[MAX_PATH] = {};
    DWORD saved = GetLastError();
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    SetLastError(saved);
    return buffer;
}

// Cuts text that does not fit and always ends it with a zero: with N = 4, "abcdef" is stored as
// "abc". Units after the terminator keep their old content, so read the array as a zero-terminated
// string.
template <std::size_t N>
void CopyText(char16_t (&to)[N], const std::u16string &from)
{
    std::size_t n = std::min(from.size(), N - 1);
    std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), to);
    to[n] = 0;
}

// Lock held. Drops what programs that died left behind.
void PurgeDeadLocked(SharedDevice &d, const std::string &folder)
{
    // The serial is the key to what a program left: windows, names, its socket and its screen
    // file.
    for (SharedProgram &p : d.programs) {
        if (p.serial == 0 || ProgramAlive(p)) continue;
        std::uint32_t serial = p.serial;
        for (SharedWindow &w : d.windows)
            if (w.handle && w.program == serial) {
                if (d.foreground == w.handle) d.foreground = 0;
                w = SharedWindow{};
            }
        for (SharedName &n : d.names)
            if (n.program == serial) n = SharedName{};
        if (!folder.empty()) {
            unlink((folder + "/ipc/" + std::to_string(serial) + ".sock").c_str());
            unlink((folder + "/screen/" + std::to_string(serial) + ".rgb565").c_str());
        }
        // Cleared last: if this process dies halfway through, the entry still names the dead
        // program, and the next one to take the lock repeats the purge.
        p = SharedProgram{};
    }
}

// Holds the table's lock for its lifetime. The mutex is not recursive, so a thread that has one of
// these must not call a function that makes another; it would wait for itself. Test it as a bool
// before use, since there may be no table.
class SharedLock {
public:
    SharedLock() : a_(TheAttachment())
    {
        {
            // Not held with the table's lock: callers take it inside that one.
            std::lock_guard lock(a_.lock);
            if (!a_.tried) Attach();
            d_ = a_.device;
            // A copy, so that the purge below can use the folder without holding the Attachment's
            // lock.
            folder_ = a_.folder;
        }
        if (!d_) return;
        int r = pthread_mutex_lock(&d_->lock);
        // Without this call, unlocking would leave the mutex unusable for good. The purge that
        // follows then clears the entries of the program that died holding it.
        if (r == EOWNERDEAD) pthread_mutex_consistent(&d_->lock);
        PurgeDeadLocked(*d_, folder_);
    }
    ~SharedLock()
    {
        if (d_) pthread_mutex_unlock(&d_->lock);
    }
    SharedDevice *operator->() const { return d_; }
    explicit operator bool() const { return d_ != nullptr; }
    SharedDevice &device() const { return *d_; }

private:
    void Attach()
    {
        // Called with the Attachment's lock held.
        a_.tried = true;
        a_.folder = FindDeviceFolder();
        if (!a_.folder.empty()) {
            mkdir((a_.folder + "/ipc").c_str(), 0755);
            mkdir((a_.folder + "/screen").c_str(), 0755);
        }
        a_.device = MapShared(a_.folder, &a_.bytes);
        if (!a_.device && !a_.folder.empty()) {
            handset::DebugLog("windows: cannot share the device's window table; this program works alone");
            // With the folder empty, the second mapping is private, socket paths come out empty
            // and the purge deletes no files.
            a_.folder.clear();
            a_.device = MapShared(a_.folder, &a_.bytes);
        }
    }

    Attachment &a_;
    SharedDevice *d_ = nullptr;
    std::string folder_;
};

// Copies texts into strings of their own, so the record stays valid after the table is unlocked.
void FillRecord(const SharedWindow &w, const SharedDevice &d, WindowRecord *out)
{
    out->handle = w.handle;
    out->parent = w.parent;
    out->owner = w.owner;
    out->program = w.program;
    out->processId = w.pid;
    out->threadId = w.thread;
    out->style = w.style;
    out->exStyle = w.exStyle;
    out->id = w.id;
    out->z = w.z;
    out->rect = RECT{w.left, w.top, w.right, w.bottom};
    out->className = w.className;
    out->text = w.text;
    (void)d;
}

void StoreRecord(SharedWindow &w, const WindowRecord &r)
{
    w.handle = r.handle;
    w.parent = r.parent;
    w.owner = r.owner;
    w.program = r.program;
    w.pid = r.processId;
    w.thread = r.threadId;
    w.style = r.style;
    w.exStyle = r.exStyle;
    w.id = r.id;
    w.z = r.z;
    w.left = r.rect.left;
    w.top = r.rect.top;
    w.right = r.rect.right;
    w.bottom = r.rect.bottom;
    CopyText(w.className, r.className);
    CopyText(w.text, r.text);
}

// 0 both for a program that was never in front and for one without an entry, so either sorts last.
std::uint32_t FrontOrderOf(const SharedDevice &d, std::uint32_t program)
{
    for (const SharedProgram &p : d.programs)
        if (p.serial == program) return p.frontOrder;
    return 0;
}

// Lock held. The scan cannot stop at the first free entry, because the window may already have one
// further on: with entry 3 free and the window in entry 7, entry 7 is replaced. The handle must
// not be 0, which marks free entries.
void PublishLocked(SharedDevice &d, const WindowRecord &record)
{
    SharedWindow *free = nullptr;
    for (SharedWindow &w : d.windows) {
        if (w.handle == record.handle) {
            StoreRecord(w, record);
            return;
        }
        if (!free && w.handle == 0) free = &w;
    }
    if (!free) {
        handset::DebugLog("windows: the device's window table is full; window %08x is not shown to other programs",
                          record.handle);
        return;
    }
    StoreRecord(*free, record);
}

std::string SocketPathFor(const std::string &folder, std::uint32_t serial)
{
    if (folder.empty()) return std::string();
    return folder + "/ipc/" + std::to_string(serial) + ".sock";
}

} // namespace

std::string DeviceFolder()
{
    Attachment &a = TheAttachment();
    {
        std::lock_guard lock(a.lock);
        if (a.tried) return a.folder;
    }
    // Made only for its side effect of attaching. The Attachment's lock was released before this,
    // because the constructor takes it too.
    SharedLock attach;
    std::lock_guard lock(a.lock);
    return a.folder;
}

std::int32_t ThisProcessId() { return static_cast<std::int32_t>(getpid()); }

// Does not touch the shared table, so it can be called while a SharedLock is held.
std::uint32_t AttachedProgram()
{
    Attachment &a = TheAttachment();
    std::lock_guard lock(a.lock);
    return a.program;
}

std::uint32_t ThisProgram()
{
    Attachment &a = TheAttachment();
    {
        std::lock_guard lock(a.lock);
        if (a.program) return a.program;
    }
    // Looked up before either lock is taken.
    std::u16string path = OwnProgramPath();
    std::uint32_t serial = 0;
    {
        SharedLock d;
        if (!d) return 0;
        std::lock_guard lock(a.lock);
        // Another thread may have registered the program between the first check and this lock; a
        // second entry would split its windows over two serials.
        if (a.program) return a.program;
        for (int i = 0; i < kMaxPrograms; ++i) {
            SharedProgram &p = d->programs[i];
            if (p.serial != 0) continue;
            // Counted up before use, so the first program gets 1 and 0 stays the mark of a free
            // entry.
            p.serial = ++d->nextProgram;
            p.pid = getpid();
            p.startTime = StartTimeOf(p.pid);
            p.frontOrder = 0;
            CopyText(p.path, path);
            a.program = p.serial;
            a.slot = i;
            break;
        }
        serial = a.program;
        if (!serial) {
            handset::DebugLog("windows: too many programs on the device");
            return 0;
        }
    }
    // Both locks are released and a.program is set by now, so a call to ThisProgram from here on
    // returns early instead of registering again.
    StartChannel();
    return serial;
}

std::uint32_t NewWindowHandle()
{
    SharedLock d;
    if (!d) {
        // Without any table (mapping refused): a handle counter of our own.
        static std::atomic<std::uint32_t> next{kFirstWindowHandle};
        return next.fetch_add(kWindowHandleStep);
    }
    // Read and advanced under the table's lock, so two programs cannot draw the same value.
    std::uint32_t h = d->nextHandle;
    d->nextHandle += kWindowHandleStep;
    if (d->nextHandle < kFirstWindowHandle) d->nextHandle = kFirstWindowHandle;
    return h;
}

void PublishWindow(const WindowRecord &record)
{
    SharedLock d;
    if (!d) return;
    PublishLocked(d.device(), record);
}

void PublishWindows(const std::vector<WindowRecord> &records)
{
    SharedLock d;
    if (!d) return;
    for (const auto &r : records) PublishLocked(d.device(), r);
}

void UnpublishWindow(std::uint32_t handle)
{
    if (!handle) return;
    SharedLock d;
    if (!d) return;
    for (SharedWindow &w : d->windows)
        if (w.handle == handle) {
            w = SharedWindow{};
            break;
        }
    // A window that is gone must not stay in the foreground; its program keeps its place in the
    // front order.
    if (d->foreground == handle) d->foreground = 0;
}

bool FindWindowRecord(std::uint32_t handle, WindowRecord *out)
{
    if (!handle) return false;
    SharedLock d;
    if (!d) return false;
    for (const SharedWindow &w : d->windows)
        if (w.handle == handle) {
            // out may be null when the caller only asks whether the window exists.
            if (out) FillRecord(w, d.device(), out);
            return true;
        }
    return false;
}

std::vector<WindowRecord> DeviceWindows()
{
    std::vector<WindowRecord> topLevel, children;
    std::vector<std::uint32_t> order;
    {
        SharedLock d;
        if (!d) return {};
        for (const SharedWindow &w : d->windows) {
            if (!w.handle) continue;
            WindowRecord r;
            FillRecord(w, d.device(), &r);
            (w.parent ? children : topLevel).push_back(std::move(r));
        }
        // The front program first, then by when each was last in front.
        std::stable_sort(topLevel.begin(), topLevel.end(), [&](const WindowRecord &a, const WindowRecord &b) {
            // Reads the program entries, so the sort has to finish while the table is still
            // locked.
            std::uint32_t fa = FrontOrderOf(d.device(), a.program), fb = FrontOrderOf(d.device(), b.program);
            if (fa != fb) return fa > fb;
            // Programs never in front tie at 0; ordering them by serial keeps each one's windows
            // together. With front orders 5, 7 and 0 for programs 1, 2 and 3, the windows come out
            // as those of 2, 1, 3.
            if (a.program != b.program) return a.program < b.program;
            return a.z < b.z;
        });
    }
    topLevel.insert(topLevel.end(), children.begin(), children.end());
    return topLevel;
}

std::vector<ProgramRecord> DevicePrograms()
{
    std::vector<ProgramRecord> programs;
    SharedLock d;
    if (!d) return programs;
    Attachment &a = TheAttachment();
    std::string folder;
    {
        std::lock_guard lock(a.lock);
        folder = a.folder;
    }
    for (const SharedProgram &p : d->programs) {
        if (!p.serial) continue;
        ProgramRecord r;
        r.serial = p.serial;
        r.processId = p.pid;
        r.path = p.path;
        r.frontOrder = p.frontOrder;
        r.socket = SocketPathFor(folder, p.serial);
        programs.push_back(std::move(r));
    }
    std::sort(programs.begin(), programs.end(),
              [](const ProgramRecord &x, const ProgramRecord &y) { return x.frontOrder > y.frontOrder; });
    return programs;
}

bool FindProgram(std::uint32_t serial, ProgramRecord *out)
{
    for (auto &p : DevicePrograms())
        if (p.serial == serial) {
            if (out) *out = p;
            return true;
        }
    return false;
}

bool FindProgramByProcess(std::int32_t processId, ProgramRecord *out)
{
    for (auto &p : DevicePrograms())
        if (p.processId == processId) {
            if (out) *out = p;
            return true;
        }
    return false;
}

std::uint32_t Foreground()
{
    SharedLock d;
    if (!d) return 0;
    return d->foreground;
}

std::uint32_t FrontProgram()
{
    SharedLock d;
    if (!d) return 0;
    // Starting at 0 with a strict comparison leaves out programs that were never in front.
    std::uint32_t best = 0, order = 0;
    for (const SharedProgram &p : d->programs)
        if (p.serial && p.frontOrder > order) {
            order = p.frontOrder;
            best = p.serial;
        }
    return best;
}

std::uint32_t SetForeground(std::uint32_t handle)
{
    SharedLock d;
    if (!d) return 0;
    std::uint32_t previous = d->foreground;
    d->foreground = handle;
    // Handle 0 clears the foreground and leaves the program order as it was.
    if (handle) {
        for (const SharedWindow &w : d->windows)
            if (w.handle == handle) {
                for (SharedProgram &p : d->programs)
                    if (p.serial == w.program) p.frontOrder = ++d->frontCounter;
                break;
            }
    }
    return previous;
}

// No other thread may be using the table during this call, because the mapping it would point into
// is removed at the end.
void DetachFromDevice()
{
    StopChannel();
    Attachment &a = TheAttachment();
    SharedDevice *device;
    std::size_t bytes;
    int slot;
    {
        std::lock_guard lock(a.lock);
        device = a.device;
        bytes = a.bytes;
        slot = a.slot;
        a.device = nullptr;
        a.tried = false;
        a.folder.clear();
        a.program = 0;
        a.slot = -1;
    }
    if (!device) return;
    if (slot >= 0) {
        // Locked by hand: the Attachment is already cleared, so a SharedLock would attach anew
        // instead of using this mapping.
        int r = pthread_mutex_lock(&device->lock);
        if (r == EOWNERDEAD) pthread_mutex_consistent(&device->lock);
        std::uint32_t serial = device->programs[slot].serial;
        for (SharedWindow &w : device->windows)
            if (w.handle && w.program == serial) {
                if (device->foreground == w.handle) device->foreground = 0;
                w = SharedWindow{};
            }
        for (SharedName &n : device->names)
            if (n.program == serial) n = SharedName{};
        device->programs[slot] = SharedProgram{};
        pthread_mutex_unlock(&device->lock);
    }
    munmap(device, bytes);
}

// ---- Names of kernel objects across programs ----

bool HoldDeviceName(std::u16string_view name)
{
    // Must come before the SharedLock, as it may register the program and takes the same lock to
    // do so.
    std::uint32_t me = ThisProgram();
    SharedLock d;
    if (!d || !me) return false;
    bool elsewhere = false;
    SharedName *mine = nullptr, *free = nullptr;
    for (SharedName &n : d->names) {
        if (!n.program) {
            if (!free) free = &n;
            continue;
        }
        if (std::u16string_view(n.name) != name) continue;
        if (n.program == me)
            mine = &n;
        else
            elsewhere = true;
    }
    // The hold is recorded even if another program has the name too, so the name stays held until
    // the last of them lets go. Repeated holds by this program share one entry, which a single
    // release removes.
    if (!mine && free) {
        free->program = me;
        CopyText(free->name, std::u16string(name.substr(0, kNameLength - 1)));
    }
    return elsewhere;
}

void ReleaseDeviceName(std::u16string_view name)
{
    // Asks without attaching: a program that never registered holds no names, so there is nothing
    // to release.
    std::uint32_t me = AttachedProgram();
    if (!me) return;
    SharedLock d;
    if (!d) return;
    for (SharedName &n : d->names)
        if (n.program == me && std::u16string_view(n.name) == name) n = SharedName{};
}

// The kernel asks about named mutexes from the start.
struct NameHooks {
    NameHooks() { handset::kernel::SetDeviceNameHooks(&HoldDeviceName, &ReleaseDeviceName); }
} g_nameHooks;

bool DeviceNameHeldElsewhere(std::u16string_view name)
{
    // 0 before this program registers; a name held by any registered program then counts as
    // elsewhere.
    std::uint32_t me = AttachedProgram();
    SharedLock d;
    if (!d) return false;
    for (const SharedName &n : d->names)
        if (n.program && n.program != me && std::u16string_view(n.name) == name) return true;
    return false;
}

} // namespace handset::ipc
