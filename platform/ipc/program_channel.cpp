/*
 * Carries window messages and control requests between the programs of a device, each exchange on
 * its own stream connection: a header and optional payload go out, a reply header and optional
 * payload come back, and the connection closes. The calls at the end fill a header and pass it to
 * QuickExchange, or to ServedExchange when the answer depends on a window's thread. On the
 * receiving side Loop accepts connections and Handle turns each request into a call into the user
 * or shell layer, answered through Reply. StartChannel and StopChannel own the listener, the stop
 * pipe and the thread, kept in one Channel under its lock.
 */
#include "program_channel.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "channel_wire.h"
#include "platform/user/remote_requests.h"

// The shell's side, when the shell is part of the layer.
namespace handset::shell {
// Weak, so a program linked without a shell still links; the address is then null, and Handle
// tests it before calling.
void ReceiveFromOtherProgram(const std::string &payload) __attribute__((weak));
}

namespace handset::ipc {

namespace {

// ---- Sockets ---------------------------------------------------------------

// A socket address for a host path; long device roots go through the
// folder's descriptor so the name always fits.
struct SocketAddress {
    sockaddr_un address{};
    // Stays open as long as this object lives, because a /proc/self/fd name resolves through it.
    // The object must therefore outlive the bind or connect that uses the address.
    int folder = -1;

    explicit SocketAddress(const std::string &path)
    {
        address.sun_family = AF_UNIX;
        std::string name = path;
        // On Linux sun_path holds 108 bytes, so a name of 107 fits with its closing zero and one
        // of 108 takes the detour through the folder.
        if (name.size() >= sizeof address.sun_path) {
            auto slash = path.rfind('/');
            folder = open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            name = "/proc/self/fd/" + std::to_string(folder) + path.substr(slash);
        }
        // Copies at most one byte less than the array; the zeroed address supplies the terminator.
        std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
    }
    ~SocketAddress()
    {
        if (folder >= 0) close(folder);
    }
    const sockaddr *get() const { return reinterpret_cast<const sockaddr *>(&address); }
};

// Sends the whole block or returns false. A stream socket may take just part of it, so the loop
// moves on by what was accepted; on failure some bytes may already have gone out.
bool WriteAll(int fd, const void *data, std::size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a vanished peer an EPIPE error here instead of a SIGPIPE that would
        // end the process.
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Fills the whole block or returns false. A recv of 0 means the peer closed early, which counts as
// failure even when part of the data has arrived.
bool ReadAll(int fd, void *data, std::size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Looks up the program's socket path and returns a connected descriptor that the caller must
// close, or -1 when the program is unknown, has no socket or does not accept.
int Connect(std::uint32_t program)
{
    ProgramRecord record;
    if (!FindProgram(program, &record) || record.socket.empty()) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    SocketAddress address(record.socket);
    if (connect(fd, address.get(), sizeof address.address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendRequest(int fd, const RequestHeader &header, const void *payload)
{
    return WriteAll(fd, &header, sizeof header) && (header.payloadBytes == 0 || WriteAll(fd, payload, header.payloadBytes));
}

// Checks the magic and the size before allocating, so a malformed header cannot ask for an
// arbitrary amount of memory. The payload is read even when the caller passes null for it, and
// *payload changes only on success.
bool ReadReply(int fd, ReplyHeader *reply, std::string *payload)
{
    if (!ReadAll(fd, reply, sizeof *reply) || reply->magic != kWireMagic) return false;
    if (reply->payloadBytes > kMaxCopyData + 4096) return false;
    std::string bytes(reply->payloadBytes, '\0');
    if (reply->payloadBytes && !ReadAll(fd, bytes.data(), bytes.size())) return false;
    if (payload) *payload = std::move(bytes);
    return true;
}

// Ends the exchange: it writes the reply and closes fd whether or not the writes succeed. Each
// request must reach it at most once, since a second call would act on a descriptor number that
// may already belong to something else.
void Reply(int fd, std::uint32_t status, LRESULT result, const std::string &payload = std::string())
{
    ReplyHeader reply{};
    reply.magic = kWireMagic;
    reply.status = status;
    reply.result = static_cast<std::int64_t>(result);
    reply.payloadBytes = static_cast<std::uint32_t>(payload.size());
    if (WriteAll(fd, &reply, sizeof reply) && !payload.empty()) WriteAll(fd, payload.data(), payload.size());
    close(fd);
}

// One exchange whose answer comes at once from the receiver's channel thread.
bool QuickExchange(std::uint32_t program, const RequestHeader &header, const void *payload, ReplyHeader *reply,
                   std::string *replyPayload = nullptr)
{
    int fd = Connect(program);
    if (fd < 0) return false;
    // A reply that arrives with a status other than kStatusDone, such as kStatusNoWindow, makes
    // the result false just like a broken connection; *reply still holds that status.
    bool ok = SendRequest(fd, header, payload) && ReadReply(fd, reply, replyPayload);
    close(fd);
    return ok && reply->status == kStatusDone;
}

// One exchange whose answer waits for a window's thread over there: the
// calling thread serves sends to its own windows meanwhile.
LRESULT ServedExchange(std::uint32_t program, const RequestHeader &header, const void *payload, bool *delivered)
{
    int fd = Connect(program);
    *delivered = false;
    if (fd < 0) return 0;
    if (!SendRequest(fd, header, payload)) {
        close(fd);
        return 0;
    }
    bool ok = false;
    // The lambda owns fd from here on and closes it after the reply. Serving sends matters because
    // the other window may send back to this thread while handling the request; if both sides only
    // waited, neither would finish.
    LRESULT result = handset::user::WaitServingSends([fd, &ok]() -> LRESULT {
        ReplyHeader reply{};
        ok = ReadReply(fd, &reply, nullptr) && reply.status == kStatusDone;
        close(fd);
        return ok ? static_cast<LRESULT>(reply.result) : 0;
    });
    *delivered = ok;
    return result;
}

// Zeroes the remaining fields, so callers set just those their kind uses and a request without
// payload already has payloadBytes 0.
RequestHeader Header(RequestKind kind, std::uint32_t target)
{
    RequestHeader h{};
    h.magic = kWireMagic;
    h.kind = static_cast<std::uint32_t>(kind);
    h.target = target;
    return h;
}

// ---- The channel thread ------------------------------------------------------

struct Channel {
    std::mutex lock;
    bool running = false;
    int listener = -1;
    int stop[2] = {-1, -1};
    std::string path;
    std::thread thread;
};

// Never deleted: destroying a std::thread that is still joinable calls std::terminate, which would
// happen at exit if the channel had not been stopped.
Channel &TheChannel()
{
    static auto *channel = new Channel;
    return *channel;
}

// Cuts a control payload at its zero bytes: "tap", 0, "10", 0, "20" gives three parts. Empty parts
// between zeros are kept, text after the last zero needs none to close it, and an empty payload
// gives no parts.
std::vector<std::string> SplitZero(const std::string &bytes)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') {
            parts.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    if (start < bytes.size()) parts.push_back(bytes.substr(start));
    return parts;
}

// Reads one request on the channel thread and takes ownership of fd. Each path either closes it at
// once, calls Reply, or hands it to a callback that does.
void Handle(int fd)
{
    RequestHeader h{};
    // The limit is checked before the payload is allocated. A header that is short, has the wrong
    // magic or names too large a payload gets no reply, just a closed connection, which the sender
    // sees as a failed read.
    if (!ReadAll(fd, &h, sizeof h) || h.magic != kWireMagic || h.payloadBytes > kMaxCopyData + 65536) {
        close(fd);
        return;
    }
    std::string payload(h.payloadBytes, '\0');
    if (h.payloadBytes && !ReadAll(fd, payload.data(), payload.size())) {
        close(fd);
        return;
    }
    // Holds fd by value, so it stays usable after Handle has returned. Whoever receives it must
    // call it once, as the sender waits for that reply and the call closes the connection.
    auto done = [fd](LRESULT result) { Reply(fd, kStatusDone, result); };
    switch (static_cast<RequestKind>(h.kind)) {
    case RequestKind::Post:
        Reply(fd, handset::user::PostFromOtherProgram(h.target, h.message, static_cast<WPARAM>(h.wParam),
                                                     static_cast<LPARAM>(h.lParam))
                      ? kStatusDone
                      : kStatusNoWindow,
              0);
        return;
    case RequestKind::Send:
        handset::user::SendFromOtherProgram(h.target, h.message, static_cast<WPARAM>(h.wParam),
                                           static_cast<LPARAM>(h.lParam), nullptr, done);
        return;
    case RequestKind::CopyData: {
        // The general limit above is 65536 bytes higher, so a payload of 1 MiB plus one byte is
        // read in full and then refused here with a proper status.
        if (payload.size() > kMaxCopyData) {  // the bound holds whoever wrote the request
            Reply(fd, kStatusRefused, 0);
            return;
        }
        handset::user::CopyDataPayload copy;
        copy.dwData = static_cast<ULONG_PTR>(h.extra);
        copy.bytes.assign(payload.begin(), payload.end());
        handset::user::SendFromOtherProgram(h.target, WM_COPYDATA, static_cast<WPARAM>(h.wParam), 0, &copy, done);
        return;
    }
    case RequestKind::Invalidate: {
        RECT rect{};
        // The rectangle travels as the raw bytes of a RECT. Any other payload size, including
        // none, is passed on as a null rectangle.
        bool haveRect = payload.size() == sizeof rect;
        if (haveRect) std::memcpy(&rect, payload.data(), sizeof rect);
        bool ok = handset::user::InvalidateFromOtherProgram(h.target, haveRect ? &rect : nullptr, h.flags & kFlagErase);
        Reply(fd, ok ? kStatusDone : kStatusNoWindow, 0);
        return;
    }
    case RequestKind::Update: handset::user::UpdateFromOtherProgram(h.target, done); return;
    case RequestKind::Deactivate:
        handset::user::DeactivateFromOtherProgram(h.target, static_cast<std::uint32_t>(h.wParam));
        Reply(fd, kStatusDone, 0);
        return;
    case RequestKind::Foreground:
        handset::user::ForegroundFromOtherProgram(h.target, (h.flags & kFlagWithOwned) != 0, done);
        return;
    case RequestKind::Shell:
        // The reply is kStatusDone with or without a shell here; it confirms that the request
        // arrived, not that it was acted on.
        if (handset::shell::ReceiveFromOtherProgram) handset::shell::ReceiveFromOtherProgram(payload);
        Reply(fd, kStatusDone, 0);
        return;
    case RequestKind::Control: {
        std::vector<std::string> parts = SplitZero(payload);
        std::string command = parts.empty() ? std::string() : parts.front();
        // The first part was the command word, so what remains are its arguments in order.
        if (!parts.empty()) parts.erase(parts.begin());
        handset::user::ControlFromOtherProgram(command, parts,
                                              [fd](const std::string &text) { Reply(fd, kStatusDone, 0, text); });
        return;
    }
    }
    // Reached for a kind that none of the cases knows; the sender gets a refusal instead of
    // waiting.
    Reply(fd, kStatusRefused, 0);
}

// Takes connections one after another until the stop pipe becomes readable. Handle runs on this
// same thread, so the next connection waits until it returns.
void Loop(int listener, int stop)
{
    while (true) {
        pollfd fds[2] = {{listener, POLLIN, 0}, {stop, POLLIN, 0}};
        int n = poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        // The stop pipe is looked at before the listener, so a stop request wins over connections
        // that are still queued.
        if (n < 0 || (fds[1].revents & POLLIN)) break;
        if (fds[0].revents & POLLIN) {
            int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) Handle(fd);
        }
    }
}

} // namespace

bool CarriesPointer(UINT message)
{
    switch (message) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_COPYDATA:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_NCCALCSIZE:
    case WM_SETTINGCHANGE:
    case WM_PAINT:
    // The wParam of WM_ERASEBKGND is a device context, a handle that means nothing in another
    // program.
    case WM_ERASEBKGND: return true;
    default: return false;  // private messages carry numbers
    }
}

// True means the receiver accepted the message for its window, not that the window has handled it.
// A missing program and a missing window both end in ERROR_INVALID_WINDOW_HANDLE.
bool PostToProgram(const WindowRecord &target, UINT message, WPARAM wParam, LPARAM lParam)
{
    RequestHeader h = Header(RequestKind::Post, target.handle);
    h.message = message;
    h.wParam = wParam;
    h.lParam = lParam;
    ReplyHeader reply{};
    if (!QuickExchange(target.program, h, nullptr, &reply)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

LRESULT SendToProgram(const WindowRecord &target, UINT message, WPARAM wParam, LPARAM lParam)
{
    RequestHeader h = Header(RequestKind::Send, target.handle);
    h.message = message;
    h.wParam = wParam;
    h.lParam = lParam;
    bool delivered;
    return ServedExchange(target.program, h, nullptr, &delivered);
}

LRESULT SendCopyDataToProgram(const WindowRecord &target, WPARAM wParam, const COPYDATASTRUCT *data)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // An empty block may have a null pointer; a null pointer with a size is rejected, since the
    // bytes are read straight from lpData while sending.
    if (data->cbData > kMaxCopyData || (data->cbData && !data->lpData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    RequestHeader h = Header(RequestKind::CopyData, target.handle);
    h.wParam = wParam;
    h.extra = data->dwData;
    h.payloadBytes = data->cbData;
    bool delivered;
    return ServedExchange(target.program, h, data->lpData, &delivered);
}

void InvalidateInProgram(const WindowRecord &target, const RECT *rect, bool erase)
{
    RequestHeader h = Header(RequestKind::Invalidate, target.handle);
    h.flags = erase ? kFlagErase : 0;
    h.payloadBytes = rect ? sizeof(RECT) : 0;
    ReplyHeader reply{};
    QuickExchange(target.program, h, rect, &reply);
}

void UpdateInProgram(const WindowRecord &target)
{
    RequestHeader h = Header(RequestKind::Update, target.handle);
    bool delivered;
    ServedExchange(target.program, h, nullptr, &delivered);
}

void DeactivateInProgram(std::uint32_t program, std::uint32_t old, std::uint32_t next)
{
    RequestHeader h = Header(RequestKind::Deactivate, old);
    // The window that comes to front next travels in wParam; the target is the one losing the
    // foreground.
    h.wParam = next;
    ReplyHeader reply{};
    QuickExchange(program, h, nullptr, &reply);
}

bool ForegroundInProgram(const WindowRecord &target, bool withOwned)
{
    RequestHeader h = Header(RequestKind::Foreground, target.handle);
    h.flags = withOwned ? kFlagWithOwned : 0;
    bool delivered;
    ServedExchange(target.program, h, nullptr, &delivered);
    // Reports whether the other side answered kStatusDone; the number in its reply is not looked
    // at.
    return delivered;
}

bool ShellEventToProgram(std::uint32_t program, const std::string &payload)
{
    RequestHeader h = Header(RequestKind::Shell, 0);
    h.payloadBytes = static_cast<std::uint32_t>(payload.size());
    ReplyHeader reply{};
    return QuickExchange(program, h, payload.data(), &reply);
}

// Joins the command and arguments with zero bytes, which SplitZero takes apart again, so none of
// them may contain a zero. Once a whole reply has arrived *reply holds its text, even when the
// status makes the result false.
bool ControlProgram(std::uint32_t program, const std::string &command, const std::vector<std::string> &arguments,
                    std::string *reply)
{
    std::string payload = command;
    for (const auto &a : arguments) {
        payload.push_back('\0');
        payload += a;
    }
    RequestHeader h = Header(RequestKind::Control, 0);
    h.payloadBytes = static_cast<std::uint32_t>(payload.size());
    int fd = Connect(program);
    if (fd < 0) return false;
    ReplyHeader r{};
    bool ok = SendRequest(fd, h, payload.data()) && ReadReply(fd, &r, reply);
    close(fd);
    return ok && r.status == kStatusDone;
}

// Does nothing when already running. The state is stored after socket, bind, listen and pipe have
// all succeeded, so a failed start leaves running false and a later call can try again.
void StartChannel()
{
    Channel &c = TheChannel();
    std::lock_guard lock(c.lock);
    if (c.running) return;
    std::string folder = DeviceFolder();
    std::uint32_t serial = AttachedProgram();
    if (folder.empty() || !serial) return;  // alone in the process: nothing to listen for
    std::string path = folder + "/ipc/" + std::to_string(serial) + ".sock";
    // bind fails when the name already exists, so a socket file left by an earlier run has to go
    // first.
    unlink(path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    SocketAddress address(path);
    if (bind(fd, address.get(), sizeof address.address) != 0 || listen(fd, 64) != 0) {
        handset::DebugLog("windows: no request channel at %s (%s)", path.c_str(), std::strerror(errno));
        close(fd);
        return;
    }
    if (pipe2(c.stop, O_CLOEXEC) != 0) {
        close(fd);
        return;
    }
    c.listener = fd;
    c.path = path;
    c.running = true;
    c.thread = std::thread(Loop, fd, c.stop[0]);
}

// Wakes the thread through the pipe, waits for it and then releases everything, after which
// StartChannel can run again.
void StopChannel()
{
    Channel &c = TheChannel();
    std::lock_guard lock(c.lock);
    if (!c.running) return;
    char byte = 0;
    if (write(c.stop[1], &byte, 1) < 0) {
    }
    // The join comes before the closes, so the loop never polls a closed or reused descriptor.
    // Loop itself does not take the channel's lock, so holding it here does not block the thread's
    // way out.
    if (c.thread.joinable()) c.thread.join();
    close(c.listener);
    close(c.stop[0]);
    close(c.stop[1]);
    unlink(c.path.c_str());
    c.running = false;
    c.listener = c.stop[0] = c.stop[1] = -1;
    c.path.clear();
}

} // namespace handset::ipc
