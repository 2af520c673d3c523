// The handset's kernel calls: last error, handles, threads, events, mutexes,
// waits, the clock and calendar, thread-local storage and local memory.
//
// Every time-out and every reading of the time goes through one clock: the
// host's by default, virtual time under a test (handset/test/clock.h).
#pragma once

#include "handset/types.h"

// ---- Last error (one per thread, every thread) ----
HANDSET_API DWORD GetLastError();
HANDSET_API void SetLastError(DWORD error);

// ---- Handles ----
// Kernel handles are pointer-sized, never NULL or INVALID_HANDLE_VALUE, and
// not reused soon: a closed handle fails with ERROR_INVALID_HANDLE. An object
// lives while a handle or an owner (a running thread) holds it.
// Closing the current thread's pseudo-handle does nothing and succeeds.
HANDSET_API BOOL CloseHandle(HANDLE object);

// ---- Threads ----
#define CREATE_SUSPENDED 0x00000004u
#define STILL_ACTIVE 259u

// The handset's numbering: 0 is the highest, 7 the lowest.
#define THREAD_PRIORITY_TIME_CRITICAL 0
#define THREAD_PRIORITY_HIGHEST 1
#define THREAD_PRIORITY_ABOVE_NORMAL 2
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#define THREAD_PRIORITY_LOWEST 5
#define THREAD_PRIORITY_ABOVE_IDLE 6
#define THREAD_PRIORITY_IDLE 7
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

using LPTHREAD_START_ROUTINE = DWORD(WINAPI *)(LPVOID parameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

// Honours: no security attributes, the default stack (0), flags 0 or
// CREATE_SUSPENDED. An error thrown out of start is not caught here: it ends
// the program through the terminate handler, as an unhandled error should.
HANDSET_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, DWORD stackSize,
                                LPTHREAD_START_ROUTINE start, LPVOID parameter,
                                DWORD creationFlags, LPDWORD threadId);
// The previous suspend count (0: it was running), 0xFFFFFFFF on failure.
HANDSET_API DWORD ResumeThread(HANDLE thread);
// A pseudo-handle that means "the calling thread" wherever a thread handle
// is taken; it needs no closing.
HANDSET_API HANDLE GetCurrentThread();
HANDSET_API DWORD GetCurrentThreadId();
// STILL_ACTIVE while the thread runs (or waits to be resumed), then the
// start routine's result.
HANDSET_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Accepts 0-7 only. Priorities are recorded, not applied to the host's
// scheduler.
HANDSET_API BOOL SetThreadPriority(HANDLE thread, int priority);
// What was set (3 for a new thread); THREAD_PRIORITY_ERROR_RETURN for a bad
// handle.
HANDSET_API int GetThreadPriority(HANDLE thread);

// ---- Waits ----
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

// On threads (signalled when they end), events and mutexes.
HANDSET_API DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// Honours: 1-64 handles, waitAll FALSE (the handset has no wait-all). The
// result names the lowest signalled index.
HANDSET_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE *objects, BOOL waitAll,
                                         DWORD milliseconds);
// Sleep(0) only yields; any other time ends when the clock passes it.
HANDSET_API void Sleep(DWORD milliseconds);

// ---- Events and mutexes ----
// Names live within the process, one name space for events and mutexes. An
// existing name gives a new handle to the same object and ERROR_ALREADY_EXISTS
// (the other arguments are then ignored); a name held by the other kind of
// object fails with ERROR_INVALID_HANDLE. Honours: no security attributes.
HANDSET_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState,
                                LPCWSTR name);
// Auto reset: releases one waiter and stays clear, or stays set until one
// comes. Manual reset: releases every waiter and stays set.
HANDSET_API BOOL SetEvent(HANDLE event);
HANDSET_API BOOL ResetEvent(HANDLE event);
// Recursive: the owner may wait again; each wait needs a release. A mutex
// whose owner ended is abandoned: the next wait gets WAIT_ABANDONED(_0 + i).
HANDSET_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER unless the calling thread owns it.
HANDSET_API BOOL ReleaseMutex(HANDLE mutex);

// ---- Clock and calendar ----
// Milliseconds on the platform clock; 32 bits, wraps after 49.7 days.
HANDSET_API DWORD GetTickCount();
// The calendar, as UTC and as local time (UTC minus the time-zone bias: a
// device setting, else the host's). Day of week filled in (0 = Sunday).
HANDSET_API void GetSystemTime(LPSYSTEMTIME time);
HANDSET_API void GetLocalTime(LPSYSTEMTIME time);
// FILETIME: 100 ns since 1 January 1601. The day of week is not read;
// out-of-range fields fail with ERROR_INVALID_PARAMETER.
HANDSET_API BOOL SystemTimeToFileTime(const SYSTEMTIME *systemTime, LPFILETIME fileTime);
HANDSET_API BOOL FileTimeToSystemTime(const FILETIME *fileTime, LPSYSTEMTIME systemTime);
// Shift by the current time-zone bias; a result before 1601 fails with
// ERROR_INVALID_PARAMETER.
HANDSET_API BOOL FileTimeToLocalFileTime(const FILETIME *fileTime, LPFILETIME localFileTime);
HANDSET_API BOOL LocalFileTimeToFileTime(const FILETIME *localFileTime, LPFILETIME fileTime);

// ---- Thread-local storage ----
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define TLS_MINIMUM_AVAILABLE 64

// 64 slots. A newly allocated slot reads NULL on every thread, also when an
// earlier owner of the same index had set values.
HANDSET_API DWORD TlsAlloc();
HANDSET_API BOOL TlsFree(DWORD slot);
// NULL on a thread that never set it (last error ERROR_SUCCESS); NULL with
// ERROR_INVALID_PARAMETER for a slot that is not allocated (-1 included).
HANDSET_API LPVOID TlsGetValue(DWORD slot);
HANDSET_API BOOL TlsSetValue(DWORD slot, LPVOID value);

// ---- Local memory (one heap; GlobalFree frees LocalAlloc blocks) ----
#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

// Honours: LMEM_FIXED and LPTR. The handle is the block's address. The test
// hook of handset/test/memory.h can make it fail.
HANDSET_API HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// NULL on success (and for NULL); the block back with ERROR_INVALID_HANDLE
// when it is not a live LocalAlloc block.
HANDSET_API HLOCAL LocalFree(HLOCAL block);
HANDSET_API HGLOBAL GlobalFree(HGLOBAL block);
