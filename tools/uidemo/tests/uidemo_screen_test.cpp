// Screenshots of a full-screen dialog with its controls and bar, and of an
// open menu with a submenu and the edits its owner made, pixel for pixel
// against the committed pictures in both layouts. A mismatch leaves the
// actual picture and a difference picture in the build folder. To remake the
// references:
//   UIDEMO_REMAKE_REFERENCES=1 ctest -R uidemo_screen_test
#include <cstdlib>

#include "handset/test/device.h"
#include "handset/test/control.h"
#include "uidemo_support.h"

namespace uitest {
namespace {

void Fill(HWND dialog, int id, std::initializer_list<const char16_t *> entries)
{
    for (const char16_t *e : entries) SendDlgItemMessageW(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
}

struct Layout {
    const char *name;
    int width, height;
};

// Takes the screenshot and holds it against the reference of that name.
void MatchReference(const std::string &name, const Layout &layout)
{
    handset::test::ReferenceMatch match = handset::test::MatchScreenshotReference(
        UIDEMO_OUTPUT, UIDEMO_REFERENCES, name, layout.width, layout.height,
        std::getenv("UIDEMO_REMAKE_REFERENCES") != nullptr);
    EXPECT_EQ(match.failure, "");
}

class ScreenTest : public ProgramDialogTest, public ::testing::WithParamInterface<Layout> {
protected:
    void SetUp() override
    {
        handset::device::DeviceOptions options;
        options.layout = GetParam().name;
        root_ = handset::test::MakeTemporaryDevice(options);
        ProgramDialogTest::SetUp();
    }
    void TearDown() override
    {
        ProgramDialogTest::TearDown();
        handset::test::RemoveTemporaryDevice(root_);
    }
    std::string root_;
};

TEST_P(ScreenTest, AFullScreenDialogLooksAsItsReference)
{
    const Layout layout = GetParam();
    RunTemplate(IDD_FORM, IDR_BAR_OKCANCEL, false,
                {[](HWND dialog) {
                     SetWindowTextW(dialog, u"Settings");
                     SetDlgItemTextW(dialog, IDC_NAME, u"IMG");
                     SendDlgItemMessageW(dialog, IDC_NAME, EM_SETSEL, 3, 3);
                     CheckDlgButton(dialog, IDC_SOUND, BST_CHECKED);
                     Fill(dialog, IDC_SIZE, {u"160x120", u"320x240", u"640x480"});
                     SendDlgItemMessageW(dialog, IDC_SIZE, LB_SETCURSEL, 1, 0);
                     Fill(dialog, IDC_LIST, {u"Main memory", u"Storage card", u"Frames"});
                     SendDlgItemMessageW(dialog, IDC_LIST, LB_SETCURSEL, 0, 0);
                 },
                 [&](HWND) { MatchReference(std::string("uidemo-dialog-") + layout.name, layout); }, End(1)});
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITMENUPOPUP) {
        // The owner's edits: items inserted at the top, a radio mark, a grayed item.
        auto menu = reinterpret_cast<HMENU>(wParam);
        if (GetMenuItemID(menu, 0) == IDM_PHOTO) {
            InsertMenuW(menu, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
            InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 2063, u"Night");
            InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 2062, u"Day");
            CheckMenuRadioItem(menu, 2062, 2067, 2063, MF_BYCOMMAND);
            EnableMenuItem(menu, IDM_OPTIONS, MF_BYCOMMAND | MF_GRAYED);
        } else {
            CheckMenuItem(menu, IDM_ZOOM1, MF_BYCOMMAND | MF_CHECKED);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_P(ScreenTest, AnOpenMenuLooksAsItsReference)
{
    const Layout layout = GetParam();
    WNDCLASSW c{};
    c.lpfnWndProc = MainProc;
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    c.lpszClassName = u"Camera";
    ASSERT_NE(RegisterClassW(&c), 0);
    HWND main = CreateWindowExW(0, u"Camera", u"Camera", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(main);
    SHMENUBARINFO info{};
    info.cbSize = SHMENUBARINFO_SIZE32;
    info.hwndParent = main;
    info.nToolBarId = IDR_BAR_MENU;
    info.hInstRes = Instance();
    ASSERT_TRUE(SHCreateMenuBar(&info));
    handset::test::RunUntilIdle();
    // Open, move to Zoom past the separator and open it.
    for (UINT key : {VK_TSOFT2, VK_UP, VK_UP, VK_RIGHT}) {
        handset::test::PressKey(key);
        handset::test::RunUntilIdle();
    }
    ASSERT_NE(FindWindowW(MENU_WINDOW_CLASS, nullptr), nullptr);
    MatchReference(std::string("uidemo-menu-") + layout.name, layout);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenTest,
                         ::testing::Values(Layout{"176x220", 176, 220}, Layout{"240x320", 240, 320}),
                         [](const auto &info) { return std::string("L") + info.param.name; });

} // namespace
} // namespace uitest
