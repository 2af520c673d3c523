// Stopping a recording at the user's command (2011): the clip's outcome
// decides what follows: the request's answer, the review, or the preview.
#include "camera/app/camera_app.h"
#include "camera/app/recorder.h"
#include "foundation/path_names.h"

namespace {

constexpr LONG kStoppedByUser = 2;
constexpr WCHAR kCardRoot[] = u"\\Storage Card";

} // namespace

void CCameraApp::StopRecordingCommand()
{
    drawSuspended = 1;
    stopCause = kStoppedByUser;
    BOOL failed = recordFailed || recorder == nullptr || recorder->GetFrameCount() == 0;
    BOOL messageWaiting = !recordErrorText.IsEmpty();
    StopStream();

    if (runState.Test(RUN_SERVICE) && serviceRequest.resultMode == 0) {
        HWND client = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(serviceRequest.clientWindow));
        EndServiceSession(IsWindow(client) && !failed ? 0 : 1);
    } else if (GetSelection(SEL_REVIEW) != 0 && !failed) {
        StopCamera();
        ReviewCapture(2);
    } else {
        // The card went while the clip was recorded: back to main memory.
        if (GetSelection(SEL_STORAGE) == STORAGE_CARD && !GetFindData(kCardRoot, nullptr)) ToggleStorage();
        if (!messageWaiting) RestartPreview(TRUE, TRUE);
    }
}
