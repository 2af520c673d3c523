// Timers on the device clock, invalidation and painting, and what windows
// show on the screen through their clipping.
#include "handset/test/clock.h"
#include "window_test_support.h"

namespace {

using namespace wmtest;
using handset::test::VirtualClock;

// Checks timers under a virtual clock, and painting through update rectangles and screen pixels.
// Each test makes windows on its own thread, which then dispatches with Pump, or on a UiThread
// that runs its own loop. Handlers hooked into the shared Journal do the painting or note what
// arrives, and the test compares counts, rectangles or pixels afterwards. Where timers are
// involved the VirtualClock is made first, so that every due time counts from its tick.
class PaintTimerTest : public WindowTest {};

TEST_F(PaintTimerTest, TimersFireInOrderAsTheVirtualClockAdvances)
{
    VirtualClock clock(1000, SYSTEMTIME{2024, 5, 0, 17, 10, 0, 0, 0});
    // The handler runs on the UiThread while the test reads the vector from its own thread, so
    // both sides take this lock.
    std::mutex lock;
    std::vector<std::pair<UINT_PTR, DWORD>> fired;
    // Hooked with no window, since the window does not exist yet, and before the UiThread starts,
    // so that no tick can be missed.
    Journal::Get().On(nullptr, WM_TIMER, [&](HWND, UINT, WPARAM id, LPARAM) {
        std::lock_guard guard(lock);
        fired.emplace_back(id, GetTickCount());
        return LRESULT(0);
    });
    UiThread ui([](HWND w) {
        SetTimer(w, 1, 100, nullptr);
        SetTimer(w, 2, 250, nullptr);
    });
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(500));
    // Both timers count from tick 1000: the first is due at 1100, 1200 and so on to 1500, the
    // second at 1250 and 1500. Each tick must be seen at its own due time, not all at 1500, and
    // where both fall due together at 1500 timer 1 comes first.
    std::vector<std::pair<UINT_PTR, DWORD>> expected{{1, 1100}, {1, 1200}, {2, 1250}, {1, 1300},
                                                     {1, 1400}, {1, 1500}, {2, 1500}};
    std::lock_guard guard(lock);
    EXPECT_EQ(fired, expected);
}

TEST_F(PaintTimerTest, OneTimerMessageIsPendingAtMost)
{
    VirtualClock clock;
    HWND w = Make(0);
    SetTimer(w, 3, 10, nullptr);
    // Ten periods of 10 ms pass while this thread dispatches nothing, yet they leave a single
    // WM_TIMER for Pump to find.
    handset::test::AdvanceClock(100);
    Pump();
    EXPECT_EQ(Journal::Get().Count(w, WM_TIMER), 1);
}

TEST_F(PaintTimerTest, KillTimerLeavesTimerMessagesPostedByAnotherThread)
{
    VirtualClock clock;
    HWND w = Make(0);
    SetTimer(w, 129, 25, nullptr);
    UiThread other;
    // Returns only once the other thread has answered, so its loop is known to be running before
    // the handler is hooked.
    SendMessageW(other.Window(), WM_NULL, 0, 0);
    Journal::Get().On(other.Window(), WM_USER, [w](HWND, UINT, WPARAM, LPARAM) {
        return LRESULT(PostMessageW(w, WM_TIMER, 129, 0));
    });
    // Sent, not posted: when it returns, the handler has already put its WM_TIMER into the queue
    // of w, so KillTimer below runs with that message waiting under the same id.
    SendMessageW(other.Window(), WM_USER, 0, 0);
    EXPECT_TRUE(KillTimer(w, 129));
    EXPECT_FALSE(KillTimer(w, 555));  // unknown: harmless
    // Four more periods of 25 ms: a timer still alive would add a second message to the count.
    handset::test::AdvanceClock(100);
    Pump();
    EXPECT_EQ(Journal::Get().Count(w, WM_TIMER), 1);  // the posted one, dispatched to the procedure
}

TEST_F(PaintTimerTest, TimersFireInsideAModalLoopAndDieWithTheirWindow)
{
    VirtualClock clock;
    handset::test::HookMessageBoxes();
    handset::test::SetMessageBoxResponder([](const auto &) { return 0; });  // left to keys
    // The handler stays inside MessageBoxW until the box is answered, so the ticks counted below
    // are dispatched by the box's own loop.
    Journal::Get().On(nullptr, WM_USER + 1, [](HWND h, UINT, WPARAM, LPARAM) {
        return LRESULT(MessageBoxW(h, u"wait", u"box", MB_OK));
    });
    UiThread ui([](HWND w) {
        SetTimer(w, 1, 100, nullptr);
        // Posted, because a send would not return before the box is answered and the setup could
        // not finish.
        PostMessageW(w, WM_USER + 1, 0, 0);
    });
    HWND w = ui.Window();
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(350));
    // 350 ms hold three full periods of 100 ms; the last 50 ms bring nothing.
    EXPECT_EQ(Journal::Get().Count(w, WM_TIMER), 3);
    ASSERT_EQ(handset::test::OpenMessageBoxes().size(), 1u);
    EXPECT_TRUE(handset::test::AnswerMessageBox(handset::test::BoxAnswer::First));
    ASSERT_TRUE(handset::test::SettleThreads());
    EXPECT_TRUE(handset::test::OpenMessageBoxes().empty());
    SendMessageW(w, WM_CLOSE, 0, 0);
    // The timer would have been due again at 400, 500 and 600 ms, so an unchanged count shows that
    // it went with the window.
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(300));
    EXPECT_EQ(Journal::Get().Count(w, WM_TIMER), 3);
}

TEST_F(PaintTimerTest, InvalidationIsAUnionAndAnEmptyRectangleAddsNothing)
{
    HWND w = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200});
    Pump();
    RECT update;
    // Left equals right, so it is empty although it is 30 high.
    RECT empty{10, 10, 10, 40};
    InvalidateRect(w, &empty, FALSE);
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
    Pump();
    EXPECT_EQ(Journal::Get().Count(w, WM_PAINT), 1);  // only the first show

    RECT a{10, 10, 20, 20}, b{50, 30, 60, 35};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    RECT painted{};
    Journal::Get().On(w, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        painted = ps.rcPaint;
        EndPaint(h, &ps);
        return LRESULT(0);
    });
    // The two rectangles do not touch, yet one paint gets the box around both: left and top 10
    // from a, right 60 and bottom 35 from b.
    Pump();
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.top, 10);
    EXPECT_EQ(painted.right, 60);
    EXPECT_EQ(painted.bottom, 35);
    // A null rectangle means the whole client area. It is in client coordinates, so the bottom is
    // 200 - 20 = 180.
    InvalidateRect(w, nullptr, FALSE);
    Pump();
    EXPECT_EQ(painted.right, 176);
    EXPECT_EQ(painted.bottom, 180);
}

TEST_F(PaintTimerTest, UpdateWindowPaintsAtOnceAndMayNest)
{
    HWND w = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200});
    Pump();
    int depth = 0, deepest = 0;
    Journal::Get().On(w, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM) {
        ++depth;
        deepest = std::max(deepest, depth);
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        // Only the outer paint invalidates again; without this test each nested paint would start
        // another. BeginPaint has already validated the window, so the small part is newly owed
        // and UpdateWindow sends a second WM_PAINT at once.
        if (depth == 1) {
            RECT part{0, 0, 10, 10};
            InvalidateRect(h, &part, FALSE);
            UpdateWindow(h);  // from inside a paint, as the on-screen display does
        }
        EndPaint(h, &ps);
        --depth;
        return LRESULT(0);
    });
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_EQ(deepest, 2);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
    EXPECT_TRUE(UpdateWindow(w));  // nothing owed: no paint
    // One paint from the first show, one from UpdateWindow and one nested in it; the last call
    // adds none.
    EXPECT_EQ(Journal::Get().Count(w, WM_PAINT), 3);
}

TEST_F(PaintTimerTest, UpdateWindowOfAnotherThreadsWindowPaintsThereBeforeItReturns)
{
    UiThread ui;
    // Takes the first paint out of the way, so that it cannot be what raises the count above the
    // baseline.
    UpdateWindow(ui.Window());  // its first paint, whenever it would come
    int before = Journal::Get().Count(ui.Window(), WM_PAINT);
    InvalidateRect(ui.Window(), nullptr, FALSE);
    UpdateWindow(ui.Window());
    // The window's own loop may pick up the invalidation at the same moment,
    // so one or two paints; what matters is that nothing is owed on return.
    EXPECT_GT(Journal::Get().Count(ui.Window(), WM_PAINT), before);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(ui.Window(), &update, FALSE));
}

TEST_F(PaintTimerTest, EraseComesFirstAndFEraseSaysWhetherItWasDone)
{
    struct Row {
        HBRUSH classBrush;
        BOOL expectedFErase;
    };
    // With a class brush the default erase fills the background and fErase is FALSE; without one
    // nothing is erased and the painter is told so with TRUE.
    const Row rows[] = {{static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), FALSE}, {nullptr, TRUE}};
    for (const Row &row : rows) {
        // The brush belongs to the class, so each row needs the class registered anew and an empty
        // journal.
        handset::test::ResetWindowSystem();
        Journal::Get().Clear();
        RegisterRecordingClass(row.classBrush);
        HWND w = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200});
        // Neither TRUE nor FALSE, so a paint that never comes fails the comparison.
        BOOL fErase = -1;
        Journal::Get().On(w, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM) {
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            fErase = ps.fErase;
            EndPaint(h, &ps);
            return LRESULT(0);
        });
        Pump();
        EXPECT_EQ(fErase, row.expectedFErase);
        auto order = Journal::Get().Sequence({WM_ERASEBKGND, WM_PAINT});
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order[0].second, static_cast<UINT>(WM_PAINT));  // erase is sent from inside BeginPaint
        EXPECT_EQ(order[1].second, static_cast<UINT>(WM_ERASEBKGND));
    }
}

TEST_F(PaintTimerTest, AWindowDrawsOnlyWhereNothingLiesAboveIt)
{
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    HWND lower = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200});
    HWND upper = Make(WS_VISIBLE, nullptr, RECT{40, 60, 100, 120});
    Journal::Get().On(lower, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM) { return PaintSolid(h, red); });
    Journal::Get().On(upper, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM) { return PaintSolid(h, blue); });
    Pump();
    EXPECT_EQ(ScreenPixel(10, 30), red);
    EXPECT_EQ(ScreenPixel(50, 70), blue);
    // A later paint of the lower window, also through GetDC, leaves the upper one alone.
    InvalidateRect(lower, nullptr, FALSE);
    UpdateWindow(lower);
    HDC dc = GetDC(lower);
    // In client coordinates this is the whole lower window, including the part under the upper
    // one, so only the clipping of the device context protects the blue pixel.
    RECT all{0, 0, 176, 180};
    HBRUSH brush = CreateSolidBrush(red);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(lower, dc);
    EXPECT_EQ(ScreenPixel(50, 70), blue);
    // Hiding the upper window gives the uncovered part back to the lower one.
    ShowWindow(upper, SW_HIDE);
    Pump();
    EXPECT_EQ(ScreenPixel(50, 70), red);
}

TEST_F(PaintTimerTest, AChildIsClippedToItsParentAndCutOutOfIt)
{
    const COLORREF green = RGB(0, 255, 0), red = RGB(255, 0, 0);
    HWND parent = Make(WS_VISIBLE, nullptr, RECT{0, 20, 100, 100});
    // In parent coordinates: on the screen it spans 80 to 150 across and 30 to 50 down, of which
    // the parent, ending at 100, leaves 20 columns. The pixel at 85 lies in that strip, the one at
    // 120 beyond it.
    HWND child = Make(WS_VISIBLE, parent, RECT{80, 10, 150, 30});  // reaches past the parent
    Journal::Get().On(parent, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM) { return PaintSolid(h, red); });
    Journal::Get().On(child, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM) { return PaintSolid(h, green); });
    Pump();
    InvalidateRect(parent, nullptr, FALSE);
    UpdateWindow(parent);  // the parent's paint does not cover its child
    EXPECT_EQ(ScreenPixel(85, 35), green);
    EXPECT_EQ(ScreenPixel(120, 35), ScreenPixel(120, 150));  // outside the parent: bare desktop
    EXPECT_EQ(ScreenPixel(10, 30), red);
}

TEST_F(PaintTimerTest, DestroyingAWindowRepaintsWhatItCovered)
{
    HWND lower = Make(WS_VISIBLE, nullptr, RECT{0, 20, 176, 200});
    HWND upper = Make(WS_VISIBLE, nullptr, RECT{40, 60, 100, 120});
    Pump();
    Journal::Get().Clear();
    RECT update{};
    DestroyWindow(upper);
    // Owed as soon as DestroyWindow returns, before any message is dispatched. The upper window's
    // screen top of 60 is 40 in the lower one's client area, which starts at 20.
    ASSERT_TRUE(GetUpdateRect(lower, &update, FALSE));
    EXPECT_EQ(update.left, 40);
    EXPECT_EQ(update.top, 40);
    EXPECT_EQ(update.right, 100);
    EXPECT_EQ(update.bottom, 100);
    Pump();
    EXPECT_EQ(Journal::Get().Count(lower, WM_ERASEBKGND), 1);
}

} // namespace
