// CImgLayer: one decoded layer (a GIF frame, or the only layer of other
// formats): timing, disposal, its place in the image, the part the decode
// covered and the pixels. The engine makes layers; their owner deletes them
// through the virtual destructor, which runs the making module's code.
#pragma once

#include <cstddef>

#include "handset/types.h"
#include "imagedecode/img_data.h"
#include "platform/classlib/size_rect.h"

class CImgLayer {
public:
    CImgLayer() noexcept { Reset(); }
    // Virtual slot 1: Reset, then the image frees its bitmaps.
    virtual ~CImgLayer();

    // Disposal 1, the flags and delay 0, both rectangles empty; the image
    // is not touched.
    void Reset() noexcept;

    CImgLayer(const CImgLayer &) = delete;
    CImgLayer &operator=(const CImgLayer &) = delete;

    WORD m_delay;          // hundredths of a second
    BYTE m_disposal;       // GIF disposal method
    BYTE m_interlaced;
    BYTE m_userInput;
    BYTE m_reserved;
    CRect m_layerRect;     // the layer's place in the image
    CRect m_decodedRect;   // image coordinates; (0,0,0,0) when not decoded
    CImgData m_image;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CImgLayer, m_delay) == sizeof(void *));
static_assert(offsetof(CImgLayer, m_disposal) == offsetof(CImgLayer, m_delay) + 2);
static_assert(offsetof(CImgLayer, m_reserved) == offsetof(CImgLayer, m_delay) + 5);
static_assert(offsetof(CImgLayer, m_layerRect) == offsetof(CImgLayer, m_delay) + 8);
static_assert(offsetof(CImgLayer, m_decodedRect) == offsetof(CImgLayer, m_layerRect) + 16);
static_assert(sizeof(void *) != 8 || offsetof(CImgLayer, m_image) == 48);
#pragma GCC diagnostic pop
