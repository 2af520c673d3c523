// The preferences record: the user's state, stored whole as one 68-byte
// binary value and read back byte for byte, so its layout is fixed.
#pragma once

#include <bit>
#include <cstddef>

#include "camera/app/state_word.h"
#include "handset/types.h"

static_assert(std::endian::native == std::endian::little, "the stored record is little-endian");

#pragma pack(push, 1)
struct PREFERENCES {
    DWORD frameRate;            // recording frame rate; the settings load leaves it alone
    LONG sizeLimitKb;           // clip size limit in KB
    LONG propertyA;             // level of camera property 5; -1 = never set
    LONG propertyB;             // no camera level behind it; -1
    LONG propertyC;             // level of property 6
    LONG propertyD;             // level of property 7
    LONG propertyE;             // level of property 8
    DWORD audioRate;            // Hz
    BYTE container;             // CONTAINER_*
    BYTE sampleBits;
    BYTE zoomLevel;             // 1..36
    BYTE jpegQuality;           // 'A', 'K', 'U' or 'Z'
    BYTE flicker;               // 1 automatic, 2 or 4 a fixed mains frequency
    BYTE choice;                // 1, 2, 4, 8, 16 or 32 (32: the sub-choice applies)
    BYTE subChoice;             // 2, 4 or 8
    BYTE reserved;
    DWORD photoCounter;         // next photo number, 1..99999
    DWORD clipCounter;          // next clip number, 1..99999
    DWORD photoFolderCounter;   // number of the current date folder for photos
    DWORD clipFolderCounter;    // ... for clips
    DWORD folderDate;           // yyyymmdd of the current date folders
    DWORD selection;            // the selection word (SEL_* fields)
    DWORD frameStorage;         // FRAME_STORAGE_WHERE and FRAME_STORAGE_AUTO_FLICKER
};
#pragma pack(pop)

static_assert(sizeof(PREFERENCES) == 68);
static_assert(offsetof(PREFERENCES, frameRate) == 0);
static_assert(offsetof(PREFERENCES, sizeLimitKb) == 4);
static_assert(offsetof(PREFERENCES, propertyA) == 8);
static_assert(offsetof(PREFERENCES, propertyB) == 12);
static_assert(offsetof(PREFERENCES, propertyC) == 16);
static_assert(offsetof(PREFERENCES, propertyD) == 20);
static_assert(offsetof(PREFERENCES, propertyE) == 24);
static_assert(offsetof(PREFERENCES, audioRate) == 28);
static_assert(offsetof(PREFERENCES, container) == 32);
static_assert(offsetof(PREFERENCES, sampleBits) == 33);
static_assert(offsetof(PREFERENCES, zoomLevel) == 34);
static_assert(offsetof(PREFERENCES, jpegQuality) == 35);
static_assert(offsetof(PREFERENCES, flicker) == 36);
static_assert(offsetof(PREFERENCES, choice) == 37);
static_assert(offsetof(PREFERENCES, subChoice) == 38);
static_assert(offsetof(PREFERENCES, reserved) == 39);
static_assert(offsetof(PREFERENCES, photoCounter) == 40);
static_assert(offsetof(PREFERENCES, clipCounter) == 44);
static_assert(offsetof(PREFERENCES, photoFolderCounter) == 48);
static_assert(offsetof(PREFERENCES, clipFolderCounter) == 52);
static_assert(offsetof(PREFERENCES, folderDate) == 56);
static_assert(offsetof(PREFERENCES, selection) == 60);
static_assert(offsetof(PREFERENCES, frameStorage) == 64);

// Containers of a clip (the record's container byte).
constexpr BYTE CONTAINER_AVI = 0;
constexpr BYTE CONTAINER_MP4 = 1;
constexpr BYTE CONTAINER_3GP = 2;

// The frame-storage word: where the frames folder lies, and whether
// automatic anti-flicker is allowed.
constexpr BitField FRAME_STORAGE_WHERE{0, 3};     // 0 main memory, 1 storage card
constexpr DWORD FRAME_STORAGE_AUTO_FLICKER = 1u << 3;

// Flicker codes.
constexpr BYTE FLICKER_AUTO = 1;
constexpr BYTE FLICKER_50HZ = 2;
constexpr BYTE FLICKER_60HZ = 4;

// Fields of the selection word.
constexpr BitField SEL_PHOTO_SIZE{0, 4};          // 0 160x120, 1 320x240, 2 640x480, 3 1280x1024
constexpr BitField SEL_VIDEO_SIZE{4, 4};          // 0 128x96, 1 176x144
constexpr BitField SEL_STORAGE{12, 3};            // STORAGE_*
constexpr BitField SEL_CHANNELS{15, 2};           // sound channels
constexpr BitField SEL_SOUNDS{18, 1};             // sounds on
constexpr BitField SEL_STAMP{19, 1};              // date stamp on
constexpr BitField SEL_REVIEW{20, 1};             // review after capture
constexpr BitField SEL_FLASH_MODE{21, 3};         // 0 off, 1 on
constexpr BitField SEL_LIMIT{24, 1};              // the size or time limit applies
constexpr BitField SEL_SOUND_RECORDING{25, 1};    // sound recorded with video
constexpr BitField SEL_PROFILE{26, 4};            // array position of the current profile (0..5)

constexpr DWORD STORAGE_MAIN = 0;
constexpr DWORD STORAGE_CARD = 1;
