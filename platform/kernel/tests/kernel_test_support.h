// Small helpers shared by the kernel's tests.
#pragma once

#include <atomic>
#include <functional>

#include "handset/handset.h"
#include "handset/test/clock.h"

namespace kernel_test {

// A kernel handle closed at the end of the scope.
class Handle {
public:
    explicit Handle(HANDLE handle = NULL) : handle_(handle) {}
    ~Handle()
    {
        if (handle_) CloseHandle(handle_);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return handle_; }
    operator HANDLE() const { return handle_; }

private:
    HANDLE handle_;
};

// Lets a test check the error result of a use the layer refuses, instead of
// the debug build's abort.
class UnsupportedAllowed {
public:
    UnsupportedAllowed() : previous_(handset::test::UnsupportedAborts()) { handset::test::SetUnsupportedAborts(false); }
    ~UnsupportedAllowed() { handset::test::SetUnsupportedAborts(previous_); }

private:
    bool previous_;
};

inline SYSTEMTIME Date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0,
                       WORD milliseconds = 0)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = milliseconds;
    return time;
}

inline ULONGLONG Value(const FILETIME &time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

inline FILETIME FileTime(ULONGLONG value)
{
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// Runs a function on a thread made by CreateThread; the handle is the
// thread's.
class Thread {
public:
    explicit Thread(std::function<DWORD()> body, DWORD flags = 0) : body_(std::move(body))
    {
        handle_ = CreateThread(nullptr, 0, &Thread::Run, this, flags, &id_);
    }
    ~Thread()
    {
        if (handle_) {
            WaitForSingleObject(handle_, INFINITE);
            CloseHandle(handle_);
        }
    }
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;
    HANDLE handle() const { return handle_; }
    DWORD id() const { return id_; }
    // Waits for the end and gives the exit code.
    DWORD Join()
    {
        WaitForSingleObject(handle_, INFINITE);
        DWORD code = 0;
        GetExitCodeThread(handle_, &code);
        return code;
    }

private:
    static DWORD WINAPI Run(LPVOID self) { return static_cast<Thread *>(self)->body_(); }
    std::function<DWORD()> body_;
    HANDLE handle_ = NULL;
    DWORD id_ = 0;
};

} // namespace kernel_test
