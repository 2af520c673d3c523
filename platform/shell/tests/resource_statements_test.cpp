// The dialog, menu, soft-key bar and bitmap statements of a module's script,
// read back by the calls that use them: the dialog manager, LoadMenuW,
// SHCreateMenuBar and the image lists.
#include <gtest/gtest.h>

#include <string>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/device.h"

namespace {

// Loads each kind of resource by its number from the running program's own module and inspects
// what the system built from it. The numbers must match the script linked into this test program.
// The dialog is checked from inside its own procedure while it starts up; the menu, bar and image
// list are checked through the handles returned. A window-system reset on both sides of each test
// clears away windows and classes.
constexpr int kDialog = 501, kMenu = 200, kBar = 103, kPictures = 301;

class ResourceStatements : public ::testing::Test {
protected:
    void SetUp() override { handset::test::ResetWindowSystem(); }
    void TearDown() override { handset::test::ResetWindowSystem(); }
    handset::test::TemporaryDevice device_;
};

std::u16string ClassOf(HWND window)
{
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Every bit in styleBits must be set and every bit in absentBits clear; other style bits are not
// checked.
struct ExpectedControl {
    int id;
    const char16_t *className;
    const char16_t *text;
    DWORD styleBits; // present
    DWORD absentBits;
};

// Called by the modal loop, so its checks run inside the DialogBox call. It uses EXPECT throughout
// because a fatal ASSERT returns without a value, which a function returning INT_PTR cannot do.
INT_PTR CALLBACK CheckingProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG) return FALSE;
    const ExpectedControl controls[] = {
        {3010, u"edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
        {3011, u"button", u"Sounds", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        {3055, u"listbox", u"", WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY, WS_BORDER},
        {3056, u"msctls_updown32", u"", WS_VISIBLE | UDS_AUTOBUDDY | UDS_HORZ | UDS_WRAP, 0},
        {1003, u"SysTreeView32", u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0},
    };
    for (const auto &c : controls) {
        HWND control = GetDlgItem(dialog, c.id);
        EXPECT_NE(control, nullptr) << c.id;
        // A missing control has been reported above; going on to the next still checks the others.
        if (!control) continue;
        EXPECT_EQ(ClassOf(control), std::u16string(c.className)) << c.id;
        WCHAR text[64] = {};
        GetWindowTextW(control, text, 64);
        EXPECT_EQ(std::u16string(text), std::u16string(c.text)) << c.id;
        auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        // Comparing with the full mask demands all the bits; a plain non-zero test would pass with
        // just one of them.
        EXPECT_EQ(style & c.styleBits, c.styleBits) << c.id;
        EXPECT_EQ(style & c.absentBits, 0u) << c.id;
    }
    WCHAR title[64] = {};
    GetWindowTextW(dialog, title, 64);
    EXPECT_EQ(std::u16string(title), u"Sample");
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL);
    // Ends the modal loop, and 42 becomes the return value of the DialogBox call, which tells the
    // test that the checks ran to the end.
    EndDialog(dialog, 42);
    return TRUE;
}

TEST_F(ResourceStatements, TheDialogManagerBuildsTheTemplatesControls)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(kDialog), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    // Finds, loads and locks the template by hand, so the indirect call gets it as memory while
    // the second call looks it up by number. Both must build the same dialog.
    auto *dialogTemplate = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(instance, found)));
    ASSERT_NE(dialogTemplate, nullptr);
    EXPECT_EQ(DialogBoxIndirectParamW(instance, dialogTemplate, nullptr, CheckingProc, 0), 42);
    EXPECT_EQ(DialogBoxParamW(instance, MAKEINTRESOURCEW(kDialog), nullptr, CheckingProc, 0), 42);
}

TEST_F(ResourceStatements, LoadMenuReadsTheMenuTemplate)
{
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMenu));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 1);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(GetMenuItemID(popup, 0), 2001u);
    EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(popup, 2), static_cast<UINT>(-1)); // the pop-up "Send"
    // MF_BYCOMMAND searches nested pop-ups as well, so these two items are found by id wherever
    // they sit below this menu.
    EXPECT_EQ(GetMenuState(popup, 2008, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(popup, 2002, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // Destroying the menu takes its pop-ups with it, so popup is not destroyed separately.
    EXPECT_TRUE(DestroyMenu(menu));
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ResourceStatements, TheSoftKeyBarIsBuiltFromTheBarResource)
{
    WNDCLASSW c{};
    c.lpfnWndProc = PlainProc;
    c.lpszClassName = u"BarOwner";
    ASSERT_NE(RegisterClassW(&c), 0);
    HWND owner = CreateWindowExW(0, u"BarOwner", u"", WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    SHMENUBARINFO info{};
    // The structure carries its own size and must have it filled in before the call, which puts
    // the new bar into hwndMB.
    info.cbSize = sizeof info;
    info.hwndParent = owner;
    info.nToolBarId = kBar;
    info.hInstRes = GetModuleHandleW(nullptr);
    ASSERT_TRUE(SHCreateMenuBar(&info));
    EXPECT_NE(info.hwndMB, nullptr);
    // The bar can also be found from its owner window, and that must give the same handle.
    EXPECT_EQ(SHFindMenuBar(owner), info.hwndMB);
}

TEST_F(ResourceStatements, TheImageListCutsThePixelSourceBitmap)
{
    // Each picture is 16 pixels wide, so the count of 2 below fits a strip 32 pixels wide; black
    // is passed as the mask colour.
    HIMAGELIST list = ImageList_LoadImage(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPictures), 16, 0, RGB(0, 0, 0),
                                          IMAGE_BITMAP, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    EXPECT_TRUE(ImageList_Destroy(list));
}

} // namespace
