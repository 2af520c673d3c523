// The capture-service request as other programs send it (dwData 47003, 556
// bytes; the 548-byte form of 47000 lacks the first field and the options).
// The application keeps every request in this form.
#pragma once

#include <cstddef>

#include "handset/types.h"

#pragma pack(push, 1)
struct SERVICEREQUEST {
    DWORD recordSize;           // 556 (or 548 for the short form), stored, not tested
    DWORD clientWindow;         // window that receives the reply (32 bits on the wire)
    DWORD kind;                 // 0 photo, 1 video, 2 frame photo, 3 fixed-size photo, 4 messaging video
    DWORD formats;              // accepted formats: 2 JPEG; 8 AVI, 16 MP4, 32 3GPP
    DWORD flags;                // 1 refuses the request; echoed in the reply
    DWORD captureSize;          // wanted size bits
    DWORD sizeLimit;            // clip size limit in bytes, 0 = none
    DWORD resultMode;           // 0 = answer with the file's path
    WCHAR folder[MAX_PATH];     // folder for the file, NUL-terminated
    DWORD options;              // what the user may change
};
#pragma pack(pop)

static_assert(sizeof(SERVICEREQUEST) == 556);
static_assert(offsetof(SERVICEREQUEST, recordSize) == 0);
static_assert(offsetof(SERVICEREQUEST, clientWindow) == 4);
static_assert(offsetof(SERVICEREQUEST, kind) == 8);
static_assert(offsetof(SERVICEREQUEST, formats) == 12);
static_assert(offsetof(SERVICEREQUEST, flags) == 16);
static_assert(offsetof(SERVICEREQUEST, captureSize) == 20);
static_assert(offsetof(SERVICEREQUEST, sizeLimit) == 24);
static_assert(offsetof(SERVICEREQUEST, resultMode) == 28);
static_assert(offsetof(SERVICEREQUEST, folder) == 32);
static_assert(offsetof(SERVICEREQUEST, options) == 552);
