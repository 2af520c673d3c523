// Shared by the change-notification tests: a window that keeps what each
// WM_FILECHANGEINFO told it (and frees the record, as its receivers do), on a
// fresh device with a reset window system.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/device.h"
#include "handset/test/shell.h"

namespace notifytest {

// Collects change notifications from the window procedure and hands them to the tests as plain
// comparable values. WatchProc copies each record into one shared store under a mutex, and Events
// runs the message loop and then takes out what has gathered. The fixture resets the window system
// and empties the store before and after each test, so nothing carries over. A test registers a
// window, causes a change, calls Events, and only then reads Last.
struct Seen {
    LONG event;
    std::u16string item1;
    std::u16string item2;
    bool operator==(const Seen &) const = default;
};

// Lets a failed comparison print the events readably; the event goes out in hex, and the stream is
// set back to decimal after it.
inline std::ostream &operator<<(std::ostream &out, const Seen &seen)
{
    return out << std::hex << "{0x" << seen.event << std::dec << " " << handset::text::ToUtf8(seen.item1) << " | "
               << handset::text::ToUtf8(seen.item2) << "}";
}

// What the windows received, with the records' other fields of the last one.
struct Received {
    std::mutex mutex;
    std::vector<Seen> events;
    // A plain copy of the structure: numbers such as nFileSize stay usable, but the item pointers
    // refer to memory that goes with the record. The texts are in events.
    FILECHANGEINFO last{};
    bool keepRecords = false;             // leave them unfreed (to see who frees them)
    // Records held here belong to the store until Clear frees them.
    std::vector<FILECHANGENOTIFY *> kept;
};

// A static in an inline function is one object for the whole program, which the window procedure
// can reach without being handed a pointer.
inline Received &TheReceived()
{
    static Received received;
    return received;
}

inline LRESULT CALLBACK WatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_FILECHANGEINFO) return DefWindowProcW(window, message, wParam, lParam);
    auto *notification = reinterpret_cast<FILECHANGENOTIFY *>(lParam);
    Received &r = TheReceived();
    {
        std::lock_guard lock(r.mutex);
        const FILECHANGEINFO &info = notification->fci;
        // The texts are copied now because the record may be freed a few lines down. A null item
        // becomes an empty string, as for the second item of a create event.
        r.events.push_back({info.wEventId, info.dwItem1 ? reinterpret_cast<LPCWSTR>(info.dwItem1) : u"",
                            info.dwItem2 ? reinterpret_cast<LPCWSTR>(info.dwItem2) : u""});
        r.last = info;
        if (r.keepRecords) {
            // The record passes to the store, and the early return skips the free below, so it is
            // not freed twice.
            r.kept.push_back(notification);
            return 0;
        }
    }
    // Runs after the lock's scope has ended, so the mutex is not held during the call.
    SHChangeNotifyFree(notification);
    return 0;
}

inline constexpr const WCHAR *kWatchClass = u"ChangeWatcher";

class NotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handset::test::ResetWindowSystem();
        Clear();
        WNDCLASSW c{};
        c.lpfnWndProc = WatchProc;
        c.lpszClassName = kWatchClass;
        ASSERT_NE(RegisterClassW(&c), 0);
        window_ = NewWindow();
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        // The windows go first, so no late message can add to the store after it is cleared.
        handset::test::ResetWindowSystem();
        Clear();
    }

    static HWND NewWindow()
    {
        return CreateWindowExW(0, kWatchClass, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }

    static void Clear()
    {
        Received &r = TheReceived();
        std::lock_guard lock(r.mutex);
        r.events.clear();
        r.last = {};
        r.keepRecords = false;
        // Frees what keepRecords held back, before the pointers are dropped.
        for (FILECHANGENOTIFY *n : r.kept) SHChangeNotifyFree(n);
        r.kept.clear();
    }

    static BOOL Register(HWND window, DWORD mask, const WCHAR *folder = nullptr, BOOL recursive = FALSE)
    {
        // The entry wants a writable pointer, so the path is copied to a local that lives until
        // the registration call returns. A null folder stays null and does not become an empty
        // path.
        std::u16string text = folder ? folder : u"";
        SHCHANGENOTIFYENTRY entry{mask, folder ? text.data() : nullptr, recursive};
        return SHChangeNotifyRegister(window, &entry);
    }

    // Everything delivered so far, after this thread handled its messages.
    static std::vector<Seen> Events()
    {
        // Has to come before the lock: WatchProc runs on this thread during the call and takes the
        // same mutex, which is not recursive.
        handset::test::RunUntilIdle();
        Received &r = TheReceived();
        std::lock_guard lock(r.mutex);
        std::vector<Seen> out;
        // Swapping empties the store, so each call returns only what came since the one before.
        out.swap(r.events);
        return out;
    }

    // Handles no messages itself, so call Events first; that leaves this record in place.
    static FILECHANGEINFO Last()
    {
        Received &r = TheReceived();
        std::lock_guard lock(r.mutex);
        return r.last;
    }

    handset::test::TemporaryDevice device_;
    HWND window_ = nullptr;
};

} // namespace notifytest
