/*
 * Implements the rectangle operations directly on the inherited RECT edges. Sizes and offsets wrap
 * at 32 bits, while the tests for emptiness, overlap and containment compare edges and so are not
 * affected by a wrapped width.
 */
#include "platform/classlib/size_rect.h"

#include <algorithm>

namespace {
// Coordinates wrap at 32 bits as the handset's do, without signed overflow.
LONG WrapAdd(LONG a, LONG b) noexcept { return static_cast<LONG>(static_cast<DWORD>(a) + static_cast<DWORD>(b)); }
LONG WrapSub(LONG a, LONG b) noexcept { return static_cast<LONG>(static_cast<DWORD>(a) - static_cast<DWORD>(b)); }
} // namespace

LONG CRect::Width() const noexcept { return WrapSub(right, left); }

LONG CRect::Height() const noexcept { return WrapSub(bottom, top); }

// Comparing edges matters for huge rectangles: from -2147483648 to 2147483647 Width() wraps to -1,
// yet the rectangle is not empty.
BOOL CRect::IsRectEmpty() const noexcept { return right <= left || bottom <= top; }

void CRect::SetRect(LONG l, LONG t, LONG r, LONG b) noexcept
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

BOOL CRect::IntersectRect(const RECT *a, const RECT *b) noexcept
{
    // Working in locals lets a or b be this rectangle. Edges that only touch do not overlap: 0..10
    // and 10..20 give l = 10 and r = 10.
    const LONG l = std::max(a->left, b->left);
    const LONG t = std::max(a->top, b->top);
    const LONG r = std::min(a->right, b->right);
    const LONG bt = std::min(a->bottom, b->bottom);
    if (l >= r || t >= bt) {
        SetRectEmpty();
        return FALSE;
    }
    SetRect(l, t, r, bt);
    return TRUE;
}

void CRect::OffsetRect(LONG dx, LONG dy) noexcept
{
    left = WrapAdd(left, dx);
    right = WrapAdd(right, dx);
    top = WrapAdd(top, dy);
    bottom = WrapAdd(bottom, dy);
}

BOOL CRect::PtInRect(POINT point) const noexcept
{
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
}

BOOL CRect::EqualRect(const RECT *other) const noexcept
{
    return left == other->left && top == other->top && right == other->right && bottom == other->bottom;
}
