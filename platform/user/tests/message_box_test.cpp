// The message box as the test hook of handset/test/msgbox.h sees it: every
// box recorded as its caller gave it, answered from the script, else with its
// default button. (Boxes on the screen, their keys and activation:
// activation_test.cpp.)
#include <gtest/gtest.h>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/msgbox.h"

namespace {

using handset::test::MessageBoxHook;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { handset::test::ResetWindowSystem(); }
    void TearDown() override { handset::test::ResetWindowSystem(); }
};

TEST_F(MessageBoxTest, AnswersWithTheDefaultButtonOfItsType)
{
    struct Row {
        UINT type;
        int answer;
    };
    const Row rows[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONEXCLAMATION, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK},  // beyond the box's answers: the first
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2 | MB_SETFOREGROUND | MB_TOPMOST, IDNO},
        {MB_YESNO, IDYES},
        {MB_RETRYCANCEL | MB_ICONHAND | MB_APPLMODAL, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
    };
    MessageBoxHook hook;
    for (const auto &row : rows)
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", row.type), row.answer) << std::hex << row.type;
}

TEST_F(MessageBoxTest, RecordsEveryBoxAndTakesScriptedAnswers)
{
    MessageBoxHook hook;
    hook.Answer({IDCANCEL, IDNO});
    HWND owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1230));  // not a window: the box has none
    EXPECT_EQ(MessageBoxW(owner, u"Delete the file?", u"Viewer", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"Caf\u00e9", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, u"", MB_OK | MB_ICONEXCLAMATION), IDOK);  // script used up
    auto boxes = hook.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, u"Delete the file?");
    EXPECT_EQ(boxes[0].caption, u"Viewer");
    EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(boxes[0].answer, IDCANCEL);
    EXPECT_EQ(boxes[1].text, u"Caf\u00e9");
    EXPECT_EQ(boxes[1].caption, u"");
    EXPECT_EQ(boxes[2].text, u"");
    EXPECT_EQ(boxes[2].answer, IDOK);
}

TEST_F(MessageBoxTest, AFreshHookForgetsTheLastOnesBoxesAndScript)
{
    {
        MessageBoxHook hook;
        hook.Answer({IDCANCEL});
        MessageBoxW(nullptr, u"old", u"", MB_OK);
        hook.Answer({IDNO});
    }
    MessageBoxHook hook;
    EXPECT_EQ(MessageBoxW(nullptr, u"new", u"", MB_YESNO), IDYES);
    ASSERT_EQ(hook.Boxes().size(), 1u);
    EXPECT_EQ(hook.Boxes()[0].text, u"new");
}

TEST_F(MessageBoxTest, TheBoxIsAScreenWideDialogWithItsCaptionInTheTitle)
{
    MessageBoxHook hook;
    RECT rect{};
    WCHAR title[32] = {};
    COLORREF titlePixel = 0;
    handset::test::SetMessageBoxResponder([&](const auto &) {
        HWND box = GetForegroundWindow();
        GetWindowRect(box, &rect);
        GetWindowTextW(box, title, 32);
        handset::test::ScreenPicture s = handset::test::ReadScreen();
        titlePixel = s.pixels.empty() ? 0 : s.pixels[5 * s.width + 150];
        return IDOK;
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"Saved.", u"Camera", MB_OK), IDOK);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 20);  // below the title bar, over the work and soft-key areas
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(std::u16string(title), u"Camera");
    EXPECT_NE(titlePixel, 0xFFFF);  // the title bar, not bare desktop
}

} // namespace
