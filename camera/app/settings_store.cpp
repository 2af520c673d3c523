// The settings store: the user's state (the preferences record, the three
// strings and the profiles) under the program's own key of the current user,
// read over the handset's configuration under HKEY_LOCAL_MACHINE, every field
// validated on each load. No registry failure is reported: every missing or
// malformed value takes its default.
#include "camera/app/app_text.h"
#include "camera/app/camdeck_ids.h"
#include "camera/app/camera_app.h"
#include "camera/app/registry_names.h"
#include "camera/app/shift_color.h"
#include "foundation/path_names.h"
#include "foundation/registry_values.h"

namespace {

constexpr DWORD kPreferencesSize = sizeof(PREFERENCES);
constexpr int kUserStringChars = MAX_PATH;   // at most 259 characters and the NUL

// A DWORD of the handset's configuration ("Image\JPEGQuality" below the
// camera key), or fallback when it is missing.
DWORD SystemValue(LPCWSTR path, DWORD fallback)
{
    CWideString full = CWideString(CAMERA_KEY u"\\") + path;
    DWORD value = 0;
    return RegReadDword(full, &value, HKEY_LOCAL_MACHINE) ? value : fallback;
}

BOOL SystemValuePresent(LPCWSTR path, DWORD *value)
{
    CWideString full = CWideString(CAMERA_KEY u"\\") + path;
    return RegReadDword(full, value, HKEY_LOCAL_MACHINE);
}

BYTE QualityLetter(DWORD quality)
{
    switch (quality) {
    case 0: return 'A';
    case 1: return 'K';
    case 3: return 'Z';
    default: return 'U';
    }
}

bool IsQualityLetter(BYTE letter) { return letter == 'A' || letter == 'K' || letter == 'U' || letter == 'Z'; }

// The flicker code a first start derives from the configuration.
BYTE FirstFlicker(BOOL autoAllowed)
{
    DWORD selection = 0;
    if (!SystemValuePresent(u"General\\FlickerSelection", &selection))
        return autoAllowed ? FLICKER_AUTO : FLICKER_50HZ;
    if (autoAllowed) return selection == 0 ? FLICKER_AUTO : selection == 1 ? FLICKER_50HZ : FLICKER_60HZ;
    return selection == 1 ? FLICKER_50HZ : FLICKER_60HZ;
}

bool ValidCounter(DWORD counter) { return counter >= 1 && counter <= 99999; }

BOOL FolderExists(LPCWSTR path)
{
    WIN32_FIND_DATAW data;
    return GetFindData(path, &data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void MakeFolder(LPCWSTR path)
{
    if (!FolderExists(path)) CreateDirectoryW(path, nullptr);
}

} // namespace

// ---- Values below the user's key --------------------------------------------

void CCameraApp::FormatUserRootKey()
{
    wnsprintfW(userRootKey, MAX_PATH, USER_KEY_FORMAT, USER_KEY_SOFTWARE, USER_KEY_MAKER, USER_KEY_PRODUCT,
               USER_KEY_MAJOR, USER_KEY_MINOR);
}

CWideString CCameraApp::UserReadString(LPCWSTR section, LPCWSTR value, LPCWSTR defaultText)
{
    CWideString text(defaultText);
    if (userRootKey[0] == 0) return text;
    CWideString path;
    path.Format(u"%s\\%s\\%s", userRootKey, section, value);
    RegReadString(path, text, kUserStringChars, defaultText, HKEY_CURRENT_USER);
    return text;
}

BOOL CCameraApp::UserWriteString(LPCWSTR section, LPCWSTR value, LPCWSTR text)
{
    if (userRootKey[0] == 0) return FALSE;
    CWideString path;
    path.Format(u"%s\\%s\\%s", userRootKey, section, value);
    return RegWriteString(path, text, HKEY_CURRENT_USER);
}

BOOL CCameraApp::UserReadBinary(LPCWSTR section, LPCWSTR value, void *buffer, DWORD size)
{
    if (userRootKey[0] == 0) return FALSE;
    CWideString path;
    path.Format(u"%s\\%s\\%s", userRootKey, section, value);
    return RegReadBinary(path, buffer, size, HKEY_CURRENT_USER);
}

BOOL CCameraApp::UserWriteBinary(LPCWSTR section, LPCWSTR value, const void *data, DWORD size)
{
    if (userRootKey[0] == 0) return FALSE;
    CWideString path;
    path.Format(u"%s\\%s\\%s", userRootKey, section, value);
    return RegWriteBinary(path, data, size, HKEY_CURRENT_USER);
}

// ---- Loading ----------------------------------------------------------------

void CCameraApp::ApplyDefaultPreferences()
{
    prefs = PREFERENCES{};
    prefs.sizeLimitKb = 95;
    prefs.propertyA = prefs.propertyB = prefs.propertyC = prefs.propertyD = prefs.propertyE = -1;
    prefs.container = CONTAINER_MP4;
    prefs.jpegQuality = QualityLetter(SystemValue(u"Image\\JPEGQuality", 2));
    prefs.choice = 1;
    prefs.subChoice = 2;
    prefs.photoCounter = prefs.clipCounter = 1;
    prefs.photoFolderCounter = prefs.clipFolderCounter = 1;

    // Photo 1280 x 1024, clip 176 x 144; the rest from the configuration.
    DWORD selection = 0x013;
    // Only 0 or 1 may enter the three-bit field: a larger value would spill
    // into the channel and sound bits.
    DWORD storage = SystemValue(u"General\\Storage", STORAGE_MAIN);
    selection = SEL_STORAGE.With(selection, storage == STORAGE_CARD ? STORAGE_CARD : STORAGE_MAIN);
    selection = SEL_SOUNDS.With(selection, SystemValue(u"General\\DisableAppEventSound", 0) == 0);
    selection = SEL_REVIEW.With(selection, SystemValue(u"General\\ReviewCapturedFile", 1) != 0);
    selection = SEL_STAMP.With(selection, SystemValue(u"Image\\EnableStamp", 0) != 0);
    selection = SEL_SOUND_RECORDING.With(selection, SystemValue(u"Video\\Audio", 1) != 0);
    prefs.selection = selection;

    BOOL autoAllowed = SystemValue(u"General\\EnableAutoFlicker", 0) != 0;
    if (autoAllowed) prefs.frameStorage |= FRAME_STORAGE_AUTO_FLICKER;
    prefs.flicker = FirstFlicker(autoAllowed);
}

void CCameraApp::ValidatePreferences()
{
    // Every start begins with the first profile unless the command line picks one.
    SetSelection(SEL_PROFILE, 0);
    if (!IsQualityLetter(prefs.jpegQuality)) prefs.jpegQuality = 'U';
    if ((prefs.flicker & (FLICKER_AUTO | FLICKER_50HZ | FLICKER_60HZ)) == 0) {
        if (SystemValue(u"General\\EnableAutoFlicker", 0) != 0) {
            prefs.frameStorage |= FRAME_STORAGE_AUTO_FLICKER;
            prefs.flicker = FLICKER_AUTO;
        } else {
            prefs.frameStorage &= ~FRAME_STORAGE_AUTO_FLICKER;
            prefs.flicker = FLICKER_50HZ;
        }
    }
    if ((prefs.choice & 0x3F) == 0) {
        prefs.choice = 1;
        prefs.propertyA = prefs.propertyC = prefs.propertyD = prefs.propertyE = -1;
    }
    if ((prefs.subChoice & 0x2E) == 0) prefs.subChoice = 2;
    // A counter outside the five digits would give longer or negative names.
    if (!ValidCounter(prefs.photoCounter)) prefs.photoCounter = 1;
    if (!ValidCounter(prefs.clipCounter)) prefs.clipCounter = 1;
    if (GetSelection(SEL_PHOTO_SIZE) > 3) SetSelection(SEL_PHOTO_SIZE, 2);
    if (GetSelection(SEL_STORAGE) > STORAGE_CARD) SetSelection(SEL_STORAGE, STORAGE_MAIN);
    if (prefs.sizeLimitKb < 1) prefs.sizeLimitKb = 95;
    if (prefs.container > CONTAINER_3GP) prefs.container = CONTAINER_MP4;
}

void CCameraApp::LoadFramesFolder()
{
    CWideString root;
    if (FRAME_STORAGE_WHERE.Get(prefs.frameStorage) == STORAGE_CARD && FolderExists(u"\\Storage Card")) {
        root = CWideString(u"\\Storage Card") + AppText(IDS_CARD_FOLDER);
        MakeFolder(root);
    } else {
        // Only the where-bits: bit 3 (automatic anti-flicker allowed) stays.
        prefs.frameStorage = FRAME_STORAGE_WHERE.With(prefs.frameStorage, STORAGE_MAIN);
        WCHAR personal[MAX_PATH] = {};
        SHGetSpecialFolderPath(nullptr, personal, CSIDL_PERSONAL, FALSE);
        root = personal;
    }
    framesFolder = root + u"\\Frames";
    MakeFolder(framesFolder);
}

void CCameraApp::LoadSystemValues()
{
    DWORD flash = SystemValue(u"Common\\FlashLight", 0) & 1;
    captureFlags.SetTo(CF_FLASH, flash != 0);
    SetSelection(SEL_FLASH_MODE, flash != 0 ? 1 : 0);
    captureFlags.SetTo(CF_IMG_COUNTER, SystemValue(u"Common\\ImgAvailableCounter", 1) != 0);
    captureFlags.SetTo(CF_VDO_COUNTER, SystemValue(u"Common\\VdoAvailableCounter", 1) != 0);
}

BOOL CCameraApp::LoadSettings()
{
    // 1. The start state.
    title = AppText(IDS_TITLE);
    runState.Store(RUN_IDLE);
    selfTimerRemaining = 0;
    selfTimerMs = 0;
    captureCaps = 0;
    constexpr DWORD kBit28 = 1u << 28;
    captureFlags.Change(CF_DEVICE_OPEN | CF_TYPE.Mask() | CF_FATAL_SHOWN | (0xFFu << 11) | CF_OPTIONS.Mask() | kBit28,
                        CF_DISK_FREE | CF_GAPI);
    highlightColor = ShiftColor(GetSysColor(COLOR_MENU), 24);

    // 2. Profiles.
    LoadProfiles();

    // 3. The record, or a first start's defaults.
    if (!UserReadBinary(USER_PREFERENCES, USER_PREFERENCES_VALUES, &prefs, kPreferencesSize))
        ApplyDefaultPreferences();

    // 4. Validation of what was stored.
    ValidatePreferences();

    // 5. Flash and counters.
    LoadSystemValues();

    // 6. Video sizes, sound and zoom.
    SetVideoCapabilities(prefs.container);
    LONG videoSize = static_cast<LONG>(GetSelection(SEL_VIDEO_SIZE));
    if (videoSize < videoSizeMin || videoSize > videoSizeMax) SetSelection(SEL_VIDEO_SIZE, 1);
    prefs.audioRate = 8000;
    prefs.sampleBits = 16;
    SetSelection(SEL_CHANNELS, 1);
    prefs.zoomLevel = 1;

    // 7. The frames folder.
    LoadFramesFolder();

    // 8. Strings.
    CWideString builtInFrame = AppText(IDS_BUILTIN_FRAME);
    frameFile = UserReadString(USER_STRINGS, USER_FRAME_FILE, builtInFrame);
    if (frameFile.IsEmpty()) frameFile = builtInFrame;
    stampLocation = static_cast<LONG>(SystemValue(u"Image\\StampLocation", 0));
    imagePrefix = UserReadString(USER_STRINGS, USER_IMAGE_PREFIX, u"IMAGE");
    videoPrefix = UserReadString(USER_STRINGS, USER_VIDEO_PREFIX, u"VIDEO");

    // 9. The adjustable properties: only slots 4 to 7 (properties 5 to 8).
    propertyNames.RemoveAll();
    SplitString(AppText(IDS_PROPERTY_NAMES), propertyNames, u"|", TRUE);
    for (int slot = 0; slot < ADJUST_SLOTS; ++slot) propertyEnabled[slot] = slot >= 4 && slot <= 7;

    // 10. Frame-photo profiles.
    BOOL frameProfile = FALSE;
    for (LONG i = 0; i < profileCount; ++i)
        if (profiles[i].type == CAPTURE_FRAME_PHOTO) frameProfile = TRUE;
    captureFlags.SetTo(CF_FRAME_PROFILE, frameProfile);

    // 11. Capture parameters.
    captureFlags3.SetTo(CF3_DATE_FOLDERS, SystemValue(u"Captparam\\EnableDateFolder", 0) != 0);
    captureFlags2.SetTo(CF2_KEY_DELAY, SystemValue(u"Captparam\\EnableCapKeyDelay", 0) != 0);
    keyDelayMs = SystemValue(u"Captparam\\CapKeyDelayTime", 3000);
    captureFlags.SetTo(CF_SAME_NAME, (SystemValue(u"Captparam\\SaveTheSameName", 0) & 1) != 0);
    captureTimerMs = SystemValue(u"Captparam\\CaptureTimer", 5000);
    return TRUE;
}

// ---- Saving -----------------------------------------------------------------

namespace {

// The program's own file exists (a program on a pulled card has none): only
// then are the settings written.
BOOL ProgramFilePresent(WCHAR *moduleFileName, DWORD size)
{
    DWORD length = GetModuleFileNameW(nullptr, moduleFileName, size);
    if (length == 0 || length >= size) return FALSE;
    return GetFindData(moduleFileName, nullptr);
}

} // namespace

void CCameraApp::SaveSettings()
{
    if (!ProgramFilePresent(moduleFileName, MAX_PATH + 1)) return;
    UserWriteBinary(USER_PREFERENCES, USER_PREFERENCES_VALUES, &prefs, kPreferencesSize);
    UserWriteString(USER_STRINGS, USER_IMAGE_PREFIX, imagePrefix);
    UserWriteString(USER_STRINGS, USER_VIDEO_PREFIX, videoPrefix);
    SaveProfiles();
    ProfilesToInternal();
    UserWriteString(USER_STRINGS, USER_FRAME_FILE, frameFile);
}

void CCameraApp::SaveSettingsOnExit()
{
    if (!ProgramFilePresent(moduleFileName, MAX_PATH + 1)) return;
    UserWriteBinary(USER_PREFERENCES, USER_PREFERENCES_VALUES, &prefs, kPreferencesSize);
    UserWriteString(USER_STRINGS, USER_IMAGE_PREFIX, imagePrefix);
    UserWriteString(USER_STRINGS, USER_VIDEO_PREFIX, videoPrefix);
    // The program ends: the records may stay in registry codes.
    SaveProfiles();
    UserWriteString(USER_STRINGS, USER_FRAME_FILE, frameFile);
}
