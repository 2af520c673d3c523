// The test-control interface: in-process for tests, across the programs of
// a device for the launcher and key scripts (requests on the front
// program's channel).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "box_hook.h"
#include "clock.h"
#include "gdi_surface.h"
#include "handset/device.h"
#include "handset/test/clock.h"
#include "handset/test/control.h"
#include "handset/test/gdi.h"
#include "keypad.h"
#include "layer_hooks.h"
#include "activation.h"
#include "message_sources.h"
#include "platform/ipc/device_windows.h"
#include "platform/ipc/program_channel.h"
#include "remote_requests.h"
#include "screen.h"
#include "services/service_records.h"
#include "test_switches.h"
#include "window_teardown.h"
#include "window_tree.h"

namespace handset::user {

// ResetWindowSystem calls this with WmLock held.
void ResetHeldKey();

namespace {

// The program whose windows are in front, when it is not this one.
bool FrontIsElsewhere(std::uint32_t *program)
{
    // False covers three cases: nothing in front, a front handle without a record, and a front
    // window of this program. Callers then take their local path, and *program is written only
    // when the answer is true.
    std::uint32_t fg = handset::ipc::Foreground();
    if (!fg) return false;
    handset::ipc::WindowRecord r;
    if (!handset::ipc::FindWindowRecord(fg, &r)) return false;
    if (r.program == handset::ipc::AttachedProgram()) return false;
    *program = r.program;
    return true;
}

// Parts are joined without escaping, so the separator must not occur inside them.
std::string Join(const std::vector<std::string> &parts, char separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out.push_back(separator);
        out += parts[i];
    }
    return out;
}

// Empty parts are kept, so field positions hold: "a,,b" gives three parts, and empty text gives
// one empty part.
std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Box records travel as fields split by 0x1F, records by 0x1E.
std::string EncodeBoxes(const std::vector<handset::test::MessageBoxRecord> &boxes)
{
    // The handle and numbers travel as decimal text and the strings as UTF-8, in the field order
    // that DecodeBoxes reads back.
    std::vector<std::string> records;
    for (const auto &b : boxes) {
        records.push_back(Join({std::to_string(HandleValue(b.owner)), handset::text::ToUtf8(b.text),
                                handset::text::ToUtf8(b.caption), std::to_string(b.type), std::to_string(b.answer)},
                               '\x1F'));
    }
    return Join(records, '\x1E');
}

std::vector<handset::test::MessageBoxRecord> DecodeBoxes(const std::string &text)
{
    std::vector<handset::test::MessageBoxRecord> boxes;
    if (text.empty()) return boxes;
    for (const auto &record : Split(text, '\x1E')) {
        auto f = Split(record, '\x1F');
        // A record that does not have exactly five fields is skipped, so the indexes below stay in
        // range.
        if (f.size() != 5) continue;
        boxes.push_back({HandleFrom(static_cast<std::uint32_t>(std::stoul(f[0]))), handset::text::ToUtf16(f[1]),
                         handset::text::ToUtf16(f[2]), static_cast<UINT>(std::stoul(f[3])), std::stoi(f[4])});
    }
    return boxes;
}

std::vector<handset::test::MessageBoxRecord> LocalOpenBoxes()
{
    std::vector<handset::test::MessageBoxRecord> out;
    // Copies the records out, so the caller does not hold on to the boxes themselves.
    for (auto &box : OpenBoxes()) out.push_back(box->record);
    return out;
}

bool AnswerLocalBox(int which, int id)
{
    auto boxes = OpenBoxes();
    if (boxes.empty()) return false;
    // The last box in the list is the one answered.
    auto box = boxes.back();
    int answer = 0;
    // Here which is a position from 0 to 2 among the box's answers; a position holding 0 offers
    // nothing and ends in false below.
    if (which >= 0 && which < 3) answer = box->answers[which];
    if (id) {
        // An id counts only if this box offers it. When AnswerMessageBoxWith passes an id that is
        // not offered, answer stays 0 and the box stays open.
        for (int a : box->answers)
            if (a == id) answer = id;
    }
    if (!answer) return false;
    return AnswerBox(box, answer);
}

// Nothing waits to be handled by any thread of this program.
bool ProgramIdle()
{
    WmLock lock;
    ULONGLONG now = handset::clock::Now();
    std::vector<const ThreadQueue *> withWindows;
    // Raw queue pointers serve only for comparison, and only while the lock is held.
    for (auto &entry : State().windows) withWindows.push_back(entry.second->queue.get());
    for (auto &entry : State().queues) {
        const ThreadQueue &q = *entry.second;
        // The queue of a thread that has ended may still hold messages; they must not keep the
        // program busy for ever.
        if (!q.alive) continue;
        bool hasWindows = std::find(withWindows.begin(), withWindows.end(), &q) != withWindows.end();
        if (!q.posted.empty() || !q.input.empty() || !q.tasks.empty()) return false;
        if (NextPaintWindowLocked(q, nullptr)) return false;
        // Only a timer already due counts as work. One that is due later does not, or a program
        // with a repeating timer would hardly be idle.
        if (EarliestTimerLocked(q) <= now) return false;
        // Empty queues are not enough: a thread with windows may still be inside a handler, so it
        // must be waiting as well. A thread without windows may go on working.
        if (!q.waiting && hasWindows) return false;
    }
    return true;
}

bool WaitIdle(DWORD milliseconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int quietChecks = 0;
    while (std::chrono::steady_clock::now() < until) {
        // Three idle checks in a row, 3 ms apart, are needed and one busy check starts the count
        // again. This keeps a short gap between two messages from passing as idle.
        quietChecks = ProgramIdle() ? quietChecks + 1 : 0;
        if (quietChecks >= 3) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return false;
}

bool HotKeyHere(int id, UINT modifiers, UINT key)
{
    std::shared_ptr<Window> target;
    {
        WmLock lock;
        // The target is picked under the lock and posted to after its release; the shared pointer
        // keeps the window object alive in between.
        target = KeyTargetLocked();
    }
    if (!target) return false;
    return PostMessageW(target->handle, WM_HOTKEY, static_cast<WPARAM>(id),
                        MAKELPARAM(static_cast<WORD>(modifiers), static_cast<WORD>(key))) != FALSE;
}

} // namespace

// The receiving end of the ControlProgram calls below. Each command replies through done, with "1"
// or "0" for success or failure; an unknown command or a wrong number of arguments gets an empty
// reply, which the callers do not take for "1". The argument order must match what Key,
// InjectHotKey and Answer send.
void ControlFromOtherProgram(const std::string &command, const std::vector<std::string> &args,
                             std::function<void(const std::string &)> done)
{
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };
    if (command == "key" && args.size() == 2) {
        done(KeyToFrontWindow(static_cast<UINT>(std::stoul(arg(1))), arg(0) == "down") ? "1" : "0");
    } else if (command == "hotkey" && args.size() == 3) {
        done(HotKeyHere(std::stoi(arg(0)), static_cast<UINT>(std::stoul(arg(1))), static_cast<UINT>(std::stoul(arg(2))))
                 ? "1"
                 : "0");
    } else if (command == "boxes") {
        done(EncodeBoxes(LocalOpenBoxes()));
    } else if (command == "answer" && args.size() == 2) {
        done(AnswerLocalBox(std::stoi(arg(0)), std::stoi(arg(1))) ? "1" : "0");
    } else if (command == "idle") {
        // Without an argument the wait is ten seconds at most.
        DWORD ms = args.empty() ? 10000 : static_cast<DWORD>(std::stoul(arg(0)));
        // Not on the channel thread: the program may need it to become idle.
        std::thread([ms, done] { done(WaitIdle(ms) ? "1" : "0"); }).detach();
    } else if (command == "close") {
        std::vector<HWND> windows;
        {
            WmLock lock;
            // Handles are gathered under the lock and posted to after it, so a window may be gone
            // by then. The reply means that the closes were posted, not that the windows have
            // closed.
            for (Window *t : State().topLevel) windows.push_back(t->handle);
        }
        for (HWND h : windows) PostMessageW(h, WM_CLOSE, 0, 0);
        done("1");
    } else {
        done("");
    }
}

} // namespace handset::user

namespace handset::test {

using namespace handset::user;

UINT KeyByName(const std::string &name)
{
    // Virtual-key codes of the digits equal their ASCII codes, so "5" gives 0x35.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return static_cast<UINT>(name[0]);
    static const struct {
        const char *name;
        UINT key;
    } kKeys[] = {{"soft1", VK_TSOFT1}, {"soft2", VK_TSOFT2}, {"up", VK_UP},       {"down", VK_DOWN},
                 {"left", VK_LEFT},    {"right", VK_RIGHT},  {"action", VK_RETURN}, {"star", VK_F8},
                 {"pound", VK_F9},     {"back", VK_ESCAPE},  {"power", VK_F18}};
    for (const auto &k : kKeys)
        if (name == k.name) return k.key;
    // 0 means no such key; names are compared with case.
    return 0;
}

namespace {

void Key(UINT key, bool down)
{
    std::uint32_t program;
    if (FrontIsElsewhere(&program)) {
        // With no place for a reply, the sender does not learn whether the key was taken.
        handset::ipc::ControlProgram(program, "key", {down ? "down" : "up", std::to_string(key)}, nullptr);
        return;
    }
    KeyToFrontWindow(key, down);  // dropped when nothing is in front
}

} // namespace

void KeyDown(UINT virtualKey) { Key(virtualKey, true); }
void KeyUp(UINT virtualKey) { Key(virtualKey, false); }

void PressKey(UINT virtualKey)
{
    Key(virtualKey, true);
    Key(virtualKey, false);
}

void TypeKeys(const std::string &text)
{
    // Characters other than digits, star and pound are skipped. "*21#" presses VK_F8, 2, 1 and
    // VK_F9, each down and up before the next.
    for (char c : text) {
        UINT key = 0;
        if (c >= '0' && c <= '9') key = static_cast<UINT>(c);
        else if (c == '*') key = VK_F8;
        else if (c == '#') key = VK_F9;
        if (key) PressKey(key);
    }
}

bool PostCommandToClass(const std::u16string &className, WORD id)
{
    HWND window = FindWindowW(className.c_str(), nullptr);
    // A zero high word and a zero lParam make the command look like a menu choice. It is posted,
    // so true does not mean it was handled.
    return window && PostMessageW(window, WM_COMMAND, id, 0);
}

bool InjectHotKey(int id, UINT modifiers, UINT virtualKey, HWND window)
{
    // A given window gets the message directly, whichever program is in front.
    if (window)
        return PostMessageW(window, WM_HOTKEY, static_cast<WPARAM>(id),
                            MAKELPARAM(static_cast<WORD>(modifiers), static_cast<WORD>(virtualKey))) != FALSE;
    std::uint32_t program;
    if (FrontIsElsewhere(&program)) {
        std::string reply;
        // Two things must hold: the request got through, and the other program found a window to
        // post to.
        return handset::ipc::ControlProgram(program, "hotkey",
                                            {std::to_string(id), std::to_string(modifiers), std::to_string(virtualKey)},
                                            &reply) &&
               reply == "1";
    }
    return HotKeyHere(id, modifiers, virtualKey);
}

std::vector<MessageBoxRecord> OpenMessageBoxes()
{
    // This program's boxes come first, read directly; the loop then skips this program so that
    // they are not listed twice.
    std::vector<MessageBoxRecord> boxes = LocalOpenBoxes();
    for (const auto &p : handset::ipc::DevicePrograms()) {
        if (p.serial == handset::ipc::AttachedProgram()) continue;
        std::string reply;
        // A program that cannot be asked is left out, and the others are still listed.
        if (handset::ipc::ControlProgram(p.serial, "boxes", {}, &reply)) {
            auto theirs = DecodeBoxes(reply);
            boxes.insert(boxes.end(), theirs.begin(), theirs.end());
        }
    }
    return boxes;
}

namespace {

bool Answer(int which, int id)
{
    std::uint32_t program;
    // A box is answered in the front program only, though OpenMessageBoxes lists those of all
    // programs.
    if (FrontIsElsewhere(&program)) {
        std::string reply;
        return handset::ipc::ControlProgram(program, "answer", {std::to_string(which), std::to_string(id)}, &reply) &&
               reply == "1";
    }
    return AnswerLocalBox(which, id);
}

} // namespace

// The id 0 leaves the choice to the position.
bool AnswerMessageBox(BoxAnswer answer) { return Answer(static_cast<int>(answer), 0); }
// The position -1 fails the range test in AnswerLocalBox, so the id alone decides.
bool AnswerMessageBoxWith(int id) { return Answer(-1, id); }

ScreenPicture ReadScreen()
{
    // Empty pixels stand for failure to the caller. The picture comes from one of three places:
    // the front program's screen file, the bare desktop when nothing is in front, or this
    // program's own frame buffer.
    ScreenPicture picture;
    const ScreenLayout &layout = Layout();
    std::uint32_t program;
    if (FrontIsElsewhere(&program)) {
        std::string folder = handset::ipc::DeviceFolder();
        std::string path = folder + "/screen/" + std::to_string(program) + ".rgb565";
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return picture;
        // Two bytes a pixel: a screen of 240 by 320 takes 153600 bytes.
        std::size_t bytes = static_cast<std::size_t>(layout.width) * layout.height * 2;
        picture.pixels.resize(bytes / 2);
        ssize_t n = pread(fd, picture.pixels.data(), bytes, 0);
        close(fd);
        // A short read gives back an empty picture, not a half-filled one, so SaveScreenshot
        // reports it as a failure.
        if (n != static_cast<ssize_t>(bytes)) return ScreenPicture{};
        picture.width = layout.width;
        picture.height = layout.height;
        return picture;
    }
    if (!handset::ipc::Foreground()) {
        // Nothing in front: the bare desktop (drawn aside; a launcher reading
        // it does not become a program of the device).
        picture.width = layout.width;
        picture.height = layout.height;
        picture.pixels = BareScreen();
        return picture;
    }
    ConnectScreen();
    // Held until the pixels are copied, since the pointer leads into the live frame buffer.
    std::lock_guard lock(handset::gdi::ScreenMutex());
    const std::uint16_t *pixels = FrameBuffer();
    if (!pixels) return picture;
    picture.width = layout.width;
    picture.height = layout.height;
    picture.pixels.assign(pixels, pixels + static_cast<std::size_t>(layout.width) * layout.height);
    return picture;
}

bool SaveScreenshot(const std::string &hostPath, std::string *error)
{
    ScreenPicture picture = ReadScreen();
    if (picture.pixels.empty()) {
        if (error) *error = "no program shows anything";
        return false;
    }
    // The stride is in bytes, hence the width times two.
    return SaveRgb565Png(hostPath, picture.pixels.data(), picture.width, picture.height, picture.width * 2, error);
}

std::vector<WindowInfo> WindowTree()
{
    // The whole tree is built from this one list; the pointers taken below stay valid because the
    // list is not changed afterwards.
    std::vector<handset::ipc::WindowRecord> records = handset::ipc::DeviceWindows();
    std::uint32_t fg = handset::ipc::Foreground();
    std::vector<WindowInfo> tree;
    auto add = [&](const handset::ipc::WindowRecord &r) {
        WindowInfo i;
        i.handle = HandleFrom(r.handle);
        i.className = r.className;
        i.text = r.text;
        i.rect = r.rect;
        i.visible = (r.style & WS_VISIBLE) != 0;
        i.enabled = !(r.style & WS_DISABLED);
        i.parent = HandleFrom(r.parent);
        i.owner = HandleFrom(r.owner);
        i.processId = static_cast<DWORD>(r.processId);
        i.program = r.program;
        i.z = r.z;
        i.foreground = r.handle == fg;
        tree.push_back(i);
    };
    // Depth first: each window is followed at once by its own children, with siblings in rising z.
    // A std::function is used because the lambda has to call itself by name.
    std::function<void(std::uint32_t)> children = [&](std::uint32_t parent) {
        std::vector<const handset::ipc::WindowRecord *> kids;
        for (const auto &r : records)
            if (r.parent == parent) kids.push_back(&r);
        std::sort(kids.begin(), kids.end(), [](auto *a, auto *b) { return a->z < b->z; });
        for (auto *k : kids) {
            add(*k);
            children(k->handle);
        }
    };
    for (const auto &r : records) {
        // Windows without a parent start a branch, in the order of the records and not sorted by
        // z; the z field lets the caller sort them.
        if (r.parent) continue;
        add(r);
        children(r.handle);
    }
    return tree;
}

bool SetBattery(int percent, bool charging)
{
    // If the first write fails, the charging state is not written. A percentage outside 0 to 100
    // is stored as given, and GetSystemPowerStatusEx2 then reports the battery as unknown.
    return handset::device::WriteSetting("battery", std::to_string(percent)) &&
           handset::device::WriteSetting("battery.charging", charging ? "1" : "0");
}

// GetSystemPowerStatusEx2 answers this word with 0 and ERROR_NOT_READY.
bool SetNoBattery() { return handset::device::WriteSetting("battery", "none"); }

// Stored in full; GlobalMemoryStatus cuts it to 32 bits when it reads it.
bool SetAvailableMemory(std::uint64_t bytes) { return handset::device::WriteSetting("memory", std::to_string(bytes)); }

bool SetCardInserted(bool inserted) { return handset::device::SetCardInserted(inserted); }

bool SetDeviceClock(const SYSTEMTIME &local)
{
    // The device keeps its clock setting in UTC; the caller speaks the
    // handset's local time.
    FILETIME localTime, utcTime;
    SYSTEMTIME utc;
    // A time that cannot be converted, such as month 13, ends here with the setting unchanged.
    if (!SystemTimeToFileTime(&local, &localTime) || !LocalFileTimeToFileTime(&localTime, &utcTime) ||
        !FileTimeToSystemTime(&utcTime, &utc))
        return false;
    char text[64];
    // Milliseconds are dropped, as the setting holds whole seconds.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", utc.wYear, utc.wMonth, utc.wDay, utc.wHour,
                  utc.wMinute, utc.wSecond);
    return handset::device::WriteSetting("clock", text);
}

bool SetMmsLimit(std::uint64_t bytes) { return handset::device::WriteSetting("mms-limit", std::to_string(bytes)); }

void RunUntilIdle()
{
    // Bounded: a window that never validates would otherwise paint for ever.
    for (int round = 0; round < 100000; ++round) {
        if (VirtualClockActive()) SettleThreads();
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // An empty queue is not yet the end under the virtual clock: settling the other
            // threads may bring this one a message. The second look leaves that message in place
            // for the next round to take.
            if (VirtualClockActive() && SettleThreads()) {
                if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) continue;
            }
            return;
        }
        if (msg.message == WM_QUIT) {
            // PeekMessageW has already removed the quit message, so it must be posted again or the
            // program's loop would not end.
            PostQuitMessage(static_cast<int>(msg.wParam));  // left for the program's own loop
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    handset::DebugLog("RunUntilIdle: still busy after 100000 messages");
}

bool WaitForFrontIdle(DWORD milliseconds)
{
    std::uint32_t program;
    if (FrontIsElsewhere(&program)) {
        std::string reply;
        return handset::ipc::ControlProgram(program, "idle", {std::to_string(milliseconds)}, &reply) && reply == "1";
    }
    // Here the waiting is done by handling this thread's own messages, so call it on the thread
    // that owns the windows. The time limit is used only for another program.
    RunUntilIdle();
    return true;
}

HWND WaitForWindow(const std::u16string &className, DWORD milliseconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
        // The search comes before the time check, so a limit of 0 still looks once.
        if (HWND window = FindWindowW(className.c_str(), nullptr)) return window;
        if (std::chrono::steady_clock::now() >= until) return nullptr;
        // Serve this thread's own windows meanwhile: the other program may send to them.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

HWND WaitForForegroundWindow(const std::u16string &className, DWORD milliseconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
        HWND front = GetForegroundWindow();
        WCHAR name[64];
        // The class name is compared without regard to case; nothing in front simply means another
        // round.
        if (front && GetClassNameW(front, name, 64) && _wcsicmp(name, className.c_str()) == 0) return front;
        if (std::chrono::steady_clock::now() >= until) return nullptr;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool WaitForWindowGone(HWND window, DWORD milliseconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // A window that is already gone gives true at once, even with a limit of 0.
    while (IsWindow(window)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void FailNextCalls(FailingCall call, int count)
{
    switch (call) {
    // The full name is needed: inside this namespace a bare FailingCall means the test interface's
    // own enum.
    case FailingCall::CreateWindowExW: SetFailures(handset::user::FailingCall::CreateWindowExW, count); break;
    case FailingCall::CreateDIBSection: FailNextGdiCalls(GdiCall::CreateDIBSection, count); break;
    case FailingCall::CreateFontIndirectW: FailNextGdiCalls(GdiCall::CreateFontIndirectW, count); break;
    case FailingCall::CreateCompatibleDC: FailNextGdiCalls(GdiCall::CreateCompatibleDC, count); break;
    }
}

void ResetWindowSystem()
{
    std::vector<HWND> gone;
    {
        WmLock lock;
        auto &state = State();
        std::vector<Window *> all;
        for (auto &entry : state.windows) all.push_back(entry.second.get());
        // Shared pointers hold the windows while they are retired, so the raw pointers in the
        // other list stay valid even if the window table lets go of them.
        std::vector<std::shared_ptr<Window>> keep;
        for (auto &entry : state.windows) keep.push_back(entry.second);
        gone = RetireWindowsLocked(all);
        for (auto &entry : state.queues) {
            ThreadQueue &q = *entry.second;
            // Must come before the clear, while the dropped messages can still be reached.
            ReleaseDropped(q.posted);
            q.posted.clear();
            q.input.clear();
            q.quit = false;
            q.active = nullptr;
            q.focus = nullptr;
        }
        state.classes.clear();
        state.topLevel.clear();
        // The windows are retired by now, so no pointer to one may stay behind in the shared
        // state.
        state.foregroundLocal = nullptr;
        ResetHeldKey();
    }
    // Runs after the lock is released, with handles only, because the window objects may already
    // be freed.
    NotifyDestroyed(gone);
    ResetBoxes();
    ResetScreen();
    handset::ipc::DetachFromDevice();
    // A count of 0 cancels failures that a test asked for but did not use up, here and for the
    // drawing calls below.
    SetFailures(handset::user::FailingCall::CreateWindowExW, 0);
    for (GdiCall c : {GdiCall::CreateDIBSection, GdiCall::CreateFontIndirectW, GdiCall::CreateCompatibleDC})
        FailNextGdiCalls(c, 0);
    // Puts the wave-out volume back to full as well.
    ClearRecords();
}

} // namespace handset::test
