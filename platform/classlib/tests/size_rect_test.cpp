// CRect and CSize.
#include <gtest/gtest.h>

#include "platform/classlib/size_rect.h"

namespace {

// IntersectRect runs on a table in both argument orders, then with an output that is also a
// source. An overlap goes from the larger left and top to the smaller right and bottom, so {0, 0,
// 10, 10} and {5, 5, 15, 15} give {5, 5, 10, 10}.
TEST(SizeRect, Intersection)
{
    struct Row {
        CRect a;
        CRect b;
        BOOL overlap;
        CRect result;
    };
    const Row rows[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, TRUE, {2, 3, 4, 5}},       // inside
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}},   // touching: right is exclusive
        {{0, 0, 10, 10}, {0, 10, 10, 20}, FALSE, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, FALSE, {0, 0, 0, 0}},  // apart
        {{0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}},      // an empty one
        {{-5, -5, 5, 5}, {-10, 0, 0, 10}, TRUE, {-5, 0, 0, 5}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        // Non-zero start values show that a call without overlap clears the result and does not
        // leave it alone.
        CRect out(1, 2, 3, 4);
        EXPECT_EQ(out.IntersectRect(&row.a, &row.b), row.overlap);
        EXPECT_EQ(out, row.result);
        CRect swapped;
        EXPECT_EQ(swapped.IntersectRect(&row.b, &row.a), row.overlap);
        EXPECT_EQ(swapped, row.result);
    }
    // Into one of its own inputs.
    CRect a(0, 0, 10, 10);
    const CRect b(5, 5, 15, 15);
    // Clearing the output before both sources are read would lose a's edges here.
    EXPECT_TRUE(a.IntersectRect(&a, &b));
    EXPECT_EQ(a, CRect(5, 5, 10, 10));
}

TEST(SizeRect, EmptinessAndMeasures)
{
    struct Row {
        CRect r;
        LONG width;
        LONG height;
        BOOL empty;
    };
    // Width and height are plain differences and are not clamped: {10, 10, 5, 20} is 5 - 10 = -5
    // wide, and counts as empty just as a zero side does.
    const Row rows[] = {
        {{0, 0, 176, 220}, 176, 220, FALSE},
        {{0, 0, 0, 220}, 0, 220, TRUE},
        {{0, 0, 10, 0}, 10, 0, TRUE},
        {{10, 10, 5, 20}, -5, 10, TRUE},
        {{0, 0, 1, 1}, 1, 1, FALSE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        EXPECT_EQ(row.r.Width(), row.width);
        EXPECT_EQ(row.r.Height(), row.height);
        EXPECT_EQ(row.r.IsRectEmpty(), row.empty);
        EXPECT_EQ(row.r.Size(), CSize(row.width, row.height));
    }
}

TEST(SizeRect, PointsOffsetsAndEquality)
{
    CRect r(10, 20, 30, 40);
    // Left and top belong to the rectangle, right and bottom do not, so x runs from 10 to 29 and y
    // from 20 to 39.
    EXPECT_TRUE(r.PtInRect(POINT{10, 20}));
    EXPECT_TRUE(r.PtInRect(POINT{29, 39}));
    EXPECT_FALSE(r.PtInRect(POINT{30, 39}));
    EXPECT_FALSE(r.PtInRect(POINT{29, 40}));
    EXPECT_FALSE(r.PtInRect(POINT{9, 25}));
    // Both corners move, so the size stays 20 by 20: 10 - 10 = 0, 20 + 5 = 25, 30 - 10 = 20, 40 +
    // 5 = 45.
    r.OffsetRect(-10, 5);
    EXPECT_EQ(r, CRect(0, 25, 20, 45));
    RECT plain{0, 25, 20, 45};
    EXPECT_TRUE(r == plain);
    EXPECT_TRUE(r.EqualRect(&plain));
    EXPECT_FALSE(r == CRect(0, 25, 20, 46));
    r.SetRectEmpty();
    EXPECT_EQ(r, CRect());
    const SIZE size{3, 4};
    EXPECT_TRUE(CSize(size) == CSize(3, 4));
    EXPECT_FALSE(CSize(3, 4) == CSize(4, 3));
}

} // namespace
