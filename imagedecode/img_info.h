// CImgInfo: the image-wide information a decode hands its caller. Its
// constructor and destructor are inline, so every user module carries them.
#pragma once

#include <cstddef>

#include "handset/types.h"
#include "platform/classlib/size_rect.h"

class CImgInfo {
public:
    CImgInfo() noexcept { Reset(); }
    // Virtual slot 1.
    virtual ~CImgInfo() { Free(); }

    // Format 0, reserved words -1, size 0x0, no colours, background -1, no
    // layers, flag word 0, no block. Frees nothing.
    void Reset() noexcept;
    // Frees the block (taken from ModuleAllocate), then Reset.
    void Free() noexcept;

    CImgInfo(const CImgInfo &) = delete;
    CImgInfo &operator=(const CImgInfo &) = delete;

    BYTE m_format;         // file-type code
    int m_reserved1;
    int m_reserved2;
    CSize m_size;
    int m_colourCount;     // 257 for grey, 2^bits up to 24 bits, 0x1000000 above
    int m_background;      // 0x00BBGGRR, -1 none
    int m_layerCount;
    int m_flags;           // copied from IMGINFO
    void *m_block;         // owned; null unless a user stores one
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CImgInfo, m_format) == sizeof(void *));
static_assert(offsetof(CImgInfo, m_reserved1) == sizeof(void *) + 4);
static_assert(offsetof(CImgInfo, m_size) == offsetof(CImgInfo, m_reserved1) + 8);
static_assert(offsetof(CImgInfo, m_flags) == offsetof(CImgInfo, m_size) + 20);
static_assert(sizeof(void *) != 8 || (offsetof(CImgInfo, m_block) == 48 && sizeof(CImgInfo) == 56));
#pragma GCC diagnostic pop
