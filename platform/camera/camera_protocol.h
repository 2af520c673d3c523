// The protocol of the camera stream driver "CAM1:", shared by the driver and
// its clients: the control codes and the driver's 76-byte stream record.
#pragma once

#include <cstddef>

#include "handset/devio.h"

#define CAMERA_DEVICE_TYPE 0x0101u
#define CAMERA_CTL(function) CTL_CODE(CAMERA_DEVICE_TYPE, (function), METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS)

#define IOCTL_CAMERA_INIT CAMERA_CTL(1)
#define IOCTL_CAMERA_DEINIT CAMERA_CTL(2)
#define IOCTL_CAMERA_BEGIN CAMERA_CTL(3)
#define IOCTL_CAMERA_END CAMERA_CTL(4)
#define IOCTL_CAMERA_SETPROPERTY CAMERA_CTL(5)
#define IOCTL_CAMERA_GETPROPERTY CAMERA_CTL(6)
#define IOCTL_CAMERA_GETFRAME CAMERA_CTL(7)

static_assert(IOCTL_CAMERA_INIT == 0x0101C004u);
static_assert(IOCTL_CAMERA_DEINIT == 0x0101C008u);
static_assert(IOCTL_CAMERA_BEGIN == 0x0101C00Cu);
static_assert(IOCTL_CAMERA_END == 0x0101C010u);
static_assert(IOCTL_CAMERA_SETPROPERTY == 0x0101C014u);
static_assert(IOCTL_CAMERA_GETPROPERTY == 0x0101C018u);
static_assert(IOCTL_CAMERA_GETFRAME == 0x0101C01Cu);

// The stream record as the driver takes it with IOCTL_CAMERA_BEGIN:
// little-endian, crop and output bounds inclusive. The callback slot is 32
// bits wide and carries 0: the driver never calls back, and a 64-bit
// pointer would not fit.
struct CAMERASTREAMRECORD {
    BYTE kind;
    BYTE pad1[3];
    DWORD width;
    DWORD height;
    LONG cropLeft;
    LONG cropTop;
    LONG cropRight;
    LONG cropBottom;
    BYTE hasPreviewRect;
    BYTE pad29[3];
    LONG previewRect[4];
    BYTE driverParam0;
    BYTE driverParam1;
    BYTE driverParam2;
    BYTE reserved51;
    DWORD callback;
    BYTE outputMode;
    BYTE pad57[3];
    LONG outputLeft;
    LONG outputTop;
    LONG outputRight;
    LONG outputBottom;
};

static_assert(sizeof(CAMERASTREAMRECORD) == 76);
static_assert(offsetof(CAMERASTREAMRECORD, kind) == 0);
static_assert(offsetof(CAMERASTREAMRECORD, width) == 4);
static_assert(offsetof(CAMERASTREAMRECORD, height) == 8);
static_assert(offsetof(CAMERASTREAMRECORD, cropLeft) == 12);
static_assert(offsetof(CAMERASTREAMRECORD, cropTop) == 16);
static_assert(offsetof(CAMERASTREAMRECORD, cropRight) == 20);
static_assert(offsetof(CAMERASTREAMRECORD, cropBottom) == 24);
static_assert(offsetof(CAMERASTREAMRECORD, hasPreviewRect) == 28);
static_assert(offsetof(CAMERASTREAMRECORD, previewRect) == 32);
static_assert(offsetof(CAMERASTREAMRECORD, driverParam0) == 48);
static_assert(offsetof(CAMERASTREAMRECORD, driverParam1) == 49);
static_assert(offsetof(CAMERASTREAMRECORD, driverParam2) == 50);
static_assert(offsetof(CAMERASTREAMRECORD, reserved51) == 51);
static_assert(offsetof(CAMERASTREAMRECORD, callback) == 52);
static_assert(offsetof(CAMERASTREAMRECORD, outputMode) == 56);
static_assert(offsetof(CAMERASTREAMRECORD, outputLeft) == 60);
static_assert(offsetof(CAMERASTREAMRECORD, outputTop) == 64);
static_assert(offsetof(CAMERASTREAMRECORD, outputRight) == 68);
static_assert(offsetof(CAMERASTREAMRECORD, outputBottom) == 72);

// Stream kinds of the record.
#define CAMERA_STREAM_PREVIEW 2u
#define CAMERA_STREAM_STILL_FLASH 3u
#define CAMERA_STREAM_STILL 4u
#define CAMERA_STREAM_VIDEO_LIGHT 5u
#define CAMERA_STREAM_VIDEO 6u

// Property ids the driver serves.
#define CAMERA_PROP_FLICKER 1u
#define CAMERA_PROP_SELECT2 2u
#define CAMERA_PROP_LEVEL5 5u
#define CAMERA_PROP_LEVEL6 6u
#define CAMERA_PROP_LEVEL7 7u
#define CAMERA_PROP_LEVEL8 8u
#define CAMERA_PROP_SELECT10 10u
