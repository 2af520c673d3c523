// The HTML view in a dialog, made as the About box makes it: what it draws
// for the tags and entities it knows, its pictures and links, its source,
// and the dialog without it when the library is missing.
#include "uidemo_support.h"

#include "platform/outside/htmlview/htmlview.h"

namespace uitest {
namespace {

// Drives an HTML view inside a modal dialog and judges it mostly by the pixels it leaves on the
// screen. The first step of a run creates the view with MakeView, SetPage then feeds it a source,
// and Capture copies its rectangle off the screen into a Pixels for measuring or comparing.
// Notifications from the view go to the dialog, so handlers for them are placed in the journal
// before RunTemplate starts. The view lives no longer than its dialog, so pictures and sources are
// collected during the steps and checked afterwards.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint16_t> at;  // RGB565, rows top-down
    bool operator==(const Pixels &) const = default;
    // Anything that is not pure white, 0xFFFF in RGB565, counts as ink. Pixels lie row by row, so
    // in a picture 10 wide the point (3, 2) is at index 2 * 10 + 3 = 23. The caller keeps x and y
    // inside the picture.
    bool Ink(int x, int y) const { return at[static_cast<std::size_t>(y) * width + x] != 0xFFFF; }
    int InkCount() const
    {
        int n = 0;
        // The comparison adds 1 for an inked pixel and 0 for a white one.
        for (std::uint16_t p : at) n += p != 0xFFFF;
        return n;
    }
    // The columns with ink in rows [top, bottom): first and one past the last.
    std::pair<int, int> InkColumns(int top, int bottom) const
    {
        // Start values that the first inked pixel replaces on both sides. Without ink they remain,
        // and the result is {width, 0}, a range whose end lies before its start.
        int first = width, last = -1;
        // The lower bound is clipped to the picture's height, but top has to be zero or more.
        for (int y = top; y < bottom && y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Ink(x, y)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        // One past the last column, so that second - first is the width: ink in columns 4 to 9
        // gives {4, 10}, six columns.
        return {first, last + 1};
    }
    // The rows that hold ink, as bands [top, bottom).
    std::vector<std::pair<int, int>> InkRows() const
    {
        std::vector<std::pair<int, int>> bands;
        for (int y = 0; y < height; ++y) {
            bool ink = false;
            // Stops at the first inked pixel, as one is enough to count the row.
            for (int x = 0; x < width && !ink; ++x) ink = Ink(x, y);
            // A row opens a new band unless it directly follows the last one. With ink in rows 2,
            // 3 and 6, row 2 adds {2, 3}, row 3 equals that end and stretches it to {2, 4}, and
            // row 6 starts {6, 7}.
            if (ink && (bands.empty() || bands.back().second != y)) bands.emplace_back(y, y + 1);
            else if (ink) bands.back().second = y + 1;
        }
        return bands;
    }
};

// What the view shows now, from the screen.
Pixels Capture(HWND view)
{
    RECT r{};
    // Screen coordinates, the same ones that index the screen picture below.
    GetWindowRect(view, &r);
    handset::test::ScreenPicture screen = handset::test::ReadScreen();
    Pixels p;
    p.width = r.right - r.left;
    p.height = r.bottom - r.top;
    // Rows outside and columns inside, which gives the order that Ink relies on when it computes
    // an index.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) p.at.push_back(screen.pixels[static_cast<std::size_t>(y) * screen.width + x]);
    return p;
}

void SetPage(HWND view, const std::u16string &page)
{
    // Empties the view first, because the next message adds to the source instead of replacing it.
    SendMessageW(view, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    SendMessageW(view, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(page.c_str()));
    // Tells the view that the source is complete and no more text follows.
    SendMessageW(view, DTM_ENDOFSOURCE, 0, 0);
}

class HtmlTest : public ProgramDialogTest {
protected:
    void TearDown() override
    {
        // The switch outlives a single test, so it is put back here for the tests that need the
        // library.
        handset::test::SetHtmlViewMissing(false);
        ProgramDialogTest::TearDown();
        // Released last: the view's window procedure lives in the library, so the code must stay
        // loaded until the base class has finished with the windows.
        if (library_) FreeLibrary(library_);
    }
    // As the About box: the library, its class, the view over the client area.
    HWND MakeView(HWND dialog)
    {
        // A handle already held is used again, so that the single FreeLibrary in TearDown balances
        // the single load.
        if (!library_) library_ = LoadLibraryW(u"htmlview.dll");
        if (!library_) return nullptr;
        auto init = reinterpret_cast<InitHTMLControlProc>(GetProcAddressW(library_, HTMLVIEW_INIT_NAME));
        EXPECT_NE(init, nullptr);
        // Registers the view's window class and therefore has to run before CreateWindowExW names
        // that class.
        EXPECT_TRUE(init(Instance()));
        RECT client;
        // A client rectangle starts at 0, 0, so its right and bottom serve directly as the view's
        // width and height.
        GetClientRect(dialog, &client);
        view_ = CreateWindowExW(0, WC_HTMLW, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, client.right,
                                client.bottom, dialog, nullptr, library_, nullptr);
        EXPECT_NE(view_, nullptr);
        SendMessageW(view_, DTM_ENABLECLEARTYPE, 0, 1);
        return view_;
    }
    // Each page's picture, one step each.
    std::vector<Pixels> Render(const std::vector<std::u16string> &pages)
    {
        std::vector<Pixels> out;
        std::vector<handset::test::DialogStep> steps{[this](HWND dialog) { MakeView(dialog); }};
        // Each step holds its own copy of the page, as the loop variable is gone when the step
        // runs. The list of results is held by reference and lives until RunTemplate has returned.
        for (const auto &page : pages)
            steps.push_back([this, page, &out](HWND) {
                SetPage(view_, page);
                out.push_back(Capture(view_));
                sources_.push_back(handset::test::HtmlViewSource(view_));
            });
        steps.push_back(End(1));
        RunTemplate(IDD_HTML, IDR_BAR_OKCANCEL, false, steps);
        return out;
    }
    HMODULE library_ = nullptr;
    HWND view_ = nullptr;
    std::vector<std::u16string> sources_;  // what the view held after each page
};

// Two pages and whether they must come out pixel for pixel alike. Writing the expected look as a
// second page avoids stored pictures that depend on the font.
struct SamePicture {
    const char *name;
    const char16_t *page;
    const char16_t *other;
    bool same;
};

class HtmlRenderingTest : public HtmlTest, public ::testing::WithParamInterface<SamePicture> {};

TEST_P(HtmlRenderingTest, DrawsWhatTheTagsAndEntitiesSay)
{
    const SamePicture c = GetParam();
    // Both pages go through the same view in one dialog, so size and position cannot account for a
    // difference.
    std::vector<Pixels> pictures = Render({c.page, c.other});
    ASSERT_EQ(pictures.size(), 2u);
    // Without this, two blank pictures would pass as equal.
    EXPECT_GT(pictures[0].InkCount(), 0);
    EXPECT_EQ(pictures[0] == pictures[1], c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlRenderingTest,
    ::testing::Values(SamePicture{"NamedEntities", u"a &amp; b &gt; &quot;d&quot; &apos;e&apos;", u"a & b > \"d\" 'e'", true},
                      SamePicture{"LessThanIsNoMark", u"&lt;b&gt;one", u"<b>one", false},
                      SamePicture{"NumericEntities", u"&#65;&#x42;&#x63;", u"ABc", true},
                      SamePicture{"CopyrightSign", u"&copy; 2005", u"\u00A9 2005", true},
                      SamePicture{"UnknownEntityStays", u"&bogus; x", u"&amp;bogus; x", true},
                      SamePicture{"BlanksCollapse", u"one  \n\t two", u"one two", true},
                      SamePicture{"OtherTagsAreIgnored", u"<p>one</p> <i>two</i><unknown a=1>", u"one two", true},
                      SamePicture{"Comments", u"<!-- not shown -->one", u"one", true},
                      SamePicture{"HtmlAndBody", u"<html><body>one</body></html>", u"one", true},
                      SamePicture{"RelativeFontSize", u"<font size=+2>one</font>", u"<font size=5>one</font>", true},
                      SamePicture{"BoldDiffers", u"<b>one</b>", u"one", false},
                      SamePicture{"CentreDiffers", u"<center>one</center>", u"one", false},
                      SamePicture{"FontSizeDiffers", u"<font size=5>one</font>", u"one", false},
                      SamePicture{"BreakDiffers", u"one<br>two", u"one two", false},
                      SamePicture{"AMarkWithoutItsEndIsText", u"one <b", u"one &lt;b", true}),
    [](const auto &info) { return info.param.name; });

// The page the About box writes, in our wording.
const char16_t kAboutPage[] =
    u"<html><body><center><font size=3><br><br>"
    u"<br><font size=5><b>Camera</b></font><br>Platform Smartphone"
    u"<br>Version 2.55 Build 19504"
    u"<br><br>&#169; 2005 Yx Forge<br><b>Yx Forge</b>"
    u"</font></center></body></html>";

TEST_F(HtmlTest, TheAboutPageIsCentredWithItsTitleLargeAndBold)
{
    std::vector<Pixels> pictures = Render({kAboutPage});
    ASSERT_EQ(pictures.size(), 1u);
    const Pixels &p = pictures[0];
    // Each line of text makes one band. The empty lines made by <br> hold no ink and only separate
    // the bands.
    auto bands = p.InkRows();
    ASSERT_EQ(bands.size(), 5u);  // title, platform, version, copyright, company
    for (auto [top, bottom] : bands) {
        auto [left, right] = p.InkColumns(top, bottom);
        // Compares the blank margins on both sides; right is one past the ink. In a view 240 wide,
        // ink in [60, 181) leaves 60 and 59, a difference of 1, within the 3 pixels allowed.
        EXPECT_LE(std::abs(left - (p.width - right)), 3) << "line at " << top << " is not centred";
    }
    // The title in size 5 stands taller than the version line of size 3.
    EXPECT_GT(bands[0].second - bands[0].first, bands[2].second - bands[2].first);
    EXPECT_EQ(sources_, (std::vector<std::u16string>{kAboutPage}));
}

TEST_F(HtmlTest, BoldIsHeavierThanNormalText)
{
    std::vector<Pixels> pictures = Render({u"<b>Yx Forge</b>", u"Yx Forge"});
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_GT(pictures[0].InkCount(), pictures[1].InkCount());
    // The full height is passed as one band, which gives the extent of the whole line of text.
    auto bold = pictures[0].InkColumns(0, pictures[0].height), plain = pictures[1].InkColumns(0, pictures[1].height);
    EXPECT_GT(bold.second - bold.first, plain.second - plain.first);
}

TEST_F(HtmlTest, LongTextWrapsAtWordsIntoTheViewsWidth)
{
    std::vector<Pixels> pictures = Render({u"one two three four five six seven eight nine ten eleven twelve"});
    ASSERT_EQ(pictures.size(), 1u);
    const Pixels &p = pictures[0];
    auto bands = p.InkRows();
    EXPECT_GE(bands.size(), 2u);
    // The end is one past the last inked column, so being less than the width leaves at least one
    // blank column at the right edge.
    for (auto [top, bottom] : bands) EXPECT_LT(p.InkColumns(top, bottom).second, p.width);
}

TEST_F(HtmlTest, PicturesAreAskedForOneByOneAndDrawnWhenGiven)
{
    std::vector<std::pair<std::u16string, DWORD>> asked;
    HBITMAP kept = nullptr, handedOver = nullptr;
    DialogJournal::Get().handlers[WM_NOTIFY] = [&](HWND, WPARAM, LPARAM lParam) -> INT_PTR {
        const auto *note = reinterpret_cast<const NM_HTMLVIEW *>(lParam);
        // Other notifications are left unhandled, so that only requests for pictures are counted.
        if (note->hdr.code != NM_INLINE_IMAGE) return FALSE;
        asked.emplace_back(note->szTarget, note->dwCookie);
        // A picture that cannot be had is answered too, with the request's cookie. The list
        // expected below shows that the next picture is still asked for.
        if (std::u16string(note->szTarget) == u"missing.gif") {
            SendMessageW(note->hdr.hwndFrom, DTM_IMAGEFAIL, 0, note->dwCookie);
            return TRUE;
        }
        // A red 8 x 6 picture, kept by the dialog or handed to the view.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 8;
        // A negative height makes the rows run from top to bottom.
        info.bmiHeader.biHeight = -6;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        void *bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        auto *b = static_cast<BYTE *>(bits);
        // Pixels are stored as blue, green, red, so offset 2 is the red byte. A row of 8 pixels
        // takes 24 bytes, already a multiple of four, so there is no padding between rows and one
        // loop can run through all 144 bytes.
        for (int i = 0; i < 8 * 6 * 3; i += 3) b[i + 2] = 0xFF;
        bool own = std::u16string(note->szTarget) == u"given.gif";
        (own ? handedOver : kept) = bitmap;
        // Height comes before width: 6, then 8. The last field says whether the view takes
        // ownership of the bitmap and has to delete it.
        INLINEIMAGEINFO image{note->dwCookie, 6, 8, bitmap, own ? TRUE : FALSE};
        SendMessageW(note->hdr.hwndFrom, DTM_SETIMAGE, 0, reinterpret_cast<LPARAM>(&image));
        return TRUE;
    };
    bool red = false;
    RunTemplate(IDD_HTML, IDR_BAR_OKCANCEL, false,
                {[this](HWND dialog) {
                     MakeView(dialog);
                     // The three images write src with double quotes, without quotes and with
                     // single quotes, so each form has to be parsed.
                     SetPage(view_, u"<img src=\"logo.gif\"> <img src=missing.gif> <img src='given.gif'>");
                 },
                 [&](HWND) {
                     Pixels p = Capture(view_);
                     // Full red without green or blue is 0xF800 in RGB565; one such pixel anywhere
                     // shows that a picture was drawn.
                     for (std::uint16_t pixel : p.at) red = red || pixel == 0xF800;
                 },
                 End(1)});
    // The cookies count up from 1 in the order of the page, and each picture is asked for exactly
    // once.
    EXPECT_EQ(asked, (std::vector<std::pair<std::u16string, DWORD>>{{u"logo.gif", 1}, {u"missing.gif", 2},
                                                                     {u"given.gif", 3}}));
    EXPECT_TRUE(red);
    BITMAP bm{};
    EXPECT_EQ(GetObjectW(kept, sizeof bm, &bm), static_cast<int>(sizeof bm));  // the dialog's still
    // GetObjectW returns 0 for a handle that no longer names an object.
    EXPECT_EQ(GetObjectW(handedOver, sizeof bm, &bm), 0);                      // the view's went with it
    // This bitmap was never handed over, so the test has to delete it.
    DeleteObject(kept);
}

// As the About box: the view wants every key; a link's target is navigated to.
LRESULT CALLBACK WantsAllKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog asks a control which keys it wants before using them itself. Without this answer
    // the action key would count as the default button and the arrows as moves between controls.
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    // Calls the procedure that was in place before, which the test stored in the window's user
    // data when it installed this one.
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetWindowLongW(window, GWL_USERDATA)), window, message, wParam,
                           lParam);
}

TEST_F(HtmlTest, ALinkSendsItsHotspotOnActionAndTheViewRecordsTheNavigation)
{
    std::vector<std::u16string> hotspots;
    DialogJournal::Get().handlers[WM_NOTIFY] = [&](HWND, WPARAM, LPARAM lParam) -> INT_PTR {
        const auto *note = reinterpret_cast<const NM_HTMLVIEW *>(lParam);
        if (note->hdr.code == NM_HOTSPOT) {
            // Stored as a string of its own, so the list does not depend on the notification's
            // memory afterwards.
            hotspots.push_back(note->szTarget);
            SendMessageW(note->hdr.hwndFrom, DTM_NAVIGATE, 0, reinterpret_cast<LPARAM>(note->szTarget));
        }
        return TRUE;
    };
    bool confirmed = false;
    DialogJournal::Get().handlers[WM_COMMAND] = [&](HWND, WPARAM wParam, LPARAM) -> INT_PTR {
        // Once true it stays true, so a later command cannot hide an earlier IDOK.
        confirmed = confirmed || wParam == IDOK;
        return TRUE;
    };
    RunTemplate(IDD_HTML, IDR_BAR_OKCANCEL, false,
                {[this](HWND dialog) {
                     MakeView(dialog);
                     EXPECT_EQ(GetWindow(view_, GW_CHILD), nullptr);  // no child windows
                     // The user data is about to hold the old procedure, so it has to be unused by
                     // the view.
                     EXPECT_EQ(GetWindowLongW(view_, GWL_USERDATA), 0);
                     // The inner call runs first: it installs the new procedure and returns the
                     // old one, which the outer call then saves for WantsAllKeys.
                     SetWindowLongW(view_, GWL_USERDATA, SetWindowLongW(view_, GWL_WNDPROC,
                                                                          reinterpret_cast<LONG_PTR>(WantsAllKeys)));
                     SetFocus(view_);
                     SetPage(view_, u"See <a href=\"http://example.test/one\">one</a> or "
                                    u"<a href='two.htm'>two</a>.");
                 },
                 Press(VK_TACTION), Press(VK_DOWN), Press(VK_TACTION), End(1)});
    // The first link is current without any move, so Action sends it at once; Down goes on to the
    // second, and the next Action sends that one.
    EXPECT_EQ(hotspots, (std::vector<std::u16string>{u"http://example.test/one", u"two.htm"}));
    EXPECT_FALSE(confirmed);  // the view took the action key
}

TEST_F(HtmlTest, ClearingEmptiesTheSourceAndTheView)
{
    Pixels blank;
    // Starts as something other than empty, so an empty source at the end proves that the step ran
    // and read it.
    std::u16string source = u"?", navigation = u"?";
    RunTemplate(IDD_HTML, IDR_BAR_OKCANCEL, false,
                {[this](HWND dialog) {
                     MakeView(dialog);
                     SetPage(view_, u"<b>text</b>");
                     SendMessageW(view_, DTM_NAVIGATE, 0, reinterpret_cast<LPARAM>(u"page.htm"));
                 },
                 [&](HWND) {
                     // Read before the view is cleared, so the check concerns the navigation made
                     // in the first step.
                     navigation = handset::test::HtmlViewNavigation(view_);
                     SendMessageW(view_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
                     // Paints what is pending right away, so that the capture shows the cleared
                     // view and not the old text.
                     UpdateWindow(view_);
                     blank = Capture(view_);
                     source = handset::test::HtmlViewSource(view_);
                 },
                 End(1)});
    EXPECT_EQ(blank.InkCount(), 0);
    EXPECT_EQ(source, u"");
    EXPECT_EQ(navigation, u"page.htm");
}

TEST_F(HtmlTest, WithoutTheLibraryTheDialogStaysEmptyAndItsKeysStillWork)
{
    handset::test::SetHtmlViewMissing(true);
    DWORD error = 0;
    EndOnOkAndCancel();
    INT_PTR r = RunTemplate(IDD_HTML, IDR_BAR_OKCANCEL, false,
                            {[&](HWND) {
                                 EXPECT_EQ(LoadLibraryW(u"htmlview.dll"), nullptr);
                                 // Fetched directly after the failed load, since later calls may
                                 // overwrite the thread's last error.
                                 error = GetLastError();
                             },
                             Press(VK_TBACK)});
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // No view was created, so Back finds nothing that would take it and cancels the dialog as
    // usual.
    EXPECT_EQ(r, IDCANCEL);
}

} // namespace
} // namespace uitest
