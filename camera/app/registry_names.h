// Where the camera program's settings live in the registry.
#pragma once

#include "handset/types.h"

// HKEY_LOCAL_MACHINE: the handset's configuration, which the program reads
// (and the profiles' registry part, which it also writes back).
#define CAMERA_KEY u"SOFTWARE\\Qel\\Camera"

// The user's key under HKEY_CURRENT_USER, formatted from these parts.
#define USER_KEY_FORMAT u"%s\\%s\\%s\\%d.%02d"
#define USER_KEY_SOFTWARE u"Software"
#define USER_KEY_MAKER u"Yx Forge"
#define USER_KEY_PRODUCT u"Yx Shutter for Smartphone(Smartphone)"
constexpr int USER_KEY_MAJOR = 2;
constexpr int USER_KEY_MINOR = 55;

// Sections and values below the user's key.
#define USER_PREFERENCES u"Preferences"
#define USER_PREFERENCES_VALUES u"Values"
#define USER_STRINGS u"Strings"
#define USER_IMAGE_PREFIX u"Image Prefix"
#define USER_VIDEO_PREFIX u"Video Prefix"
#define USER_FRAME_FILE u"Frame File"

// HKEY_CURRENT_USER: the system sound volume.
#define SYSTEM_INIT_VOLUME u"ControlPanel\\SoundCategories\\System\\InitVol"
