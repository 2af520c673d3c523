/*
 * Puts a layer's timing, flags and rectangles back to defaults, leaving m_image alone.
 */
#include "imagedecode/img_layer.h"

CImgLayer::~CImgLayer() { Reset(); }

void CImgLayer::Reset() noexcept
{
    m_disposal = 1;
    m_interlaced = 0;
    m_userInput = 0;
    m_reserved = 0;
    m_delay = 0;
    m_layerRect.SetRectEmpty();
    m_decodedRect.SetRectEmpty();
}
