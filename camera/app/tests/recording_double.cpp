// The recording double (see recording_double.h).
#include "camera/app/tests/recording_double.h"

#include <deque>
#include <map>
#include <mutex>

#include "camera/app/camera_app.h"
#include "camera/app/recorder.h"
#include "handset/text.h"
#include "viewer/media_viewer.h"

namespace camdeck_test {

namespace {

// The save and scan threads of the tests log too.
struct LogState {
    // Guards the three containers below. It is not recursive, so no method may call another
    // locking one, or a hook, while holding it.
    std::mutex lock;
    std::vector<std::string> calls;
    // Answers by function name, used up from the front; when none are left, the call's own
    // fallback applies.
    std::map<std::string, std::deque<long long>> results;
    // One hook for each name; setting another replaces it.
    std::map<std::string, std::function<void(const std::string &)>> hooks;
};

// Built on first use, so a call logged during the start-up of some other static object still finds
// it ready.
LogState &State()
{
    static LogState state;
    return state;
}

// For calls without arguments, which are logged with empty brackets, as "StopStream()".
std::string Args() { return ""; }

// Takes BOOL, int and the unsigned types alike, so TRUE is logged as "1". A DWORD of 0xFFFFFFFF
// comes out as 4294967295 and not as -1.
std::string Arg(long long value) { return std::to_string(value); }
std::string Arg(const WCHAR *text) { return text ? handset::text::ToUtf8(text) : std::string("NULL"); }
std::string Arg(const CWideString &text) { return handset::text::ToUtf8(text.GetString()); }
// An address differs from run to run and can't be compared with a fixed text, so just null or not
// null is kept.
std::string Arg(const void *pointer) { return pointer ? "ptr" : "NULL"; }

// Joins the arguments with commas and no spaces, each through the Arg overload of its type: 0 and
// 2 give "0,2". Expected strings in the tests must have the same form.
template <typename First, typename... Rest>
std::string Args(First first, Rest... rest)
{
    std::string text = Arg(first);
    ((text += "," + Arg(rest)), ...);
    return text;
}

// Logs the call, runs its hook, and gives its result.
template <typename... A>
long long Call(const std::string &name, long long fallback, A... args)
{
    CallLog &log = CallLog::Get();
    std::string call = name + "(" + Args(args...) + ")";
    log.Record(call);
    log.RunHook(name, call);
    return log.Result(name, fallback);
}

} // namespace

CallLog &CallLog::Get()
{
    static CallLog log;
    return log;
}

void CallLog::Record(const std::string &call)
{
    std::lock_guard guard(State().lock);
    State().calls.push_back(call);
}

// Gives a copy, so a caller can walk through it while another thread goes on logging.
std::vector<std::string> CallLog::Calls()
{
    std::lock_guard guard(State().lock);
    return State().calls;
}

// Keeps the order of the log. The match is by prefix, not by whole name: "Viewer.Show" also finds
// "Viewer.ShowWithMenu105(ptr)", while "Viewer.Show(" finds the plain one only.
std::vector<std::string> CallLog::CallsOf(const std::vector<std::string> &prefixes)
{
    std::vector<std::string> out;
    for (const std::string &call : Calls())
        for (const std::string &prefix : prefixes)
            if (call.rfind(prefix, 0) == 0) {
                out.push_back(call);
                // A call that matches two of the prefixes is listed once.
                break;
            }
    return out;
}

// Also forgets scripted answers and hooks, which would otherwise carry over into the next test.
void CallLog::Clear()
{
    std::lock_guard guard(State().lock);
    State().calls.clear();
    State().results.clear();
    State().hooks.clear();
}

// Keeps the hooks and scripted answers, for a test that wants to ignore the calls of its
// preparation.
void CallLog::ClearCalls()
{
    std::lock_guard guard(State().lock);
    State().calls.clear();
}

// Replaces the answers still left for this name rather than adding to them.
void CallLog::Script(const std::string &name, std::vector<long long> results)
{
    std::lock_guard guard(State().lock);
    State().results[name] = std::deque<long long>(results.begin(), results.end());
}

// Each call uses up one answer. With {1} scripted for LoadSelectedFrame, the first call gives 1
// and the next falls back to FALSE.
long long CallLog::Result(const std::string &name, long long fallback)
{
    std::lock_guard guard(State().lock);
    auto it = State().results.find(name);
    if (it == State().results.end() || it->second.empty()) return fallback;
    long long result = it->second.front();
    it->second.pop_front();
    return result;
}

void CallLog::OnCall(const std::string &name, std::function<void()> hook)
{
    // The wrapper is given its full type so that the overload taking the call's text is chosen,
    // and not this one again.
    OnCall(name, std::function<void(const std::string &)>([hook](const std::string &) { hook(); }));
}

void CallLog::OnCall(const std::string &name, std::function<void(const std::string &call)> hook)
{
    std::lock_guard guard(State().lock);
    State().hooks[name] = std::move(hook);
}

// The hook is copied under the lock and run after its release. A hook may read the log, script an
// answer or replace itself; with the lock held, each of these would block forever.
void CallLog::RunHook(const std::string &name, const std::string &call)
{
    std::function<void(const std::string &)> hook;
    {
        std::lock_guard guard(State().lock);
        auto it = State().hooks.find(name);
        if (it == State().hooks.end()) return;
        hook = it->second;
    }
    hook(call);
}

// Lets a hook that receives the call's text read its numbers back: "SelectProfile(0,2)" gives {0,
// 2}. It is for calls with numeric arguments alone, since std::stoll throws on "ptr" or "NULL".
// Empty brackets, or none, give an empty list.
std::vector<long long> CallArguments(const std::string &call)
{
    std::vector<long long> numbers;
    size_t open = call.find('(');
    if (open == std::string::npos) return numbers;
    // Takes what is between the brackets by dropping the last character as well: in
    // "SelectProfile(0,2)" the length is 18 and the bracket is at 13, which leaves three
    // characters, "0,2".
    std::string inside = call.substr(open + 1, call.size() - open - 2);
    size_t start = 0;
    while (start < inside.size()) {
        size_t comma = inside.find(',', start);
        if (comma == std::string::npos) comma = inside.size();
        numbers.push_back(std::stoll(inside.substr(start, comma - start)));
        start = comma + 1;
    }
    return numbers;
}

} // namespace camdeck_test

using camdeck_test::Call;

// ---- Camera start and stop
int CCameraApp::StartCamera() { return static_cast<int>(Call("StartCamera", -103)); }
int CCameraApp::StopCamera() { return static_cast<int>(Call("StopCamera", 0)); }
void CCameraApp::ReleaseAll()
{
    Call("ReleaseAll", 0);
    // Done for real, besides the log entry, so the bitmap drawn for the display is not left over.
    FreeOsdBitmap();
}

// ---- Stream control, zoom and shutter
void CCameraApp::StopStream() { Call("StopStream", 0); }
int CCameraApp::StartPreview() { return static_cast<int>(Call("StartPreview", 1)); }
int CCameraApp::RestartPreview(BOOL rebuildMenu, BOOL flushInput)
{
    return static_cast<int>(Call("RestartPreview", 1, rebuildMenu, flushInput));
}
void CCameraApp::Shutter() { Call("Shutter", 0); }
void CCameraApp::OnRecorderNotify(UINT message) { Call("OnRecorderNotify", 0, message); }

// ---- Preview rendering
void CCameraApp::PaintWindow(HDC dc, const RECT *update)
{
    (void)dc;
    // The rectangle is read without a check and must not be null. The device context is left out
    // of the log.
    Call("PaintWindow", 0, update->left, update->top, update->right, update->bottom);
}
void CCameraApp::OnVideoFrameReady(BYTE *frame, DWORD frameBytes)
{
    // The frame's bytes are not read, so a test may pass a buffer of any content; the cast picks
    // the pointer form, "ptr" or "NULL".
    Call("OnVideoFrameReady", 0, static_cast<const void *>(frame), frameBytes);
}

// ---- Property adjust mode
void CCameraApp::ApplyCameraProperties(int kind) { Call("ApplyCameraProperties", 0, kind); }
void CCameraApp::ShowAdjustOsd(int kind) { Call("ShowAdjustOsd", 0, kind); }
void CCameraApp::BackupProperties() { Call("BackupProperties", 0); }
void CCameraApp::AdjustKey(UINT key) { Call("AdjustKey", 0, key); }
void CCameraApp::ResetAdjustProperties() { Call("ResetAdjustProperties", 0); }
void CCameraApp::LeaveAdjustMode(BOOL restore) { Call("LeaveAdjustMode", 0, restore); }

// ---- Capture modes, sizes and indicators
void CCameraApp::SelectProfile(BOOL next, int index) { Call("SelectProfile", 0, next, index); }
void CCameraApp::UpdateSizeOsd(int step) { Call("UpdateSizeOsd", 0, step); }
void CCameraApp::UpdateAvailableOsd() { Call("UpdateAvailableOsd", 0); }
// FALSE unless a test scripts something else.
BOOL CCameraApp::UpdateZoomOsd(int step, int direction)
{
    return static_cast<BOOL>(Call("UpdateZoomOsd", FALSE, step, direction));
}
void CCameraApp::UpdateAudioOsd(BOOL toggle) { Call("UpdateAudioOsd", 0, toggle); }
void CCameraApp::UpdateFlashOsd(BOOL toggle) { Call("UpdateFlashOsd", 0, toggle); }
void CCameraApp::UpdateSelfTimerOsd(int step) { Call("UpdateSelfTimerOsd", 0, step); }
void CCameraApp::UpdateFrameIndexOsd() { Call("UpdateFrameIndexOsd", 0); }
void CCameraApp::RedrawIndicatorBands() { Call("RedrawIndicatorBands", 0); }

// ---- On-screen display
COsdList::COsdList() {}
COsdList::~COsdList() {}
BOOL COsdList::Create(HWND owner, int rowCount, const OSDITEMDESC *rows, const OSDIMAGEDESC *images,
                      const OSDTEXTDESC *texts, const OSDBARDESC *bars)
{
    (void)rows;
    (void)images;
    (void)texts;
    // The colour of the first bar goes into the log as a decimal number, so the bars must have at
    // least one entry. The other tables are not looked at.
    return static_cast<BOOL>(Call("Osd.Create", TRUE, static_cast<const void *>(owner), rowCount,
                                  static_cast<long long>(bars[0].colour)));
}
int COsdList::SendCommand(int id, int command, int value1, int value2)
{
    return static_cast<int>(Call("Osd.SendCommand", 0, id, command, value1, value2));
}

// ---- Options list, review, capture service
void CCameraApp::ShowOptions(int initialSelection) { Call("ShowOptions", 0, initialSelection); }
void CCameraApp::ReviewCapture(int mode) { Call("ReviewCapture", 0, mode); }
void CCameraApp::BeginServiceSession() { Call("BeginServiceSession", 0); }
void CCameraApp::EndServiceSession(int status) { Call("EndServiceSession", 0, status); }

// ---- Recorder, still capture, photo frames
DWORD CRecorder::GetFrameCount() { return static_cast<DWORD>(Call("GetFrameCount", 0)); }
void CCameraApp::FinishCapture() { Call("FinishCapture", 0); }
int CCameraApp::ShowFrameChooser() { return static_cast<int>(Call("ShowFrameChooser", 0)); }
void CCameraApp::StopFrameScanThread() { Call("StopFrameScanThread", 0); }
void CCameraApp::OnFrameFileAdded(CWideString path) { Call("OnFrameFileAdded", 0, path); }
void CCameraApp::OnFrameFileRemoved(CWideString path) { Call("OnFrameFileRemoved", 0, path); }
// Runs on a real thread when the program starts a scan, which is why the log needs its lock. The
// result becomes the thread's exit code.
DWORD WINAPI FrameListThreadProc(LPVOID parameter)
{
    return static_cast<DWORD>(Call("FrameListThreadProc", 1, parameter));
}
// Fails by default, so a test that needs a loaded frame has to script a nonzero answer.
BOOL CCameraApp::LoadSelectedFrame() { return static_cast<BOOL>(Call("LoadSelectedFrame", FALSE)); }
BOOL CCameraApp::FreeFrameData() { return static_cast<BOOL>(Call("FreeFrameData", TRUE)); }

// ---- The viewer's exports and facade: the host calls it through its table.
// No viewer is made at start-up; a test hands the program one of its own.
CMediaViewer *CreateMediaViewer()
{
    Call("CreateMediaViewer", 0);
    // Null is the default state for the tests: the program has to run without a viewer.
    return nullptr;
}
// Logs without deleting, so a viewer handed in by a test still belongs to that test.
void DestroyMediaViewer(CMediaViewer *viewer) { Call("DestroyMediaViewer", 0, static_cast<const void *>(viewer)); }
CMediaViewer::CMediaViewer() : m_window(nullptr) {}
CMediaViewer::~CMediaViewer() {}
// Like the other viewer methods, succeeds unless scripted, and logs under the "Viewer." prefix,
// which keeps names such as Show and Close apart from the program's own calls.
BOOL CMediaViewer::SetBitmap(HBITMAP bitmap, int statusCode, int stateCode)
{
    return static_cast<BOOL>(Call("Viewer.SetBitmap", 1, static_cast<const void *>(bitmap), statusCode, stateCode));
}
BOOL CMediaViewer::SetFile(const WCHAR *path) { return static_cast<BOOL>(Call("Viewer.SetFile", 1, path)); }
BOOL CMediaViewer::SetVideo(BOOL video) { return static_cast<BOOL>(Call("Viewer.SetVideo", 1, video)); }
BOOL CMediaViewer::SetCaption(const WCHAR *text) { return static_cast<BOOL>(Call("Viewer.SetCaption", 1, text)); }
BOOL CMediaViewer::SetRegistryKey(const WCHAR *key) { return static_cast<BOOL>(Call("Viewer.SetRegistryKey", 1, key)); }
BOOL CMediaViewer::Show(HWND host) { return static_cast<BOOL>(Call("Viewer.Show", 1, static_cast<const void *>(host))); }
BOOL CMediaViewer::Close() { return static_cast<BOOL>(Call("Viewer.Close", 1)); }
BOOL CMediaViewer::SetSize(int width, int height) { return static_cast<BOOL>(Call("Viewer.SetSize", 1, width, height)); }
BOOL CMediaViewer::SetZoom(double a, double b)
{
    // The log holds whole numbers, so the factors are written in thousandths: 1.5 becomes 1500.
    // The cast cuts the rest off, so 1.2345 becomes 1234.
    return static_cast<BOOL>(Call("Viewer.SetZoom", 1, static_cast<long long>(a * 1000), static_cast<long long>(b * 1000)));
}
BOOL CMediaViewer::SetImagePath(const WCHAR *path) { return static_cast<BOOL>(Call("Viewer.SetImagePath", 1, path)); }
BOOL CMediaViewer::SetTitleFont(const WCHAR *face, UINT height, UINT weight, UINT gap, COLORREF colour)
{
    // A colour is logged as its COLORREF value in decimal, with red in the lowest byte:
    // RGB(255,0,0) is 255 and RGB(0,0,255) is 16711680.
    return static_cast<BOOL>(Call("Viewer.SetTitleFont", 1, face, height, weight, gap, colour));
}
BOOL CMediaViewer::SetTextFont(const WCHAR *face, UINT height, UINT weight, UINT gap, COLORREF colour)
{
    return static_cast<BOOL>(Call("Viewer.SetTextFont", 1, face, height, weight, gap, colour));
}
BOOL CMediaViewer::SetBackColor(COLORREF colour) { return static_cast<BOOL>(Call("Viewer.SetBackColor", 1, colour)); }
BOOL CMediaViewer::ShowWithMenu105(HWND host)
{
    return static_cast<BOOL>(Call("Viewer.ShowWithMenu105", 1, static_cast<const void *>(host)));
}
BOOL CMediaViewer::ShowWithMenu106(HWND host)
{
    return static_cast<BOOL>(Call("Viewer.ShowWithMenu106", 1, static_cast<const void *>(host)));
}
