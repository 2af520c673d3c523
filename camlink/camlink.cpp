// Camlink's six exports and its worker thread. All state is static, one set
// per process; the exports are called from one thread of the host, the
// frame callback runs on the worker.
#include "camlink/camlink.h"

#include <atomic>

#include "camlink/stream_record.h"
#include "handset/diag.h"
#include "handset/errors.h"
#include "handset/fs.h"
#include "handset/kernel.h"

namespace {

constexpr DWORD kPollInterval = 20;
constexpr DWORD kHandshakeWait = 1000;

HANDLE g_device = INVALID_HANDLE_VALUE;
STREAMCONFIG g_config{};
// Events: created by Camera_Init before the worker starts, closed only after
// it has left, so the worker reads the handles without a race.
HANDLE g_startEvent = nullptr;  // manual reset: set while a stream may run
HANDLE g_pauseEvent = nullptr;  // auto reset: the worker has parked
HANDLE g_endEvent = nullptr;    // auto reset: the worker has left
// Kept until the worker has returned: its end signal comes a moment before
// it lets go of the end event.
HANDLE g_worker = nullptr;
// Words the worker reads while the caller's thread writes them.
std::atomic<DWORD> g_pollInterval{kPollInterval};
std::atomic<DWORD> g_frameBytes{320 * 240 * 2};
std::atomic<FRAMECALLBACK> g_callback{nullptr};
std::atomic<DWORD> g_quit{0};
std::atomic<DWORD> g_pause{0};
// Between Camera_Begin and Camera_End (caller's thread only).
bool g_streamRunning = false;

DWORD WINAPI CameraCallbackThread(LPVOID)
{
    DWORD handled = 0;
    BYTE *frame = nullptr;
    while (!g_quit.load()) {
        // A wait that fails (a closed event) ends the worker instead of spinning.
        if (WaitForSingleObject(g_startEvent, INFINITE) != WAIT_OBJECT_0) break;
        while (!g_pause.load()) {
            if (DeviceIoControl(g_device, IOCTL_CAMERA_GETFRAME, nullptr, 0, &frame, sizeof frame, nullptr,
                                nullptr)) {
                // The driver's memory, never a copy; the size and the callback
                // are read at this moment.
                if (FRAMECALLBACK callback = g_callback.load()) callback(frame, g_frameBytes.load(), &handled);
            } else {
                Sleep(g_pollInterval.load());
            }
        }
        if (!SetEvent(g_pauseEvent)) break;
    }
    SetEvent(g_endEvent);
    return 0;
}

// The worker is told to leave; wait until it has, however long its last
// callback takes: a worker left behind would wait on closed events.
void WaitForWorkerToLeave()
{
    DWORD result = WaitForSingleObject(g_endEvent, kHandshakeWait);
    for (DWORD seconds = 1; result == WAIT_TIMEOUT; ++seconds) {
        handset::DebugLog("Camlink: the camera worker is still in its frame callback after %u s", seconds);
        result = WaitForSingleObject(g_endEvent, kHandshakeWait);
    }
    // Until the worker has returned it may still hold the end event, and an
    // Init straight after would open that event again, already signalled.
    if (g_worker != nullptr) {
        if (result == WAIT_OBJECT_0) WaitForSingleObject(g_worker, INFINITE);
        CloseHandle(g_worker);
        g_worker = nullptr;
    }
}

void CloseEvents()
{
    CloseHandle(g_startEvent);
    CloseHandle(g_pauseEvent);
    CloseHandle(g_endEvent);
    g_startEvent = g_pauseEvent = g_endEvent = nullptr;
}

} // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

BOOL Camera_Init(DWORD *status)
{
    if (status == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Opening again would overwrite the live handle with the failed second
    // open and strand the worker: refuse and change nothing.
    if (g_device != INVALID_HANDLE_VALUE) {
        *status = 1;
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    BOOL result = FALSE;
    g_device = CreateFileW(u"CAM1:", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    bool ok = g_device != INVALID_HANDLE_VALUE;
    if (ok) ok = (g_startEvent = CreateEventW(nullptr, TRUE, FALSE, u"CameraStartCallbackThread")) != nullptr;
    if (ok) ok = (g_pauseEvent = CreateEventW(nullptr, FALSE, FALSE, u"CameraPauseCallbackThread")) != nullptr;
    if (ok) ok = (g_endEvent = CreateEventW(nullptr, FALSE, FALSE, u"CameraEndCallbackThread")) != nullptr;
    if (ok) {
        ResetEvent(g_startEvent);
        g_quit = 0;
        g_pause = 0;
        ok = (g_worker = CreateThread(nullptr, 0, CameraCallbackThread, nullptr, 0, nullptr)) != nullptr;
    }
    if (ok) {
        result = DeviceIoControl(g_device, IOCTL_CAMERA_INIT, nullptr, 0, status, sizeof *status, nullptr, nullptr);
        ok = result != FALSE;
    }
    if (ok) {
        *status = 0;
        // A Begin refused before the camera was open left no stream.
        g_streamRunning = false;
        SetThreadPriority(g_worker, THREAD_PRIORITY_NORMAL);
        return result;
    }
    const DWORD error = GetLastError();
    *status = 1;
    if (g_worker != nullptr) {
        g_quit = 1;
        g_pause = 1;
        SetEvent(g_startEvent);
        WaitForWorkerToLeave();
    }
    CloseEvents();
    if (g_device != INVALID_HANDLE_VALUE) {
        CloseHandle(g_device);
        g_device = INVALID_HANDLE_VALUE;
    }
    SetLastError(error);
    return FALSE;
}

BOOL Camera_Begin(const STREAMCONFIG *config)
{
    // A second Begin would let old-crop frames reach a callback with the new
    // frame size.
    if (config == nullptr || g_streamRunning) {
        SetLastError(config == nullptr ? ERROR_INVALID_PARAMETER : ERROR_BUSY);
        return FALSE;
    }
    g_config = *config;
    g_pollInterval = kPollInterval;
    CAMERASTREAMRECORD record;
    camlink::PackStreamConfig(g_config, &record);
    const BOOL result =
        DeviceIoControl(g_device, IOCTL_CAMERA_BEGIN, &record, sizeof record, nullptr, 0, nullptr, nullptr);
    const DWORD error = GetLastError();
    g_config.width = static_cast<DWORD>(g_config.cropRight - g_config.cropLeft + 1);
    g_config.height = static_cast<DWORD>(g_config.cropBottom - g_config.cropTop + 1);
    g_frameBytes = g_config.width * g_config.height * 2;
    g_callback = g_config.callback;
    g_streamRunning = true;
    // Last, with the size and callback in place: a worker still in a late
    // callback of the last stream parks until here.
    g_pause = 0;
    SetEvent(g_startEvent);
    if (!result) SetLastError(error);
    return result;
}

BOOL Camera_End()
{
    ResetEvent(g_startEvent);
    // A late park of the last stream may have left the event set.
    ResetEvent(g_pauseEvent);
    g_pause = 1;
    g_quit = 0;
    WaitForSingleObject(g_pauseEvent, kHandshakeWait);
    // Pause stays raised: a callback that outlasted the wait parks after it.
    g_streamRunning = false;
    return DeviceIoControl(g_device, IOCTL_CAMERA_END, nullptr, 0, nullptr, 0, nullptr, nullptr);
}

BOOL Camera_Deinit()
{
    g_quit = 1;
    g_pause = 1;
    SetEvent(g_startEvent);
    WaitForWorkerToLeave();
    g_quit = 0;
    CloseEvents();
    const BOOL result = DeviceIoControl(g_device, IOCTL_CAMERA_DEINIT, nullptr, 0, nullptr, 0, nullptr, nullptr);
    const DWORD error = GetLastError();
    if (g_device != INVALID_HANDLE_VALUE) {
        CloseHandle(g_device);
        g_device = INVALID_HANDLE_VALUE;
    }
    g_streamRunning = false;
    if (!result) SetLastError(error);
    return result;
}

BOOL Camera_GetProperty(DWORD id, DWORD *value)
{
    return DeviceIoControl(g_device, IOCTL_CAMERA_GETPROPERTY, &id, sizeof id, value, sizeof *value, nullptr,
                           nullptr);
}

BOOL Camera_SetProperty(DWORD id, DWORD value)
{
    DWORD request[2] = {id, value};
    return DeviceIoControl(g_device, IOCTL_CAMERA_SETPROPERTY, request, sizeof request, nullptr, 0, nullptr, nullptr);
}
