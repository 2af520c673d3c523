/*
 * Defines the program's single application object, gives its plain members their starting values
 * before any settings are read, frees the display bitmap at the end, and turns the stored
 * selection into a profile record.
 */
#include "camera/app/camera_app.h"

#include <cstring>

CCameraApp g_app;

// The command code starts at -1 because 0 is itself a valid start-up code. With the profile count
// at 0, CurrentProfile returns NULL until LoadProfiles has run.
CCameraApp::CCameraApp()
    : captureCaps(0),
      runState(0),
      captureFlags(0),
      captureFlags2(CF2_MAX_PHOTO_SIZE.With(0, 3)),
      captureFlags3(0),
      prefs{},
      commandCode(-1),
      userRootKey{},
      moduleFileName{},
      captureTimerMs(0),
      selfTimerRemaining(0),
      selfTimerTick(0),
      highlightColor(0),
      keyDelayMs(0),
      stampLocation(0),
      soundVolume(0),
      savedVolume(0),
      videoCaps(0),
      selfTimerMs(0),
      remainingShots(0),
      remainingMs(0),
      limitSeparator(0),
      drawSuspended(0),
      propertyEnabled{},
      adjustSlot(0),
      adjustBackup{},
      profileCount(0),
      profiles{},
      osdBitmap(nullptr),
      osdBits(nullptr),
      osdDc(nullptr),
      osdDcOldBitmap(nullptr),
      lastFrame(nullptr),
      lastFrameBytes(0),
      videoSizeMax(0),
      videoSizeMin(0),
      recorder(nullptr),
      recordFailed(FALSE),
      stopCause(0),
      messagingLimitKb(0),
      saveThread(nullptr),
      frameIndex(0),
      frameScanThread(nullptr),
      frameScanDone(0),
      frameLoaded(FALSE),
      frameSizeClass(0),
      serviceCode(0),
      serviceRequest{},
      serviceCancelled(FALSE),
      mainWindow(nullptr),
      serviceWindow(nullptr),
      lowBatteryThreshold(0),
      recordingMemoryReserve(0),
      viewer(nullptr),
      dateKeyMarks(0),
      dateKeysTime(0)
{
}

CCameraApp::~CCameraApp()
{
    // Windows, the viewer and the camera went with the main window; only the
    // display's bitmap may still be held when the program ends another way.
    FreeOsdBitmap();
}

// The pointer leads into the profiles array itself, so writes change the live record, and a later
// LoadProfiles refills it in place. Between SaveProfiles and ProfilesToInternal the record holds
// registry codes, for example 32 instead of format 5.
CAPTUREPROFILE *CCameraApp::CurrentProfile()
{
    // The selection counts packed records, not key numbers: with only P2 and P5 enabled, they sit
    // at positions 0 and 1, and a stored position of 2 yields NULL.
    LONG position = static_cast<LONG>(GetSelection(SEL_PROFILE));
    if (position >= profileCount) return nullptr;
    return &profiles[position];
}
