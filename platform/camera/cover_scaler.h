// Scaling a decoded picture (a file's or a V4L2 camera's) to cover the sensor
// mode, centred, as packed YUYV through libswscale.
#pragma once

#include <string>
#include <vector>

#include "handset/types.h"

struct SwsContext;

namespace handset::camera {

class CoverScaler {
public:
    CoverScaler() = default;
    CoverScaler(const CoverScaler &) = delete;
    CoverScaler &operator=(const CoverScaler &) = delete;
    ~CoverScaler();

    // pixelFormat is an AVPixelFormat. Afterwards Picture() holds a YUYV picture
    // at least mode-sized, whose centred mode window is the sensor's view.
    // fullRange says whether it came out in full range.
    bool Scale(const BYTE *const planes[], const int strides[], int width, int height, int pixelFormat,
               bool sourceFullRange, DWORD modeWidth, DWORD modeHeight, std::string *reason);
    // Packs the crop window (in mode coordinates) into a frame in the camera's
    // order, expanded to full range.
    void PackCrop(DWORD left, DWORD top, DWORD width, DWORD height, BYTE *frame) const;
    bool HasPicture() const { return !picture_.empty(); }
    // Forgets the picture (a new stream may run another mode).
    void Clear() { picture_.clear(); }

private:
    SwsContext *context_ = nullptr;
    int contextFormat_ = -1, contextWidth_ = 0, contextHeight_ = 0;
    std::vector<BYTE> picture_;
    DWORD width_ = 0, height_ = 0;           // the cover picture
    DWORD modeWidth_ = 0, modeHeight_ = 0;
    bool fullRange_ = true;
};

} // namespace handset::camera
