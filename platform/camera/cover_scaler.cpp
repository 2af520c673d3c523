/*
 * Turns a decoded picture into camera frames in two steps. Scale enlarges or shrinks it to cover
 * the sensor mode and keeps the result; PackCrop then cuts windows from that result as often as
 * needed. Scale must have succeeded before PackCrop is called, and again after Clear. The
 * libswscale context is kept between pictures and rebuilt when the format or a size changes.
 */
#include "platform/camera/cover_scaler.h"

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/camera/frame_packing.h"

namespace handset::camera {
namespace {

// The deprecated full-range formats: the same layout, range told apart.
AVPixelFormat PlainFormat(AVPixelFormat format, bool *fullRange)
{
    // Formats outside this list leave *fullRange alone, so the caller's own flag stands.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: *fullRange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: *fullRange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: *fullRange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: *fullRange = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: *fullRange = true; return AV_PIX_FMT_YUV411P;
    default: return format;
    }
}

} // namespace

CoverScaler::~CoverScaler() { sws_freeContext(context_); }

bool CoverScaler::Scale(const BYTE *const planes[], const int strides[], int width, int height, int pixelFormat,
                        bool sourceFullRange, DWORD modeWidth, DWORD modeHeight, std::string *reason)
{
    // Both sizes are divisors below, so zero has to be refused here.
    if (width <= 0 || height <= 0) {
        *reason = "picture without size";
        return false;
    }
    bool full = sourceFullRange;
    AVPixelFormat format = PlainFormat(static_cast<AVPixelFormat>(pixelFormat), &full);
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(format);
    // An unknown format has no descriptor and is treated as not RGB.
    const bool rgb = descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
    // Cover: the smallest scale at which the picture fills the mode both ways.
    DWORD coverWidth, coverHeight;
    // Cross-multiplying in 64 bits compares the shapes without rounding or overflow. The other
    // side is rounded up so that it never falls short: for 1920x1080 in a 640x480 mode, 691200 <
    // 921600, so the height is 480 and the width 853.3 becomes 854.
    if (std::uint64_t(modeWidth) * height >= std::uint64_t(modeHeight) * width) {
        coverWidth = modeWidth;
        coverHeight = static_cast<DWORD>((std::uint64_t(height) * modeWidth + width - 1) / width);
    } else {
        coverHeight = modeHeight;
        coverWidth = static_cast<DWORD>((std::uint64_t(width) * modeHeight + height - 1) / height);
    }
    // YUYV stores pixels in pairs that share their colour, so a row needs an even width.
    coverWidth += coverWidth & 1;
    coverHeight = std::max(coverHeight, modeHeight);
    if (context_ == nullptr || contextFormat_ != format || contextWidth_ != width || contextHeight_ != height ||
        width_ != coverWidth || height_ != coverHeight) {
        sws_freeContext(context_);
        context_ = sws_getContext(width, height, format, static_cast<int>(coverWidth), static_cast<int>(coverHeight),
                                  AV_PIX_FMT_YUYV422, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // Returning here leaves the earlier picture and its sizes in place and matching; the null
        // context makes the next call try again.
        if (context_ == nullptr) {
            *reason = std::string("no scaler from ") + (descriptor ? descriptor->name : "this pixel format");
            return false;
        }
        // YUV keeps its range here (expanded afterwards, the same way for
        // every path); RGB comes out in full range.
        const int *coefficients = sws_getCoefficients(SWS_CS_ITU601);
        // Brightness 0, with contrast and saturation at 1.0 in 16.16 fixed point, leaves the
        // picture's look alone.
        sws_setColorspaceDetails(context_, coefficients, rgb ? 1 : (full ? 1 : 0), coefficients,
                                 rgb ? 1 : (full ? 1 : 0), 0, 1 << 16, 1 << 16);
        contextFormat_ = format;
        contextWidth_ = width;
        contextHeight_ = height;
        width_ = coverWidth;
        height_ = coverHeight;
    }
    picture_.resize(static_cast<size_t>(coverWidth) * coverHeight * 2);
    // YUYV is packed, so only the first plane is used.
    BYTE *out[4] = {picture_.data(), nullptr, nullptr, nullptr};
    int outStride[4] = {static_cast<int>(coverWidth * 2), 0, 0, 0};
    sws_scale(context_, planes, strides, 0, height, out, outStride);
    modeWidth_ = modeWidth;
    modeHeight_ = modeHeight;
    // Set for each picture, even when the context is reused.
    fullRange_ = rgb || full;
    return true;
}

void CoverScaler::PackCrop(DWORD left, DWORD top, DWORD width, DWORD height, BYTE *frame) const
{
    // The cover picture is at least as large as the mode, so these unsigned differences cannot
    // wrap. A 640x640 cover of a 640x480 mode starts at row 80 plus top.
    const DWORD x = (width_ - modeWidth_) / 2 + left;
    const DWORD y = (height_ - modeHeight_) / 2 + top;
    PackYuyvWindow(picture_.data(), static_cast<size_t>(width_) * 2, x, y, width, height, frame);
    // Expands the caller's frame, width * height * 2 bytes, and not the stored picture, so a
    // second crop is not expanded twice.
    if (!fullRange_) ExpandLimitedRange(frame, static_cast<size_t>(width) * height * 2);
}

} // namespace handset::camera
