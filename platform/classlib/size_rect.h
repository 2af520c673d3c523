// CSize and CRect: the platform's SIZE and RECT with operations, in their
// layouts (a CRect* is a RECT* for every call that takes one). A rectangle's
// right and bottom are exclusive; it is empty when its width or height is 0
// or less. Arithmetic wraps at 32 bits as on the handset.
#pragma once

#include "handset/types.h"

class CSize : public SIZE {
public:
    constexpr CSize() noexcept : SIZE{0, 0} {}
    constexpr CSize(LONG width, LONG height) noexcept : SIZE{width, height} {}
    constexpr CSize(const SIZE &size) noexcept : SIZE(size) {}

    friend constexpr bool operator==(const CSize &a, const CSize &b) noexcept
    {
        return a.cx == b.cx && a.cy == b.cy;
    }
};

class CRect : public RECT {
public:
    constexpr CRect() noexcept : RECT{0, 0, 0, 0} {}
    constexpr CRect(LONG l, LONG t, LONG r, LONG b) noexcept : RECT{l, t, r, b} {}
    constexpr CRect(const RECT &rect) noexcept : RECT(rect) {}

    LONG Width() const noexcept;
    LONG Height() const noexcept;
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    BOOL IsRectEmpty() const noexcept;

    void SetRect(LONG l, LONG t, LONG r, LONG b) noexcept;
    void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
    // This becomes a ∩ b; without overlap it becomes (0,0,0,0) and gives FALSE.
    BOOL IntersectRect(const RECT *a, const RECT *b) noexcept;
    void OffsetRect(LONG dx, LONG dy) noexcept;
    // left <= x < right and top <= y < bottom.
    BOOL PtInRect(POINT point) const noexcept;
    BOOL EqualRect(const RECT *other) const noexcept;

    friend bool operator==(const CRect &a, const CRect &b) noexcept { return a.EqualRect(&b) != FALSE; }
};

static_assert(sizeof(CSize) == sizeof(SIZE) && sizeof(CRect) == sizeof(RECT));
