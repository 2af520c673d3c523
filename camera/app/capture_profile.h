// A capture profile: a named preset of what to capture, in which format and
// size, with which limit, into which subfolder. Lives in memory only; the
// registry holds its parts under the keys P1 to P6.
#pragma once

#include "handset/types.h"

constexpr int MAX_PROFILES = 6;
constexpr int PROFILE_NAME_CHARS = 32;      // with the NUL
constexpr int PROFILE_FOLDER_CHARS = 64;    // with the NUL

// Property bit of a video profile whose clips are sized for messages.
constexpr DWORD PROFILE_MESSAGING_VIDEO = 0x400;

// Internal size of a fixed-size photo profile as loaded.
constexpr LONG PROFILE_FIXED_PHOTO_SIZE = 256;

struct CAPTUREPROFILE {
    LONG index;                             // key number - 1: names the key P(index + 1)
    WCHAR name[PROFILE_NAME_CHARS];         // display name
    LONG type;                              // CAPTURE_*
    DWORD property;                         // PROFILE_MESSAGING_VIDEO on a video profile
    LONG format;                            // photo 0/1; video 3 AVI, 4 MP4, 5 3GPP
    LONG size;                              // photo size index (256 fixed); video size index
    LONG limitOn;                           // non-zero: the limit applies
    LONG limitKind;                         // 1 size limit, 0 time limit
    LONG limit;                             // size limit in KB
    WCHAR saveFolder[PROFILE_FOLDER_CHARS]; // subfolder of the save root, empty for none
};
