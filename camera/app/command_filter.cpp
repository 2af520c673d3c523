// Which commands the run state lets through: the preview alone passes
// everything; the self-timer lets only its cancel through, the adjust mode
// only its own commands; a still capture nothing; a recording only its stop.
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"

BOOL CCameraApp::CommandAllowed(UINT id) const
{
    DWORD state = runState.Get();
    if (state == RUN_PREVIEW) return TRUE;
    if (state & RUN_PREVIEW) {
        if (state & RUN_SELFTIMER) return id == IDM_CANCEL_SELFTIMER;
        if (state & RUN_ADJUST)
            return id == IDM_DONE || id == IDM_CANCEL || id == IDM_ADJUST_RESET ||
                   (id >= IDM_SUBCHOICE_FIRST && id <= IDM_SUBCHOICE_LAST);
        return TRUE;
    }
    if (state & RUN_STILL) return FALSE;
    if (state & RUN_RECORDING) return id == IDM_STOP_RECORDING;
    return TRUE;
}
