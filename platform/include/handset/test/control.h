// The test-control interface of the simulated handset: one set of calls for
// tests (in-process) and for the launcher and key scripts (across the
// programs of a device). Keys, commands and message-box answers go to the
// device's front program, wherever it runs; the screen read is the front
// program's frame buffer; the window tree is the device's.
//
// Message boxes: handset/test/msgbox.h records them (owner, text, caption,
// type, answer) and answers from a script; the responder below answers once
// the box is up and active, so activation runs as it does for a user.
// The virtual clock: handset/test/clock.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "handset/test/msgbox.h"
#include "handset/types.h"

namespace handset::test {

// ---- Keys ----
// The keypad's keys by the names key scripts use: soft1 soft2 up down left
// right action 0-9 star pound back power. 0 for an unknown name.
HANDSET_API UINT KeyByName(const std::string &name);
// Down, then up (no hold).
HANDSET_API void PressKey(UINT virtualKey);
HANDSET_API void KeyDown(UINT virtualKey);
HANDSET_API void KeyUp(UINT virtualKey);
// Each character a press: digits, '*', '#'.
HANDSET_API void TypeKeys(const std::string &text);

// ---- Commands and hot keys ----
// Posts WM_COMMAND id to the first top-level window of the class on the
// device; false when there is none.
HANDSET_API bool PostCommandToClass(const std::u16string &className, WORD id);
// Posts WM_HOTKEY (wParam id, lParam MAKELPARAM(modifiers, key)) to the
// window, or with NULL to the front program's key window (its focus window,
// else its active window).
HANDSET_API bool InjectHotKey(int id, UINT modifiers, UINT virtualKey, HWND window = nullptr);

// ---- Message boxes ----
enum class BoxAnswer { First, Second, Cancel };
// While the hook of msgbox.h is installed and its script is empty, the
// responder answers each box once it is up and active: a function of the
// record (return 0 to leave the box to keys), or always the box's first
// answer. Without a responder the box takes its default button.
HANDSET_API void SetMessageBoxResponder(std::function<int(const MessageBoxRecord &)> responder);
HANDSET_API void AnswerMessageBoxesWithFirstAnswer();
HANDSET_API void ClearMessageBoxResponder();
// Boxes open now on the device, oldest first (answer 0).
HANDSET_API std::vector<MessageBoxRecord> OpenMessageBoxes();
// Answers the newest open box of the front program as its keys would;
// false when none is open.
HANDSET_API bool AnswerMessageBox(BoxAnswer answer);
// By the answer's id (IDOK, IDCANCEL, IDYES, IDNO, IDRETRY) as scripts say it.
HANDSET_API bool AnswerMessageBoxWith(int id);

// ---- Screen and windows ----
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels;  // RGB565, rows top-down
};
// The front program's frame buffer (this program's when it has windows and
// none is in front); empty when no program shows anything.
HANDSET_API ScreenPicture ReadScreen();
// An 8-bit RGB PNG of ReadScreen(). False with a reason on failure.
HANDSET_API bool SaveScreenshot(const std::string &hostPath, std::string *error = nullptr);

// A screenshot held pixel for pixel against the reference picture
// REFERENCES/NAME.png, which must be width x height. The shot is written to
// OUTPUT/NAME-actual.png and removed when it matches; on a mismatch it stays,
// with OUTPUT/NAME-difference.png beside it (the reference dimmed, differing
// pixels red). With remake, the shot replaces the reference instead.
struct ReferenceMatch {
    bool remade = false;
    std::string failure;  // empty when the pictures match (or after a remake)
};
HANDSET_API ReferenceMatch MatchScreenshotReference(const std::string &output, const std::string &references,
                                                    const std::string &name, int width, int height, bool remake);

struct WindowInfo {
    HWND handle = nullptr;
    std::u16string className;
    std::u16string text;
    RECT rect{};            // screen coordinates
    bool visible = false;
    bool enabled = false;
    HWND parent = nullptr;
    HWND owner = nullptr;
    DWORD processId = 0;
    std::uint32_t program = 0;
    std::uint32_t z = 0;    // among its siblings, 0 = top
    bool foreground = false;
};
// Every window of the device: top-level windows top first (the front
// program first), each followed by its children depth first.
HANDSET_API std::vector<WindowInfo> WindowTree();

// ---- Device settings (every program sees them at its next call) ----
HANDSET_API bool SetBattery(int percent, bool charging);
HANDSET_API bool SetNoBattery();
HANDSET_API bool SetAvailableMemory(std::uint64_t bytes);
HANDSET_API bool SetCardInserted(bool inserted);
// The handset's local time (stored as UTC by the device's time-zone bias).
HANDSET_API bool SetDeviceClock(const SYSTEMTIME &local);
HANDSET_API bool SetMmsLimit(std::uint64_t bytes);

// ---- Running ----
// Dispatches the calling thread's messages until none is left, letting the
// layer's other threads settle in between (virtual clock: without moving it).
HANDSET_API void RunUntilIdle();
// The front program (when another one) has handled its messages; false
// after the time-out.
HANDSET_API bool WaitForFrontIdle(DWORD milliseconds = 10000);
// Waits (real time) until a top-level window of the class exists on the
// device, for programs started alongside; NULL after the time-out.
HANDSET_API HWND WaitForWindow(const std::u16string &className, DWORD milliseconds = 10000);
// Waits (real time) until the device's foreground window is of the class
// (the program is up and in front); NULL after the time-out.
HANDSET_API HWND WaitForForegroundWindow(const std::u16string &className, DWORD milliseconds = 10000);
// Waits (real time) until the window is gone; false after the time-out.
HANDSET_API bool WaitForWindowGone(HWND window, DWORD milliseconds = 10000);

// ---- Records of the device services ----
struct SoundRecord {
    WORD resource = 0;          // the "WAVE" resource id; 0 for a stop
    DWORD flags = 0;
    DWORD volume = 0;           // the wave-out volume at the time
    DWORD milliseconds = 0;     // the sound's length
};
HANDSET_API std::vector<SoundRecord> PlayedSounds();
HANDSET_API std::vector<UINT> Beeps();
HANDSET_API std::vector<DWORD> VolumeChanges();
struct ProcessStart {
    std::u16string path;
    std::u16string commandLine;
    bool started = false;
    DWORD error = 0;
};
HANDSET_API std::vector<ProcessStart> ProcessStarts();
HANDSET_API int IdleTimerResets();
HANDSET_API void ClearServiceRecords();

// ---- Failures on demand ----
enum class FailingCall { CreateWindowExW, CreateDIBSection, CreateFontIndirectW, CreateCompatibleDC };
// The next count calls fail (NULL, ERROR_NOT_ENOUGH_MEMORY); 0 ends it.
HANDSET_API void FailNextCalls(FailingCall call, int count);

// ---- Between tests ----
// Destroys this program's windows without messages, forgets its classes,
// queues, screen and device attachment (the next use attaches to the device
// the layer names then), and clears the records and switches above.
HANDSET_API void ResetWindowSystem();

} // namespace handset::test
