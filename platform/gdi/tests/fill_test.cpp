// Fills, rectangles and lines; a new DC's defaults; clipping, origin and
// saved states; object lifetimes.
#include "gdi_test_support.h"

using namespace gdi_test;

namespace {

// Draws into a 6x6 bitmap small enough to compare whole, as rows of characters from Picture,
// against an expected picture. SetUp paints the marker colour and selects the bitmap into a new
// DC, so each FillTest starts from the DC's defaults and a stray pixel shows up. Further tests
// follow save levels, selected objects and deleted handles through the calls' return values. The
// RectTest cases at the end need no DC and check plain rectangle arithmetic.
class FillTest : public GdiTest {
protected:
    // A 6x6 24-bit picture filled with a marker colour, so untouched pixels show.
    void SetUp() override
    {
        GdiTest::SetUp();
        MakeDib(dib_, Kind::Bgr888, 6, 6);
        // The marker is written straight into the pixels, so the starting picture does not depend
        // on the fills under test.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) dib_.Set24(x, y, kMarker);
        dc_ = CreateCompatibleDC(nullptr);
        original_ = SelectObject(dc_, dib_.bitmap);
    }
    void TearDown() override
    {
        // Swaps the original bitmap back in first, so that dib_.bitmap is no longer selected when
        // it is deleted.
        SelectObject(dc_, original_);
        DeleteDC(dc_);
        DeleteObject(dib_.bitmap);
        dib_.bitmap = nullptr;
        GdiTest::TearDown();
    }

    // The picture as rows of characters: '.' marker, 'k' black, 'w' white, '?' other.
    std::vector<std::string> Picture() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < 6; ++y) {
            std::string row;
            for (int x = 0; x < 6; ++x) {
                COLORREF c = dib_.At24(x, y);
                // A colour outside the three expected ones becomes '?', which matches no expected
                // picture and so fails the comparison.
                row += c == kMarker ? '.' : c == 0 ? 'k' : c == 0xFFFFFF ? 'w' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Differs from black and white, and its three channels differ from one another, so swapping
    // red and blue would change it.
    static constexpr COLORREF kMarker = RGB(1, 2, 3);
    Dib dib_;
    HDC dc_ = nullptr;
    HGDIOBJ original_ = nullptr;
};

TEST_F(FillTest, NewDcDrawsWithTheOnePixelBlackPenAndWhiteBrush)
{
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    // Right and bottom are exclusive: the outline runs over columns 1 to 4 and rows 1 to 3,
    // leaving two white pixels inside.
    ASSERT_TRUE(Rectangle(dc_, 1, 1, 5, 4));
    EXPECT_EQ(Picture(), (std::vector<std::string>{
                             "......",
                             ".kkkk.",
                             ".kwwk.",
                             ".kkkk.",
                             "......",
                             "......",
                         }));
}

TEST_F(FillTest, NullPenFillsAPixelLessInEachDirection)
{
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    // The same rectangle as in the test above. The fill stops one column and one row earlier,
    // covering columns 1 to 3 and rows 1 and 2.
    ASSERT_TRUE(Rectangle(dc_, 1, 1, 5, 4));
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(Picture(), (std::vector<std::string>{
                             "......",
                             ".kkk..",
                             ".kkk..",
                             "......",
                             "......",
                             "......",
                         }));
}

TEST_F(FillTest, FillRectTakesBrushesAndSystemColourIndexes)
{
    struct Case {
        const char *what;
        // May hold a real brush or a system colour index plus one. The added one keeps index 0
        // from looking like a null handle.
        HBRUSH brush;
        COLORREF expected;
    } cases[] = {
        {"stock white", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), RGB(255, 255, 255)},
        {"stock dark grey", static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)), RGB(64, 64, 64)},
        {"COLOR_HIGHLIGHT + 1", reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_HIGHLIGHT + 1)),
         GetSysColor(COLOR_HIGHLIGHT)},
        {"plain index of COLOR_MENU + 1", reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(4 + 1)),
         GetSysColor(COLOR_MENU)},
        {"system brush", GetSysColorBrush(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE)},
        {"null brush", static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), kMarker},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the pixel the previous case painted. The null brush case relies on it, since it
        // expects the marker to survive a call that still reports success.
        dib_.Set24(2, 2, kMarker);
        RECT r{2, 2, 3, 3};
        EXPECT_NE(FillRect(dc_, &r, c.brush), 0);
        EXPECT_EQ(dib_.At24(2, 2), c.expected);
        EXPECT_EQ(dib_.At24(3, 2), kMarker);   // right and bottom exclusive
        EXPECT_EQ(dib_.At24(2, 3), kMarker);
    }
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE)));   // kept: it belongs to the system
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
}

TEST_F(FillTest, LinesLeaveOutTheirEndPoint)
{
    Owned<HPEN> white(CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    HGDIOBJ old = SelectObject(dc_, white);
    // The first line covers (0, 0) to (3, 0) and leaves the position at (4, 0). The second starts
    // by drawing that pixel and stops before (4, 3). The diagonal likewise leaves out (3, 2).
    MoveToEx(dc_, 0, 0, nullptr);
    LineTo(dc_, 4, 0);   // then on from (4, 0)
    LineTo(dc_, 4, 3);
    MoveToEx(dc_, 0, 5, nullptr);
    LineTo(dc_, 3, 2);
    // Puts the old pen back before white goes out of scope.
    SelectObject(dc_, old);
    EXPECT_EQ(Picture(), (std::vector<std::string>{
                             "wwwww.",
                             "....w.",
                             "....w.",
                             "..w...",
                             ".w....",
                             "w.....",
                         }));
}

TEST_F(FillTest, ClipRectanglesAndViewportOrigin)
{
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    SetViewportOrgEx(dc_, 1, 1, nullptr);
    // Logical coordinates at the time of each call.
    EXPECT_EQ(IntersectClipRect(dc_, 0, 0, 4, 4), SIMPLEREGION);
    // With the origin at (1, 1), the first rectangle is device {1, 1, 5, 5} and this one cuts {2,
    // 2, 4, 4} out of it. A ring is left, which takes more than one rectangle, hence
    // COMPLEXREGION.
    EXPECT_EQ(ExcludeClipRect(dc_, 1, 1, 3, 3), COMPLEXREGION);
    RECT all{-10, -10, 10, 10};
    FillRect(dc_, &all, black);
    EXPECT_EQ(Picture(), (std::vector<std::string>{
                             "......",
                             ".kkkk.",
                             ".k..k.",
                             ".k..k.",
                             ".kkkk.",
                             "......",
                         }));
    // In device terms this is {0, 0, 6, 6}, which covers the whole ring and leaves nothing to draw
    // in.
    EXPECT_EQ(ExcludeClipRect(dc_, -1, -1, 5, 5), NULLREGION);
}

TEST_F(FillTest, RestoreDcBringsBackClipOriginAndObjects)
{
    Owned<HBRUSH> red(CreateSolidBrush(RGB(255, 0, 0)));
    // SaveDC returns the depth of the saved state, which RestoreDC later takes to name the state
    // to go back to.
    int level = SaveDC(dc_);
    EXPECT_EQ(level, 1);
    SelectObject(dc_, red);
    SetViewportOrgEx(dc_, 3, 3, nullptr);
    IntersectClipRect(dc_, 0, 0, 1, 1);
    SetBkMode(dc_, TRANSPARENT);
    EXPECT_EQ(SaveDC(dc_), 2);
    SetBkMode(dc_, OPAQUE);
    // Going back to level 1 also discards level 2. It takes the red brush out of the DC as well,
    // before red goes out of scope.
    ASSERT_TRUE(RestoreDC(dc_, level));
    EXPECT_FALSE(RestoreDC(dc_, 1));   // level 2 went with level 1
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    // SetBkMode returns the previous mode, so this reads the restored value.
    EXPECT_EQ(SetBkMode(dc_, OPAQUE), OPAQUE);
    POINT origin{};
    GetViewportOrgEx(dc_, &origin);
    EXPECT_EQ(origin.x, 0);
    RECT all{0, 0, 6, 6};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The clip set after SaveDC covered device pixel (3, 3) alone. Black at (5, 5) shows that it
    // is gone.
    EXPECT_EQ(dib_.At24(5, 5), 0u);

    SaveDC(dc_);
    SetBkMode(dc_, TRANSPARENT);
    // A negative level counts back from the newest save, so -1 undoes the SaveDC just above.
    ASSERT_TRUE(RestoreDC(dc_, -1));
    EXPECT_EQ(SetBkMode(dc_, OPAQUE), OPAQUE);
}

TEST_F(FillTest, DefaultTextSettings)
{
    // Each setter returns the value it replaces, which reveals the default. The last line reads
    // back the colour set on the line before it.
    EXPECT_EQ(SetBkMode(dc_, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkColor(dc_, 0), RGB(255, 255, 255));
    EXPECT_EQ(SetTextColor(dc_, RGB(1, 1, 1)), 0u);
    EXPECT_EQ(SetTextColor(dc_, 0), RGB(1, 1, 1));
}

TEST_F(FillTest, DeletingASelectedBitmapKeepsItAliveForItsDc)
{
    Dib extra;
    MakeDib(extra, Kind::Rgb565, 2, 2);
    HDC dc = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(dc, extra.bitmap);
    EXPECT_TRUE(DeleteObject(extra.bitmap));
    HBITMAP gone = extra.bitmap;
    extra.bitmap = nullptr;
    // The handle is dead to queries at once, yet the DC can still fill the bitmap below and
    // SelectObject still hands back the same handle value.
    EXPECT_EQ(GetObjectW(gone, 0, nullptr), 0);
    RECT all{0, 0, 2, 2};
    EXPECT_NE(FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    EXPECT_EQ(SelectObject(dc, old), gone);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(FillTest, StockObjectsOutliveDeleteObject)
{
    for (int stock : {WHITE_BRUSH, BLACK_BRUSH, DKGRAY_BRUSH, NULL_BRUSH, BLACK_PEN, WHITE_PEN, NULL_PEN, SYSTEM_FONT}) {
        HGDIOBJ object = GetStockObject(stock);
        ASSERT_NE(object, nullptr) << stock;
        EXPECT_TRUE(DeleteObject(object));
        // The handle must be the same one as before, so deleting a stock object reports success
        // and changes nothing.
        EXPECT_EQ(GetStockObject(stock), object);
    }
    RECT r{0, 0, 1, 1};
    EXPECT_NE(FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH))), 0);
}

TEST_F(FillTest, FreshMemoryDcDrawsNothingAndFails)
{
    MemoryDc fresh;
    RECT r{0, 0, 10, 10};
    // Reports success although no bitmap has been selected. The DC does have a current bitmap, as
    // the next line checks.
    EXPECT_NE(FillRect(fresh, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    EXPECT_NE(GetCurrentObject(fresh, OBJ_BITMAP), nullptr);
    // Set after fresh exists, with a count of 1 for the single creation below.
    handset::test::FailNextGdiCalls(handset::test::GdiCall::CreateCompatibleDC, 1);
    EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

TEST(RectTest, Arithmetic)
{
    RECT r{};
    SetRect(&r, 1, 2, 5, 6);
    // Widens by one on the left and right and shrinks by one at the top and bottom: {1, 2, 5, 6}
    // becomes {0, 3, 6, 5}.
    InflateRect(&r, 1, -1);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{0, 3, 6, 5}));
    OffsetRect(&r, 2, 2);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{2, 5, 8, 7}));
    EXPECT_TRUE(PtInRect(&r, POINT{2, 5}));
    // The point lies on the right edge, which is outside, while the left and top edges tested
    // above are inside.
    EXPECT_FALSE(PtInRect(&r, POINT{8, 5}));
    RECT a{0, 0, 4, 4}, b{4, 0, 8, 4}, out{};
    // The two rectangles share the edge x = 4 but no pixel, so the result is FALSE and an empty
    // rectangle.
    EXPECT_FALSE(IntersectRect(&out, &a, &b));
    EXPECT_TRUE(IsRectEmpty(&out));
    EXPECT_TRUE(UnionRect(&out, &a, &b));
    EXPECT_EQ(out.right, 8);
    RECT empty{5, 5, 5, 9};
    // A rectangle without width adds nothing to a union. Had it counted, the right side would be
    // 5, not 4.
    EXPECT_TRUE(UnionRect(&out, &empty, &a));
    EXPECT_EQ(out.right, 4);
}

TEST(RectTest, SubtractRectGivesOneRectangleOrTheSource)
{
    // The source shrinks when the cut spans its full width or height and reaches one edge. The
    // hole, middle band and corner would leave a shape that is not one rectangle, so the source
    // comes back whole with TRUE. FALSE is for a cut that leaves nothing.
    struct Case {
        const char *what;
        RECT cut;
        RECT expected;
        BOOL result;
    } cases[] = {
        {"top band", {0, 0, 10, 3}, {0, 3, 10, 10}, TRUE},
        {"bottom band", {-5, 7, 15, 20}, {0, 0, 10, 7}, TRUE},
        {"left band", {0, 0, 2, 10}, {2, 0, 10, 10}, TRUE},
        {"right band", {6, -1, 11, 11}, {0, 0, 6, 10}, TRUE},
        {"middle hole", {2, 2, 8, 8}, {0, 0, 10, 10}, TRUE},
        {"middle band", {0, 4, 10, 6}, {0, 0, 10, 10}, TRUE},
        {"corner", {5, 5, 15, 15}, {0, 0, 10, 10}, TRUE},
        {"apart", {20, 20, 30, 30}, {0, 0, 10, 10}, TRUE},
        {"all of it", {-1, -1, 11, 11}, {0, 0, 0, 0}, FALSE},
    };
    const RECT source{0, 0, 10, 10};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RECT out{};
        EXPECT_EQ(SubtractRect(&out, &source, &c.cut), c.result);
        EXPECT_EQ((std::vector<LONG>{out.left, out.top, out.right, out.bottom}),
                  (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
    }
}

} // namespace
