// The soft-key bar follows the run state and the capture type: the first
// row of the table that holds decides.
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"
#include "foundation/module_object.h"

namespace {

constexpr DWORD kKindPhoto = 0;
constexpr DWORD kKindVideo = 1;
constexpr DWORD kKindFramePhoto = 2;
constexpr DWORD kKindFixedPhoto = 3;
constexpr DWORD kKindMessagingVideo = 4;

} // namespace

// TRUE only when a new bar was made; FALSE both when no bar fits the state and when the shell
// could not create one.
BOOL CCameraApp::UpdateMenuBar()
{
    DWORD state = runState.Get();
    BOOL recording = (state & RUN_RECORDING) != 0;
    UINT bar = 0;
    // The order ranks the states: adjusting during a service session shows the adjust bar, not the
    // service one.
    if (state & RUN_ADJUST) {
        bar = IDR_BAR_ADJUST;
    } else if (state & RUN_SELFTIMER) {
        bar = IDR_BAR_SELFTIMER;
    } else if (state & RUN_SERVICE) {
        DWORD kind = serviceRequest.kind;
        if (kind == kKindPhoto || kind == kKindFramePhoto || kind == kKindFixedPhoto)
            bar = IDR_BAR_SERVICE_PHOTO;
        else if (kind == kKindVideo || kind == kKindMessagingVideo)
            bar = recording ? IDR_BAR_RECORDING : IDR_BAR_SERVICE_VIDEO;
    }
    // A service request of another kind, say 5, has set no bar and ends up here too, where the
    // capture type decides as it does outside a session.
    if (bar == 0) {
        if (captureCaps & CAPS_PHOTO_KIND)
            bar = IDR_BAR_PHOTO;
        else if (captureCaps & CAPS_VIDEO_KIND)
            bar = recording ? IDR_BAR_RECORDING : IDR_BAR_VIDEO;
    }
    // No capture type yet: the bar there is stays.
    if (bar == 0) return FALSE;

    // Old bars go before the new one is made. The break matters: a bar that cannot be destroyed
    // would be found again for ever.
    while (HWND old = SHFindMenuBar(mainWindow)) {
        if (!DestroyWindow(old)) break;
    }
    SHMENUBARINFO info{};
    info.cbSize = SHMENUBARINFO_SIZE32;
    info.hwndParent = mainWindow;
    info.dwFlags = 0;
    info.nToolBarId = bar;
    info.hInstRes = GetModuleResourceInstance();
    if (!SHCreateMenuBar(&info)) return FALSE;
    InvalidateRect(info.hwndMB, nullptr, TRUE);
    return TRUE;
}
