/*
 * Sets the image-wide record to its defaults; Free releases the block before Reset clears the
 * pointer to it.
 */
#include "imagedecode/img_info.h"

#include "foundation/allocation.h"

void CImgInfo::Reset() noexcept
{
    m_format = 0;
    m_reserved1 = -1;
    m_reserved2 = -1;
    m_size = CSize(0, 0);
    m_colourCount = 0;
    m_background = -1;
    m_layerCount = 0;
    m_flags = 0;
    m_block = nullptr;
}

void CImgInfo::Free() noexcept
{
    if (m_block)
        ModuleFree(m_block);
    Reset();
}
