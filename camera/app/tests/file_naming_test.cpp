// Numbered names, save folders and date folders in a device.
#include <cstdio>

#include "camera/app/camdeck_ids.h"
#include "camera/app/file_names.h"
#include "camera/app/tests/app_test_support.h"
#include "handset/test/clock.h"
#include "handset/test/msgbox.h"

namespace camdeck_test {
namespace {

const std::u16string kShots = u"\\My Documents\\shots";

// Builds the expected name apart from the code under test: prefix IMAGE and number 5 give
// IMAGE_00005.jpg. An empty prefix drops the underscore too.
std::u16string Numbered(const std::u16string &prefix, DWORD n, const char16_t *ext = u".jpg")
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05u", n);
    std::u16string name = prefix.empty() ? u"" : prefix + u"_";
    // The digits are plain ASCII, so widening them one by one gives the right UTF-16 text.
    for (const char *c = digits; *c; ++c) name += static_cast<char16_t>(*c);
    return name + ext;
}

class FileNamingTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_TRUE(MakeFolder(kShots));
    }
    // A failed ASSERT in here leaves only this helper; the calling test is marked as failed but
    // runs on.
    void Take(const std::u16string &name) { ASSERT_TRUE(MakeFile(kShots + u"\\" + name)); }
};

struct UniqueRow {
    const char *name;
    // Files made in the folder before the search begins.
    std::vector<std::u16string> taken;
    DWORD counter;
    // Null and empty count the same: the name is the bare number and extension.
    const char16_t *prefix;
    // A plain int, so that rows can pass values outside the known extensions, such as 6 and -1.
    int extension;
    std::u16string expected;   // empty: no free name
    // The number that was used, not the one after it: finding IMAGE_00002.jpg leaves 2. For an
    // unknown extension the counter stays where it was.
    DWORD counterAfter;
};

class UniqueNameTable : public FileNamingTest, public testing::WithParamInterface<UniqueRow> {};

TEST_P(UniqueNameTable, TakesTheFirstFreeNumber)
{
    const UniqueRow &row = GetParam();
    for (const std::u16string &name : row.taken) Take(name);
    // Starts with text in it, so that the rows without a result prove that the search empties the
    // name.
    CWideString name(u"stale");
    DWORD counter = row.counter;
    BOOL found = MakeUniqueFileName(name, kShots.c_str(), row.prefix, row.extension, &counter, FILE_NUMBER_DIGITS);
    EXPECT_EQ(std::u16string(name), row.expected);
    EXPECT_EQ(found, row.expected.empty() ? FALSE : TRUE);
    EXPECT_EQ(counter, row.counterAfter);
}

// The search goes upwards from the counter and wraps from 99999 to 1, not to 0. From 99995, with
// that number to 99999 and then 1 and 2 taken, it ends at 3. A number is taken only for its own
// extension: VIDEO_00001.mp4 leaves VIDEO_00001.3gp free.
INSTANTIATE_TEST_SUITE_P(
    Rows, UniqueNameTable,
    testing::Values(
        UniqueRow{"FirstFree", {}, 1, u"IMAGE", EXT_JPG, u"IMAGE_00001.jpg", 1},
        UniqueRow{"FirstTaken", {u"IMAGE_00001.jpg"}, 1, u"IMAGE", EXT_JPG, u"IMAGE_00002.jpg", 2},
        // The device ignores case, so another spelling is taken too; so is a folder.
        UniqueRow{"TakenInAnyCase", {u"image_00001.JPG"}, 1, u"IMAGE", EXT_JPG, u"IMAGE_00002.jpg", 2},
        UniqueRow{"Counter100", {u"IMAGE_00099.jpg"}, 100, u"IMAGE", EXT_JPG, u"IMAGE_00100.jpg", 100},
        UniqueRow{"Counter99999", {}, 99999, u"IMAGE", EXT_JPG, u"IMAGE_99999.jpg", 99999},
        UniqueRow{"Counter99999TakenWraps", {u"IMAGE_99999.jpg"}, 99999, u"IMAGE", EXT_JPG, u"IMAGE_00001.jpg", 1},
        UniqueRow{"AllTakenButThree",
                  {u"IMAGE_99995.jpg", u"IMAGE_99996.jpg", u"IMAGE_99997.jpg", u"IMAGE_99998.jpg", u"IMAGE_99999.jpg",
                   u"IMAGE_00001.jpg", u"IMAGE_00002.jpg"},
                  99995, u"IMAGE", EXT_JPG, u"IMAGE_00003.jpg", 3},
        UniqueRow{"OtherExtensionIsFree", {u"VIDEO_00001.mp4"}, 1, u"VIDEO", EXT_3GP, u"VIDEO_00001.3gp", 1},
        UniqueRow{"EmptyPrefix", {u"00001.jpg"}, 1, u"", EXT_JPG, u"00002.jpg", 2},
        UniqueRow{"NullPrefix", {}, 7, nullptr, EXT_AVI, u"00007.avi", 7},
        UniqueRow{"Bitmap", {}, 1, u"IMAGE", EXT_BMP, u"IMAGE_00001.bmp", 1},
        UniqueRow{"Gif", {}, 1, u"IMAGE", EXT_GIF, u"IMAGE_00001.gif", 1},
        UniqueRow{"Mp4", {}, 1, u"VIDEO", EXT_MP4, u"VIDEO_00001.mp4", 1},
        UniqueRow{"UnknownExtension", {}, 4, u"IMAGE", 6, u"", 4},
        UniqueRow{"NegativeExtension", {}, 4, u"IMAGE", -1, u"", 4}),
    [](const testing::TestParamInfo<UniqueRow> &info) { return std::string(info.param.name); });

TEST_F(FileNamingTest, WithEveryNumberTakenThereIsNoName)
{
    // Two digits: the same search over 99 names instead of 99999.
    for (int n = 1; n < 100; ++n) {
        char name[32];
        // The width must match the 2 passed as the digit count below, or these files would not
        // block the names being tried.
        std::snprintf(name, sizeof name, "IMAGE_%02d.jpg", n);
        Take(std::u16string(name, name + std::char_traits<char>::length(name)));
    }
    CWideString name;
    DWORD counter = 40;
    // Each of the 99 numbers is taken, so the search has to stop after one round instead of
    // circling for ever.
    EXPECT_FALSE(MakeUniqueFileName(name, kShots.c_str(), u"IMAGE", EXT_JPG, &counter, 2));
    EXPECT_TRUE(name.IsEmpty());
    // Frees a number below the starting counter of 40. As 17 is now the only free one, the result
    // does not depend on where the failed search left the counter.
    ASSERT_TRUE(DeleteFileW(u"\\My Documents\\shots\\IMAGE_17.jpg"));
    EXPECT_TRUE(MakeUniqueFileName(name, kShots.c_str(), u"IMAGE", EXT_JPG, &counter, 2));
    EXPECT_EQ(std::u16string(name), u"IMAGE_17.jpg");
}

TEST_F(FileNamingTest, ANameThatWouldMakeThePathTooLongIsNotProbed)
{
    // 244 + "\" + 15 = 260 characters: one too many; 243 fits exactly.
    for (size_t length : {243u, 244u}) {
        // The fixed part, with both its backslashes, is 14 characters long, so the filler brings
        // the folder to exactly the wanted length.
        std::u16string folder = u"\\My Documents\\" + std::u16string(length - 14, u'a');
        ASSERT_EQ(folder.size(), length);
        ASSERT_TRUE(MakeFolder(folder));
        CWideString name;
        DWORD counter = 1;
        BOOL found = MakeUniqueFileName(name, folder.c_str(), u"IMAGE", EXT_JPG, &counter, FILE_NUMBER_DIGITS);
        // With 243 the path has 243 + 1 + 15 = 259 characters, which together with the closing
        // null fill the 260 of MAX_PATH.
        EXPECT_EQ(found, length == 243u ? TRUE : FALSE) << length;
    }
}

// ---- Save folders -------------------------------------------------------------

class SaveFolderTest : public DeviceTest {
protected:
    // Only puts the folder name into the first profile; the save folder is not worked out until
    // the test calls UpdateSaveFolder.
    std::unique_ptr<CCameraApp> App(const char16_t *profileFolder = u"")
    {
        auto app = LoadedApp();
        // Cuts a name that is too long and still ends it with a null, so the profile's buffer
        // cannot overflow.
        lstrcpynW(app->profiles[0].saveFolder, profileFolder, PROFILE_FOLDER_CHARS);
        return app;
    }
};

struct FolderRow {
    const char *name;
    DWORD storage;
    bool card;
    // True stands for the user asking for a change, which switches to the other storage: the rows
    // that begin at main expect the card and the reverse.
    bool userAsked;
    const char16_t *profileFolder;
    const char16_t *blocker;   // a file made first where a folder would go
    std::u16string expected;
    // Differs from storage when the user switched, and also when the chosen card is absent and the
    // selection falls back to main.
    DWORD storageAfter;
    bool noCardMessage;
};

class SaveFolderTable : public SaveFolderTest, public testing::WithParamInterface<FolderRow> {};

TEST_P(SaveFolderTable, ComesFromStorageAndProfile)
{
    const FolderRow &row = GetParam();
    // Has to exist before UpdateSaveFolder runs, so that a message box shown there is caught and
    // can be counted.
    handset::test::MessageBoxHook boxes;
    if (!row.card) {
        ASSERT_TRUE(handset::test::SetCard(false));
    }
    if (row.blocker) {
        // Comes after the card is set up, since one of the blockers lies on the card.
        ASSERT_TRUE(MakeFile(row.blocker));
    }
    auto app = App(row.profileFolder);
    app->SetSelection(SEL_STORAGE, row.storage);
    app->UpdateSaveFolder(row.userAsked ? TRUE : FALSE);
    EXPECT_EQ(std::u16string(app->saveFolder), row.expected);
    // The folder must be there when the call returns, not just be named, because files are saved
    // straight into it.
    EXPECT_TRUE(IsFolder(row.expected));
    EXPECT_EQ(app->GetSelection(SEL_STORAGE), row.storageAfter);
    auto shown = boxes.Boxes();
    if (row.noCardMessage) {
        // Stops the test when the count is wrong, as the lines below read the first box.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find(u"No storage card"), std::u16string::npos);
        EXPECT_EQ(shown[0].caption, u"Camdeck");
    } else {
        EXPECT_TRUE(shown.empty());
    }
}

// Each obstacle costs one step, not the whole path. A blocked My Documents on the card leaves the
// card's root, with the card still selected. A blocked profile folder, or a name with a backslash,
// a colon or a leading dot, leaves the folder above it. An absent card brings a message only when
// the user asked for it.
INSTANTIATE_TEST_SUITE_P(
    Rows, SaveFolderTable,
    testing::Values(
        FolderRow{"Memory", STORAGE_MAIN, true, false, u"", nullptr, u"\\My Documents", STORAGE_MAIN, false},
        FolderRow{"Card", STORAGE_CARD, true, false, u"", nullptr, u"\\Storage Card\\My Documents", STORAGE_CARD,
                  false},
        FolderRow{"CardAbsent", STORAGE_CARD, false, false, u"", nullptr, u"\\My Documents", STORAGE_MAIN, false},
        FolderRow{"AskedForTheCard", STORAGE_MAIN, true, true, u"", nullptr, u"\\Storage Card\\My Documents",
                  STORAGE_CARD, false},
        FolderRow{"AskedForMemory", STORAGE_CARD, true, true, u"", nullptr, u"\\My Documents", STORAGE_MAIN, false},
        FolderRow{"AskedForAnAbsentCard", STORAGE_MAIN, false, true, u"", nullptr, u"\\My Documents", STORAGE_MAIN,
                  true},
        FolderRow{"CardFolderBlocked", STORAGE_CARD, true, false, u"", u"\\Storage Card\\My Documents",
                  u"\\Storage Card", STORAGE_CARD, false},
        FolderRow{"ProfileFolder", STORAGE_MAIN, true, false, u"Trips", nullptr, u"\\My Documents\\Trips",
                  STORAGE_MAIN, false},
        FolderRow{"ProfileFolderOnCard", STORAGE_CARD, true, false, u"Trips", nullptr,
                  u"\\Storage Card\\My Documents\\Trips", STORAGE_CARD, false},
        FolderRow{"ProfileFolderWithBackslash", STORAGE_MAIN, true, false, u"a\\b", nullptr, u"\\My Documents",
                  STORAGE_MAIN, false},
        FolderRow{"ProfileFolderWithColon", STORAGE_MAIN, true, false, u"bad:name", nullptr, u"\\My Documents",
                  STORAGE_MAIN, false},
        FolderRow{"ProfileFolderWithDot", STORAGE_MAIN, true, false, u".hidden", nullptr, u"\\My Documents",
                  STORAGE_MAIN, false},
        FolderRow{"ProfileFolderBlocked", STORAGE_MAIN, true, false, u"Trips", u"\\My Documents\\Trips",
                  u"\\My Documents", STORAGE_MAIN, false}),
    [](const testing::TestParamInfo<FolderRow> &info) { return std::string(info.param.name); });

// The client's folder survives an ordinary update. When the user asks, the selection goes from
// main to the card and the folder is worked out afresh, request or not.
TEST_F(SaveFolderTest, ARunningRequestKeepsItsFolderUnlessTheUserAsks)
{
    auto app = App();
    app->saveFolder = u"\\My Documents\\client";
    app->runState.Set(RUN_SERVICE);
    app->UpdateSaveFolder(FALSE);
    EXPECT_EQ(std::u16string(app->saveFolder), u"\\My Documents\\client");
    app->UpdateSaveFolder(TRUE);
    EXPECT_EQ(std::u16string(app->saveFolder), u"\\Storage Card\\My Documents");
}

// The hour is set to the middle of the morning, and the fields not named stay 0, the day of the
// week among them.
SYSTEMTIME Day(WORD year, WORD month, WORD day)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = 10;
    return t;
}

class DateFolderTest : public SaveFolderTest {
protected:
    void SetUp() override
    {
        SaveFolderTest::SetUp();
        // Folder names hold the date, so the clock has to stand on a known day for the expected
        // paths to match.
        handset::test::UseVirtualClock(1000, Day(2004, 7, 15));
        // Keeps the time zone of the machine running the tests from moving that date.
        handset::test::SetTimeZoneBias(0);
    }
    void TearDown() override
    {
        // Both settings outlast a single test, so they are put back before the base class
        // finishes; a later test would otherwise run on the virtual clock.
        handset::test::ResetTimeZoneBias();
        handset::test::UseRealClock();
        SaveFolderTest::TearDown();
    }
};

TEST_F(DateFolderTest, OneFolderPerDayBeginsAtOneOnEachNewDay)
{
    auto app = App(u"Trips");
    // Without this flag the photos would go straight into the Trips folder.
    app->captureFlags3.Set(CF3_DATE_FOLDERS);
    app->captureCaps = CAPS_PHOTO;
    app->UpdateSaveFolder(FALSE);
    // The name is the date as two digits each for year, month and day, then a five-digit counter:
    // 040715 and 00001.
    EXPECT_EQ(std::u16string(app->saveFolder), u"\\My Documents\\Trips\\04071500001");
    EXPECT_TRUE(IsFolder(u"\\My Documents\\Trips\\04071500001"));
    // The date is kept as one decimal number: 2004 * 10000 + 7 * 100 + 15 = 20040715. Comparing it
    // with today's number tells whether a new day has begun.
    EXPECT_EQ(app->prefs.folderDate, 20040715u);

    // The same day: the counters stand; clips count with their own.
    app->prefs.photoFolderCounter = 3;
    app->prefs.clipFolderCounter = 12;
    app->UpdateSaveFolder(FALSE);
    EXPECT_EQ(std::u16string(app->saveFolder), u"\\My Documents\\Trips\\04071500003");
    // The capture kind picks the counter: photos use photoFolderCounter, here 3, and video uses
    // clipFolderCounter, here 12.
    app->captureCaps = CAPS_VIDEO;
    app->UpdateSaveFolder(FALSE);
    EXPECT_EQ(std::u16string(app->saveFolder), u"\\My Documents\\Trips\\04071500012");

    // The next day both counters begin again.
    ASSERT_TRUE(handset::test::SetVirtualLocalTime(Day(2004, 7, 16)));
    // Runs while video is selected, yet the photo counter goes back to 1 as well, since the new
    // date resets the two together.
    app->UpdateSaveFolder(FALSE);
    EXPECT_EQ(std::u16string(app->saveFolder), u"\\My Documents\\Trips\\04071600001");
    EXPECT_EQ(app->prefs.folderDate, 20040716u);
    EXPECT_EQ(app->prefs.photoFolderCounter, 1u);
    EXPECT_EQ(app->prefs.clipFolderCounter, 1u);

    // An existing folder of the number is used as it is.
    ASSERT_TRUE(MakeFile(u"\\My Documents\\Trips\\04071600001\\keep.jpg"));
    CWideString path;
    // The path is built from the folder and number passed in, so the profile's Trips does not
    // appear in it.
    app->MakeDateFolderName(path, u"\\Storage Card", 1);
    EXPECT_EQ(std::u16string(path), u"\\Storage Card\\04071600001");
    EXPECT_TRUE(Exists(u"\\My Documents\\Trips\\04071600001\\keep.jpg"));
}

// ---- The next name of a frame photo --------------------------------------------

TEST_F(DateFolderTest, TheNextNameAdvancesTheCounterAndEveryHundredthBeginsAFolder)
{
    struct Row {
        DWORD counter;
        DWORD counterAfter;
        DWORD folderCounterAfter;
    };
    // The number just used decides, not the next one: 100 begins folder 2, while 299 moves on to
    // 300 and stays in folder 1. Going round from 99999 to 1 also begins a folder.
    const Row rows[] = {{5, 6, 1}, {100, 101, 2}, {99999, 1, 2}, {299, 300, 1}};
    for (const Row &row : rows) {
        // Each row needs an empty device, or the files, folders and counters of the row before
        // could change its numbers.
        FreshDevice();
        auto app = App();
        app->captureFlags3.Set(CF3_DATE_FOLDERS);
        app->captureCaps = CAPS_FRAME_PHOTO;
        app->prefs.photoCounter = row.counter;
        app->UpdateSaveFolder(FALSE);
        // Copied now, because the call below may move saveFolder on to the next folder.
        std::u16string firstFolder(app->saveFolder);

        CWideString path;
        // Returns 0 for success and otherwise the id of the message to show.
        EXPECT_EQ(app->MakeNextFileName(path, app->imagePrefix, EXT_JPG, &app->prefs.photoCounter), 0u);
        SCOPED_TRACE(row.counter);
        // The path lies in the folder searched, even when a new one began.
        EXPECT_EQ(std::u16string(path), firstFolder + u"\\" + Numbered(u"IMAGE", row.counter));
        // Unlike MakeUniqueFileName, which leaves the counter at the number it found, this call
        // moves it past that number, ready for the next photo.
        EXPECT_EQ(app->prefs.photoCounter, row.counterAfter);
        EXPECT_EQ(app->prefs.photoFolderCounter, row.folderCounterAfter);
        char folder[16];
        std::snprintf(folder, sizeof folder, "04071500%03u", row.folderCounterAfter);
        // The text is eight fixed characters and a three-digit counter, hence the 11; this fits
        // folder counters up to 999.
        EXPECT_EQ(std::u16string(app->saveFolder), u"\\My Documents\\" + std::u16string(folder, folder + 11));
    }
}

TEST_F(DateFolderTest, TheFirstFramePhotoOfANewDayFindsItsFolderFirst)
{
    auto app = App();
    app->captureFlags3.Set(CF3_DATE_FOLDERS);
    app->captureCaps = CAPS_FRAME_PHOTO;
    app->UpdateSaveFolder(FALSE);
    // The date changes without another UpdateSaveFolder, so MakeNextFileName itself has to notice
    // the new day and make the folder before it looks for a name.
    ASSERT_TRUE(handset::test::SetVirtualLocalTime(Day(2004, 8, 1)));
    CWideString path;
    EXPECT_EQ(app->MakeNextFileName(path, u"IMAGE", EXT_JPG, &app->prefs.photoCounter), 0u);
    EXPECT_EQ(std::u16string(path), u"\\My Documents\\04080100001\\IMAGE_00001.jpg");
}

// A folder of the request's own is numbered by a count that starts at 1 and is not kept. 00001 is
// taken there, so 00002 is next, and the user's counter stays at 57.
TEST_F(DateFolderTest, ARequestWithAFolderOfItsOwnNumbersFromOneThere)
{
    auto app = App();
    app->UpdateSaveFolder(FALSE);
    ASSERT_TRUE(MakeFolder(u"\\My Documents\\client"));
    ASSERT_TRUE(MakeFile(u"\\My Documents\\client\\IMAGE_00001.jpg"));
    app->prefs.photoCounter = 57;
    app->runState.Set(RUN_SERVICE);
    // Spelled differently from the folder made above: the device finds it all the same, and the
    // path keeps the spelling the request gave.
    app->serviceFolder = u"\\My Documents\\CLIENT";
    CWideString path;
    EXPECT_EQ(app->MakeNextFileName(path, u"IMAGE", EXT_JPG, &app->prefs.photoCounter), 0u);
    EXPECT_EQ(std::u16string(path), u"\\My Documents\\CLIENT\\IMAGE_00002.jpg");
    EXPECT_EQ(app->prefs.photoCounter, 57u);

    // The same folder as the save folder (in any case) is no folder of its own.
    app->serviceFolder = u"\\MY DOCUMENTS";
    // Now the user's counter is in play again: 57 is used and 58 is left. The path also takes its
    // spelling from the save folder and not from the request.
    EXPECT_EQ(app->MakeNextFileName(path, u"IMAGE", EXT_JPG, &app->prefs.photoCounter), 0u);
    EXPECT_EQ(std::u16string(path), u"\\My Documents\\IMAGE_00057.jpg");
    EXPECT_EQ(app->prefs.photoCounter, 58u);
}

TEST_F(DateFolderTest, AFolderThatCannotBeMadeAndANameThatCannotBeFoundAreReported)
{
    auto app = App();
    app->prefs.folderDate = 20040715;   // no new day: the folder stays as set
    // Neither of the last two levels exists, so the save folder has no parent to be made in.
    app->saveFolder = u"\\My Documents\\missing\\deeper";
    CWideString path(u"stale");
    EXPECT_EQ(app->MakeNextFileName(path, u"IMAGE", EXT_JPG, &app->prefs.photoCounter),
              static_cast<UINT>(IDS_FOLDER_NOT_MADE));

    // The folder has 14 + 236 = 250 characters and can be made, but a backslash and the 15 of a
    // name bring the path to 266. The folder is fine and the name is not, which gives the other
    // message id.
    std::u16string deep = u"\\My Documents\\" + std::u16string(236, u'd');
    ASSERT_TRUE(MakeFolder(deep));
    app->saveFolder = deep.c_str();
    EXPECT_EQ(app->MakeNextFileName(path, u"IMAGE", EXT_JPG, &app->prefs.photoCounter),
              static_cast<UINT>(IDS_NO_FREE_NAME));
}

} // namespace
} // namespace camdeck_test
