// The interim message box: recorded and answered by the test hook, else
// printed and answered with its default button.
#include <gtest/gtest.h>

#include "handset/handset.h"
#include "handset/test/msgbox.h"

namespace {

using handset::test::MessageBoxHook;

TEST(MessageBoxTest, AnswersWithTheDefaultButtonOfItsType)
{
    struct Row {
        UINT type;
        int answer;
    };
    const Row rows[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONEXCLAMATION, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK}, // beyond the box's buttons: the first
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2 | MB_SETFOREGROUND | MB_TOPMOST, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},
        {MB_RETRYCANCEL | MB_ICONHAND | MB_APPLMODAL, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
    };
    MessageBoxHook hook;
    for (const auto &row : rows)
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", row.type), row.answer) << std::hex << row.type;
}

TEST(MessageBoxTest, RecordsEveryBoxAndTakesScriptedAnswers)
{
    MessageBoxHook hook;
    hook.Answer({IDCANCEL, IDNO});
    HWND owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1230));
    EXPECT_EQ(MessageBoxW(owner, u"Delete the file?", u"Viewer", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"Caf\u00e9", nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, u"", MB_OK | MB_ICONEXCLAMATION), IDOK); // script used up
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

TEST(MessageBoxTest, AFreshHookForgetsTheLastOnesBoxesAndScript)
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

TEST(MessageBoxTest, WithoutAHookPrintsTheBox)
{
    ::testing::internal::CaptureStderr();
    int answer = MessageBoxW(nullptr, u"Low battery \u2013 charge now", u"Camera", MB_OKCANCEL | MB_DEFBUTTON2);
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(printed, "message box [Camera] Low battery \xE2\x80\x93 charge now (type 0x101) -> 2\n");
}

TEST(MessageBoxTest, TypesOutsideTheHonouredSetFailLoudly)
{
    const UINT refused[] = {6, MB_OK | 0x50, MB_OK | 0x300, MB_OK | 0x3000, MB_OK | 0x80000};
    MessageBoxHook hook;
    handset::test::SetUnsupportedAborts(false);
    for (UINT type : refused) {
        SetLastError(0);
        EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", type), 0) << std::hex << type;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << std::hex << type;
    }
    handset::test::SetUnsupportedAborts(true);
    EXPECT_TRUE(hook.Boxes().empty());
}

TEST(MessageBoxTest, NoWindowsExistYet)
{
    EXPECT_FALSE(IsWindow(nullptr));
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1230))));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

} // namespace
