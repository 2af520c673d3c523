// Members whose bodies come with the camera, preview, capture, display,
// dialog, service and frame parts of the program. Until each lands its body
// here does nothing and gives its "nothing done" value; the part that builds
// a member takes its body out of this file. The main window's tests link a
// recording double in place of this file.
#include "camera/app/camera_app.h"
#include "camera/app/recorder.h"

// ---- Camera start and stop
int CCameraApp::StartCamera() { return -103; }   // no camera
int CCameraApp::StopCamera() { return 0; }
// The display's bitmap is the only resource of the final clean-up that exists yet.
void CCameraApp::ReleaseAll() { FreeOsdBitmap(); }

// ---- Stream control, zoom and shutter
void CCameraApp::StopStream() {}
int CCameraApp::StartPreview() { return 1; }
int CCameraApp::RestartPreview(BOOL rebuildMenu, BOOL flushInput)
{
    (void)rebuildMenu;
    (void)flushInput;
    return 1;
}
void CCameraApp::Shutter() {}
void CCameraApp::OnRecorderNotify(UINT message) { (void)message; }

// ---- Preview rendering
void CCameraApp::PaintWindow(HDC dc, const RECT *update)
{
    (void)dc;
    (void)update;
}
void CCameraApp::OnVideoFrameReady(BYTE *frame, DWORD frameBytes)
{
    (void)frame;
    (void)frameBytes;
}

// ---- Property adjust mode
void CCameraApp::ApplyCameraProperties(int kind) { (void)kind; }
void CCameraApp::ShowAdjustOsd(int kind) { (void)kind; }
void CCameraApp::BackupProperties() {}
void CCameraApp::AdjustKey(UINT key) { (void)key; }
void CCameraApp::ResetAdjustProperties() {}
void CCameraApp::LeaveAdjustMode(BOOL restore) { (void)restore; }

// ---- Capture modes, sizes and indicators
void CCameraApp::SelectProfile(BOOL next, int index)
{
    (void)next;
    (void)index;
}
void CCameraApp::UpdateSizeOsd(int step) { (void)step; }
void CCameraApp::UpdateAvailableOsd() {}
BOOL CCameraApp::UpdateZoomOsd(int step, int direction)
{
    (void)step;
    (void)direction;
    return FALSE;
}
void CCameraApp::UpdateAudioOsd(BOOL toggle) { (void)toggle; }
void CCameraApp::UpdateFlashOsd(BOOL toggle) { (void)toggle; }
void CCameraApp::UpdateSelfTimerOsd(int step) { (void)step; }
void CCameraApp::UpdateFrameIndexOsd() {}
void CCameraApp::RedrawIndicatorBands() {}

// ---- On-screen display: a list without items, which paints nothing
COsdList::COsdList() {}
COsdList::~COsdList() {}
BOOL COsdList::Create(HWND owner, int rowCount, const OSDITEMDESC *rows, const OSDIMAGEDESC *images,
                      const OSDTEXTDESC *texts, const OSDBARDESC *bars)
{
    (void)owner;
    (void)rowCount;
    (void)rows;
    (void)images;
    (void)texts;
    (void)bars;
    return TRUE;
}
int COsdList::SendCommand(int id, int command, int value1, int value2)
{
    (void)id;
    (void)command;
    (void)value1;
    (void)value2;
    return 0;
}

// ---- Options list, review, capture service
void CCameraApp::ShowOptions(int initialSelection) { (void)initialSelection; }
void CCameraApp::ReviewCapture(int mode) { (void)mode; }
void CCameraApp::BeginServiceSession() {}
void CCameraApp::EndServiceSession(int status) { (void)status; }

// ---- Recorder, still capture, photo frames
DWORD CRecorder::GetFrameCount() { return 0; }
void CCameraApp::FinishCapture() {}
int CCameraApp::ShowFrameChooser() { return 0; }
void CCameraApp::StopFrameScanThread() {}
void CCameraApp::OnFrameFileAdded(CWideString path) { (void)path; }
void CCameraApp::OnFrameFileRemoved(CWideString path) { (void)path; }
DWORD WINAPI FrameListThreadProc(LPVOID parameter)
{
    (void)parameter;
    return 1;
}
BOOL CCameraApp::LoadSelectedFrame() { return FALSE; }
BOOL CCameraApp::FreeFrameData() { return TRUE; }
