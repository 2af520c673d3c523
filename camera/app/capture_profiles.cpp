// Capture profiles: up to six presets under the keys P1 to P6 of the camera
// key, loaded in key order, with the registry's codes turned into the
// program's and back.
#include <cstring>

#include "camera/app/camera_app.h"
#include "camera/app/command_line.h"
#include "camera/app/messaging_limit.h"
#include "camera/app/registry_names.h"
#include "foundation/registry_values.h"

namespace {

constexpr int kReadChars = MAX_PATH;   // names and folders: at most 259 characters read

// Registry codes.
constexpr DWORD REG_TYPE_VIDEO = 1;
constexpr DWORD REG_TYPE_FRAME_PHOTO = 2;
constexpr DWORD REG_TYPE_FIXED_PHOTO = 3;

CWideString ProfileKey(LONG number)
{
    CWideString key;
    key.Format(CAMERA_KEY u"\\P%d", number);
    return key;
}

// A DWORD of an open profile key, or fallback when it is missing.
DWORD ProfileValue(HKEY key, LPCWSTR name, DWORD fallback)
{
    DWORD value = 0;
    return RegQueryDword(key, name, &value) ? value : fallback;
}

void CopyKept(WCHAR *out, int size, const CWideString &text)
{
    lstrcpynW(out, text, size);
}

LONG TypeFromRegistry(DWORD type)
{
    switch (type) {
    case REG_TYPE_VIDEO: return CAPTURE_VIDEO;
    case REG_TYPE_FRAME_PHOTO: return CAPTURE_FRAME_PHOTO;
    case REG_TYPE_FIXED_PHOTO: return CAPTURE_FIXED_PHOTO;
    default: return CAPTURE_PHOTO;
    }
}

LONG TypeToRegistry(LONG type)
{
    switch (type) {
    case CAPTURE_VIDEO: return REG_TYPE_VIDEO;
    case CAPTURE_FRAME_PHOTO: return REG_TYPE_FRAME_PHOTO;
    case CAPTURE_FIXED_PHOTO: return REG_TYPE_FIXED_PHOTO;
    default: return 0;
    }
}

LONG PhotoFormatFromRegistry(LONG format) { return format == 1 ? 0 : 1; }
LONG PhotoFormatToRegistry(LONG format) { return format == 0 ? 1 : 2; }

LONG PhotoSizeFromRegistry(LONG size)
{
    switch (size) {
    case 4: return 0;
    case 16: return 1;
    case 128: return 3;
    default: return 2;
    }
}

LONG PhotoSizeToRegistry(LONG size)
{
    switch (size) {
    case 0: return 4;
    case 1: return 16;
    case 3: return 128;
    default: return 64;
    }
}

LONG VideoFormatFromRegistry(LONG format) { return format == 32 ? 5 : format == 8 ? 3 : 4; }
LONG VideoFormatToRegistry(LONG format) { return format == 5 ? 32 : format == 3 ? 8 : 16; }

LONG VideoSizeToRegistry(LONG size)
{
    switch (size) {
    case 0: return 2;
    case 2: return 32;
    default: return 8;
    }
}

// The codes a profile holds between the save and the conversion back.
void ConvertFromRegistry(CAPTUREPROFILE &p, bool secondReading)
{
    p.type = TypeFromRegistry(static_cast<DWORD>(p.type));
    if (p.type == CAPTURE_VIDEO) {
        p.format = VideoFormatFromRegistry(p.format);
        // After a save the three sizes come back as written; a first load
        // knows only 128 x 96 and 176 x 144 (so 32 loads as 176 x 144).
        if (secondReading)
            p.size = p.size == 2 ? 0 : p.size == 32 ? 2 : 1;
        else
            p.size = p.size == 2 ? 0 : 1;
    } else {
        p.format = PhotoFormatFromRegistry(p.format);
        p.size = PhotoSizeFromRegistry(p.size);
        if (!secondReading && p.type == CAPTURE_FIXED_PHOTO) p.size = PROFILE_FIXED_PHOTO_SIZE;
    }
}

void MakeDefaultProfile(CAPTUREPROFILE &p)
{
    p = CAPTUREPROFILE{};
    lstrcpyW(p.name, u"1");
    p.index = 0;
    p.type = CAPTURE_PHOTO;
    p.format = 1;
    p.size = 2;   // 640 x 480
    p.limitOn = 0;
    p.limitKind = 1;
    p.limit = 95;
    p.property = 0;
}

} // namespace

void CCameraApp::LoadProfiles()
{
    profileCount = 0;
    CWideString nameValue;
    nameValue.Format(u"%s_%04x", u"ProfileName", static_cast<unsigned>(GetSystemDefaultLangID()));

    for (LONG number = 1; number <= MAX_PROFILES; ++number) {
        HKEY key = RegOpenKeyAll(ProfileKey(number), HKEY_LOCAL_MACHINE);
        if (key == nullptr) continue;
        if (ProfileValue(key, u"Enable", 0) == 0) {
            RegCloseKey(key);
            continue;
        }
        CAPTUREPROFILE &p = profiles[profileCount];
        p = CAPTUREPROFILE{};
        p.index = number - 1;

        CWideString fallback;
        fallback.Format(u"%d", number);
        CWideString name;
        RegQueryString(key, nameValue, name, kReadChars, fallback);
        CopyKept(p.name, PROFILE_NAME_CHARS, name);

        // A missing value reads as the default profile has it.
        p.type = static_cast<LONG>(ProfileValue(key, u"CaptureType", 0));
        p.format = static_cast<LONG>(ProfileValue(key, u"CaptureFormat", 0));
        p.size = static_cast<LONG>(ProfileValue(key, u"CaptureSize", 0));
        p.limitOn = static_cast<LONG>(ProfileValue(key, u"EnableLimit", 0));
        p.limitKind = static_cast<LONG>(ProfileValue(key, u"LimitedType", 1));
        p.limit = static_cast<LONG>(ProfileValue(key, u"LimitSize", 95));
        p.property = ProfileValue(key, u"Property", 0);

        if (static_cast<DWORD>(p.type) == REG_TYPE_VIDEO && (p.property & PROFILE_MESSAGING_VIDEO) != 0) {
            DWORD limitKb = 0;
            if (ReadMessagingLimitKb(&limitKb))
                p.limit = limitKb == 0 ? 95 : static_cast<LONG>(limitKb);
            else if (p.limit == 0)
                p.limit = 95;
            messagingLimitKb = static_cast<DWORD>(p.limit);
        }

        CWideString folder;
        RegQueryString(key, u"SaveFolder", folder, kReadChars, u"");
        CopyKept(p.saveFolder, PROFILE_FOLDER_CHARS, folder);
        RegCloseKey(key);

        ConvertFromRegistry(p, false);
        ++profileCount;
    }

    if (profileCount == 0) {
        MakeDefaultProfile(profiles[0]);
        profileCount = 1;
    }
}

void CCameraApp::SaveProfiles()
{
    for (LONG i = 0; i < profileCount; ++i) {
        CAPTUREPROFILE &p = profiles[i];
        if (p.type == CAPTURE_VIDEO) {
            p.format = VideoFormatToRegistry(p.format);
            p.size = VideoSizeToRegistry(p.size);
        } else {
            p.format = PhotoFormatToRegistry(p.format);
            p.size = p.type == CAPTURE_FIXED_PHOTO ? PROFILE_FIXED_PHOTO_SIZE : PhotoSizeToRegistry(p.size);
        }
        p.type = TypeToRegistry(p.type);

        // The keys the load reads, so a changed profile survives a restart.
        // Enable, the name, Property and SaveFolder are the handset's own.
        HKEY key = RegCreateKeyAll(ProfileKey(p.index + 1), HKEY_LOCAL_MACHINE);
        if (key == nullptr) continue;
        RegSetDword(key, u"CaptureType", static_cast<DWORD>(p.type));
        RegSetDword(key, u"CaptureFormat", static_cast<DWORD>(p.format));
        RegSetDword(key, u"CaptureSize", static_cast<DWORD>(p.size));
        RegSetDword(key, u"EnableLimit", static_cast<DWORD>(p.limitOn));
        RegSetDword(key, u"LimitSize", static_cast<DWORD>(p.limit));
        RegSetDword(key, u"LimitedType", static_cast<DWORD>(p.limitKind));
        RegCloseKey(key);
    }
}

void CCameraApp::ProfilesToInternal()
{
    for (LONG i = 0; i < profileCount; ++i) ConvertFromRegistry(profiles[i], true);
}

BOOL CCameraApp::SelectStartProfile(LONG code)
{
    if (code < COMMAND_PHOTO || code > COMMAND_MESSAGING_VIDEO) return FALSE;
    for (LONG i = 0; i < profileCount; ++i) {
        const CAPTUREPROFILE &p = profiles[i];
        bool match = code == COMMAND_MESSAGING_VIDEO
                         ? p.type == CAPTURE_VIDEO && (p.property & PROFILE_MESSAGING_VIDEO) != 0
                         : p.type == code;
        if (match) {
            // The position in the array: the profiles are packed, so the key
            // number (the record's index) would not index them.
            SetSelection(SEL_PROFILE, static_cast<DWORD>(i));
            return TRUE;
        }
    }
    return FALSE;
}
