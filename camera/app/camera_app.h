// CCameraApp: the camera program's one application object. It is a static
// object, built before WinMain and destroyed after it returns; every handler
// of the program is one of its members or receives it, and all state that
// outlives one message is one of its members.
//
// The user-interface thread reads and writes the object. The camera's worker
// thread, the save thread and the frame-scan thread read some members and
// change a few bits of the state words, which are therefore atomic words
// (CStateWord): each change is one atomic operation, so no bit is lost.
#pragma once

#include <atomic>

#include "camera/app/capture_profile.h"
#include "camera/app/osd_list.h"
#include "camera/app/preferences.h"
#include "camera/app/service_request.h"
#include "camera/app/state_bits.h"
#include "camera/app/state_word.h"
#include "handset/handset.h"
#include "platform/classlib/size_rect.h"
#include "platform/classlib/string_array.h"
#include "platform/classlib/value_array.h"
#include "platform/classlib/wide_string.h"

class CMediaViewer;
class CRecorder;

// The adjustable camera properties: ten slots, slot i for property id i + 1.
constexpr int ADJUST_SLOTS = 10;

// The two keys of the date-folder shortcut, as marks of dateKeyMarks.
constexpr DWORD DATE_KEY_0 = 1u << 0;
constexpr DWORD DATE_KEY_8 = 1u << 1;

// The stored values saved on entry to the adjust mode.
struct ADJUSTBACKUP {
    BYTE choice;
    BYTE subChoice;
    LONG levels[4];   // properties 5 to 8
};

class CCameraApp {
public:
    CCameraApp();
    virtual ~CCameraApp();
    CCameraApp(const CCameraApp &) = delete;
    CCameraApp &operator=(const CCameraApp &) = delete;

    // ---- Start-up (start-up, single instance and command line)
    // 0 to go on, -105 (battery low) or -101 (the window classes were not
    // registered); a refusal has been shown.
    int CheckStartup(HINSTANCE instance, HINSTANCE previous);
    // TRUE when the battery reading says low: not charging and the percent
    // at or below lowBatteryThreshold. No reading is never low.
    BOOL IsBatteryLow();
    // TRUE when both windows stand.
    BOOL InitInstance(LPCWSTR commandLine, int show);
    // Stores a hand-over received by the main window (WM_COPYDATA) in
    // commandCode and posts WM_HANDOVER.
    void ReceiveHandover(const COPYDATASTRUCT *data);
    // The on-screen display's bitmap and DC (made by InitInstance).
    BOOL CreateOsdBitmap();
    void FreeOsdBitmap();

    // ---- Settings store
    // userRootKey := "Software\Yx Forge\Yx Shutter for Smartphone(Smartphone)\2.55".
    void FormatUserRootKey();
    BOOL LoadSettings();
    void SaveSettings();
    void SaveSettingsOnExit();
    BOOL GetSoundVolume();
    // Values below userRootKey, named "root\section\value"; with an empty
    // userRootKey the writers and the binary reader do nothing (FALSE).
    CWideString UserReadString(LPCWSTR section, LPCWSTR value, LPCWSTR defaultText);
    BOOL UserWriteString(LPCWSTR section, LPCWSTR value, LPCWSTR text);
    BOOL UserReadBinary(LPCWSTR section, LPCWSTR value, void *buffer, DWORD size);
    BOOL UserWriteBinary(LPCWSTR section, LPCWSTR value, const void *data, DWORD size);

    // ---- Capture profiles and write intervals
    void LoadProfiles();
    void SaveProfiles();
    void ProfilesToInternal();
    void GetWriteIntervals(DWORD *audioMs, DWORD *videoMs);
    // A start-up command code 0..6 makes the first profile (in profile order)
    // of that capture type current; 6 the first messaging video. Its array
    // position goes into the selection. FALSE (nothing changed) without a match.
    BOOL SelectStartProfile(LONG code);
    // The video size range a container allows (every container: 0..1).
    void SetVideoCapabilities(BYTE container);

    // ---- Save folders and file naming
    void UpdateSaveFolder(BOOL userAsked);
    void MakeDateFolderName(CWideString &path, LPCWSTR parent, DWORD fileCounter);
    // 0, IDS_NO_FREE_NAME (20014) or IDS_FOLDER_NOT_MADE (20024).
    UINT MakeNextFileName(CWideString &path, LPCWSTR prefix, int extension, DWORD *counter);

    // ---- Main window: messages, commands, keys, timers and soft-key bars
    // WM_CREATE: 0, or -1 (the window is not made) when the display list
    // could not be made.
    int OnCreate(HWND window);
    // WM_CLOSE: the save thread joined, the camera stopped, everything
    // released, then the main and the service window destroyed.
    void OnClose();
    void OnActivate(BOOL active);
    // 0 when handled or refused, 1 for an unknown id.
    int OnCommand(UINT id, UINT code, LPARAM lParam);
    // TRUE when the command may run in the present run state.
    BOOL CommandAllowed(UINT id) const;
    int OnTimer(UINT_PTR id);
    // 0 when handled, 1 for a key the main window does not use.
    int OnKeyDown(UINT key);
    int OnKeyUp(UINT key);
    void OnInitMenuPopup(HMENU menu);
    // TRUE when the bar for the present state was made.
    BOOL UpdateMenuBar();
    void OnFileChange(const FILECHANGEINFO *change);
    // WM_HANDOVER: carries out commandCode.
    void OnHandover();
    // Message 1329: the task manager forward, or started.
    void ShowTaskManager();

    // ---- Camera start and stop (pending: camera start and stop)
    int StartCamera();                  // 0 on success
    int StopCamera();
    void ReleaseAll();                  // the final clean-up of WM_CLOSE

    // ---- Stream control, zoom and shutter (pending: stream control)
    void StopStream();
    int StartPreview();                 // 0 started or running, 1 failed or camera closed
    int RestartPreview(BOOL rebuildMenu, BOOL flushInput);
    void Shutter();
    void OnRecorderNotify(UINT message);

    // ---- Preview rendering (pending: preview)
    void PaintWindow(HDC dc, const RECT *update);
    void OnVideoFrameReady(BYTE *frame, DWORD frameBytes);

    // ---- Property adjust mode (pending: adjust mode)
    void ApplyCameraProperties(int kind);   // 2 reset, 3 restore, 4 apply the menu choice
    void ShowAdjustOsd(int kind);           // 4 enter the adjust display, 2 leave it
    void BackupProperties();
    void AdjustKey(UINT key);               // an arrow key in the adjust mode
    void ResetAdjustProperties();           // command 2039 in the adjust mode
    void LeaveAdjustMode(BOOL restore);

    // ---- Capture modes, sizes and indicators (pending: capture modes)
    void SelectProfile(BOOL next, int index);
    void UpdateSizeOsd(int step);
    void UpdateAvailableOsd();
    BOOL UpdateZoomOsd(int step, int direction);    // TRUE when the level changed
    void UpdateAudioOsd(BOOL toggle);
    void UpdateFlashOsd(BOOL toggle);
    void UpdateSelfTimerOsd(int step);
    void UpdateFrameIndexOsd();
    void RedrawIndicatorBands();

    // ---- Options list, review, capture service (pending: each its own)
    void ShowOptions(int initialSelection);
    void ReviewCapture(int mode);           // 0 gallery on the folder, 1 on the last file, 2 review
    void BeginServiceSession();
    void EndServiceSession(int status);

    // ---- Still capture, photo frames (pending: each its own)
    void FinishCapture();
    int ShowFrameChooser();                 // the dialog's result, 0 outside frame photo
    void StopFrameScanThread();
    void OnFrameFileAdded(CWideString path);
    void OnFrameFileRemoved(CWideString path);
    BOOL LoadSelectedFrame();
    BOOL FreeFrameData();                   // TRUE

    // ---- The selection word's fields, and the current profile
    DWORD GetSelection(BitField field) const { return field.Get(prefs.selection); }
    void SetSelection(BitField field, DWORD value) { prefs.selection = field.With(prefs.selection, value); }
    // The current profile (the selection's array position), or NULL when
    // that position holds none.
    CAPTUREPROFILE *CurrentProfile();

    // ---- State words
    DWORD captureCaps;                  // CAPS_* of the current capture type
    CStateWord runState;                // RUN_*
    CStateWord captureFlags;            // CF_*
    CStateWord captureFlags2;           // CF2_*
    CStateWord captureFlags3;           // CF3_*
    PREFERENCES prefs;                  // the preferences record, stored whole
    LONG commandCode;                   // last handed-over command code, -1 when none
    WCHAR userRootKey[MAX_PATH];        // HKEY_CURRENT_USER key of the program
    WCHAR moduleFileName[MAX_PATH + 1]; // the program's own file, filled before use

    // ---- Timing and other values
    DWORD captureTimerMs;               // wait of a frame-overlay still capture
    LONG selfTimerRemaining;            // ms left on the self-timer, 0 = none
    DWORD selfTimerTick;                // GetTickCount of the last self-timer tick
    COLORREF highlightColor;            // the menu colour lightened by 24
    DWORD keyDelayMs;                   // the shutter key delay
    LONG stampLocation;                 // corner of the date stamp
    DWORD soundVolume;                  // four-bit level of the shutter and beep sounds
    DWORD savedVolume;                  // wave-out volume before a sound
    DWORD videoCaps;                    // capability word of video profiles
    DWORD selfTimerMs;                  // the self-timer delay
    DWORD remainingShots;               // remaining-capture estimate
    DWORD remainingMs;
    CValueArray limitList;              // the profile page's limits: sizes (KB), then times (s)
    int limitSeparator;                 // index of the first time in limitList
    std::atomic<LONG> drawSuspended;    // non-zero: neither frames nor the display are drawn
    CWideString framesFolder;           // folder of the photo-frame GIF files

    // The adjustable-property table.
    CWideStringArray propertyNames;     // string 10018 split at "|"
    BOOL propertyEnabled[ADJUST_SLOTS];
    int adjustSlot;                     // the slot being adjusted
    ADJUSTBACKUP adjustBackup;

    // ---- Settings strings and lists
    CWideString title;                  // the application title (string 10001)
    CWideString imagePrefix;
    CWideString videoPrefix;
    CWideString lastFile;               // full path of the last captured file
    CWideString frameFile;              // the chosen photo-frame file
    LONG profileCount;                  // 0..6
    CAPTUREPROFILE profiles[MAX_PROFILES];

    // ---- On-screen display and preview
    HBITMAP osdBitmap;                  // 176 x 36, 24 bits, top-down
    void *osdBits;
    HDC osdDc;
    HGDIOBJ osdDcOldBitmap;
    CSize cropSize;
    CRect previewRect;

    COsdList osdList;                   // the on-screen display

    // ---- Capture resources
    std::atomic<BYTE *> lastFrame;      // the newest video frame copy
    std::atomic<DWORD> lastFrameBytes;
    LONG videoSizeMax;
    LONG videoSizeMin;
    CRecorder *recorder;                // while a clip is recorded, else NULL
    BOOL recordFailed;                  // an error was recorded for the clip
    LONG stopCause;                     // why the clip stopped (2: the user)
    CWideString recordErrorText;        // a message waiting to be shown, else empty
    DWORD messagingLimitKb;             // the messaging video size limit
    HANDLE saveThread;                  // the background still save, else NULL

    // ---- Photo frames
    CWideStringArray frameList;         // the valid frame files (the scan thread fills it)
    int frameIndex;                     // position of frameFile in frameList
    HANDLE frameScanThread;             // the frames-folder scan, else NULL
    std::atomic<LONG> frameScanDone;    // non-zero once a scan completed
    BOOL frameLoaded;                   // the selected frame's data is loaded
    LONG frameSizeClass;                // photo size index of the loaded frame

    // ---- Capture service
    DWORD serviceCode;                  // dwData of the last request
    SERVICEREQUEST serviceRequest;      // zero when no request runs
    BOOL serviceCancelled;              // the user cancelled the request
    CWideString saveFolder;             // where the next capture goes
    CWideString serviceFolder;          // the request's folder, empty otherwise

    // ---- Windows and review
    HWND mainWindow;
    HWND serviceWindow;
    CRect windowRect;
    CRect serviceRect;
    CRect screenRect;
    DWORD lowBatteryThreshold;          // percent, 3..99
    DWORD recordingMemoryReserve;       // bytes, 0x80000..0x500000
    CMediaViewer *viewer;

    // ---- Keys
    DWORD dateKeyMarks;                 // DATE_KEY_* held down for the date-folder shortcut
    DWORD dateKeysTime;                 // GetTickCount when both became held

private:
    int ProfileCommand(UINT id, UINT code);
    void SwitchProfile(UINT code, int position);
    void StopRecordingCommand();
    void PictureCommand(UINT id);
    void ZoomCommand(UINT id);
    void SelfTimerTick();
    void DeferredSwitchTimer();
    void GalleryKey(UINT key);
    // Main memory <-> storage card, as key '4' does.
    void ToggleStorage();
    void DateFolderKey(UINT key, BOOL down);
    void StepFrame(UINT key);
    // TRUE outside a request, or when the request's options have the bit.
    BOOL RequestAllows(DWORD optionBit) const;
    BOOL InFront() const;
    BOOL RegisterWindowClasses(HINSTANCE instance);
    void ApplyDefaultPreferences();
    void ValidatePreferences();
    void LoadFramesFolder();
    void LoadSystemValues();
};

// The one application object.
extern CCameraApp g_app;

// The window procedures of the two windows.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ServiceWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The frames-folder scan (pending: photo frames); returns 1.
DWORD WINAPI FrameListThreadProc(LPVOID parameter);

// Ends every open dialog of this program as cancelled (hidden at once); the
// number that were open. Their modal loops unwind once the caller returns.
int CloseOwnDialogs();

// Removes the window's pending key, mouse and WM_HOTKEY messages, and its
// WM_COMMAND messages too when includeCommands is TRUE.
void FlushInputMessages(HWND window, BOOL includeCommands);
