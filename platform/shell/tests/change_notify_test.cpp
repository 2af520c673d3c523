// Change notifications within one program: which registrations an event
// reaches, what the file calls and the storage card report, what the record
// holds, and who frees it.
#include <cstring>
#include <thread>

#include "notify_test_support.h"

namespace {

using notifytest::NotifyTest;
using notifytest::Seen;

// CREATE_ALWAYS makes the file or replaces the one there, so the same helper serves the cases for
// new and for existing files.
bool PutFile(const WCHAR *path, const char *text)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
    // CloseHandle stands first so that the handle is closed even when the write failed.
    return CloseHandle(file) && ok;
}

// ---- Which registrations an event reaches ----

struct MatchCase {
    // Becomes the suffix of the test's name. The mask, folder and recursive flag describe the
    // registration; the event and its items describe the change sent against it.
    const char *name;
    DWORD mask;
    // Null registers for every folder, whatever the recursive flag says: everyFolder passes FALSE
    // and still expects a file two levels down.
    const WCHAR *folder;
    BOOL recursive;
    LONG event;
    const WCHAR *item1;
    // Null for events about one item; the receiving side is then expected to show an empty string.
    const WCHAR *item2;
    bool delivered;
};

class NotifyMatching : public NotifyTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(NotifyMatching, ReachesRegistrationsWhoseMaskAndFolderFit)
{
    const MatchCase &c = GetParam();
    ASSERT_TRUE(Register(window_, c.mask, c.folder, c.recursive));
    handset::test::InjectFileChange(c.event, c.item1, c.item2);
    std::vector<Seen> expected;
    // For a case that is not delivered the list stays empty, so a stray event fails the test as
    // well.
    if (c.delivered) expected.push_back({c.event, c.item1, c.item2 ? c.item2 : u""});
    EXPECT_EQ(Events(), expected);
}

constexpr DWORD kAll = 0x239FF;   // the folder picker's mask
// Lacks the bits 0x1E0 that kAll has. The cardNotInFileMask case needs SHCNE_MEDIAINSERTED to fall
// outside this mask.
constexpr DWORD kFiles = 0x2381F; // the camera's mask

// The folder rules, case by case. Without the recursive flag only items directly in the folder
// count, and the folder itself does not. Names are compared by whole parts, so \My Documents2 is
// not below \My Documents, while letter case and a trailing separator make no difference. The root
// follows the same rule: \Storage Card lies directly in it, \Storage Card\a.jpg only below it. A
// rename counts when either its old or its new path fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotifyMatching,
    ::testing::Values(
        MatchCase{"everyFolder", kFiles, nullptr, FALSE, SHCNE_CREATE, u"\\My Documents\\Frames\\a.gif", nullptr, true},
        MatchCase{"maskLeavesOut", SHCNE_CREATE, nullptr, FALSE, SHCNE_DELETE, u"\\a.jpg", nullptr, false},
        MatchCase{"cardNotInFileMask", kFiles, nullptr, TRUE, SHCNE_MEDIAINSERTED, u"\\Storage Card", nullptr, false},
        MatchCase{"cardInPickerMask", kAll, nullptr, TRUE, SHCNE_DRIVEADD, u"\\Storage Card", nullptr, true},
        MatchCase{"inFolder", kAll, u"\\My Documents", FALSE, SHCNE_CREATE, u"\\My Documents\\a.jpg", nullptr, true},
        MatchCase{"belowFolder", kAll, u"\\My Documents", FALSE, SHCNE_CREATE, u"\\My Documents\\Sub\\a.jpg", nullptr,
                  false},
        MatchCase{"belowRecursive", kAll, u"\\My Documents", TRUE, SHCNE_CREATE, u"\\My Documents\\Sub\\a.jpg",
                  nullptr, true},
        MatchCase{"otherFolder", kAll, u"\\My Documents", TRUE, SHCNE_CREATE, u"\\Temp\\a.jpg", nullptr, false},
        MatchCase{"sameStart", kAll, u"\\My Documents", TRUE, SHCNE_CREATE, u"\\My Documents2\\a.jpg", nullptr,
                  false},
        MatchCase{"folderItself", kAll, u"\\My Documents", FALSE, SHCNE_RMDIR, u"\\My Documents", nullptr, false},
        MatchCase{"anyCase", kAll, u"\\MY DOCUMENTS", FALSE, SHCNE_DELETE, u"\\My Documents\\a.jpg", nullptr, true},
        MatchCase{"trailingSeparator", kAll, u"\\My Documents\\", FALSE, SHCNE_DELETE, u"\\My Documents\\a.jpg",
                  nullptr, true},
        MatchCase{"rootFolder", kAll, u"\\", FALSE, SHCNE_MEDIAREMOVED, u"\\Storage Card", nullptr, true},
        MatchCase{"rootNotBelow", kAll, u"\\", FALSE, SHCNE_CREATE, u"\\Storage Card\\a.jpg", nullptr, false},
        MatchCase{"rootRecursive", kAll, u"\\", TRUE, SHCNE_CREATE, u"\\Storage Card\\a.jpg", nullptr, true},
        MatchCase{"renamedInto", kAll, u"\\My Documents", FALSE, SHCNE_RENAMEITEM, u"\\Temp\\a.jpg",
                  u"\\My Documents\\a.jpg", true},
        MatchCase{"renamedOutOf", kAll, u"\\My Documents", FALSE, SHCNE_RENAMEFOLDER, u"\\My Documents\\Old",
                  u"\\Temp\\Old", true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- What the file calls report ----

struct FileCallCase {
    // Also names the test. prepare sets up what must exist beforehand and is null where nothing is
    // needed; act makes the calls under test.
    const char *name;
    void (*prepare)();
    // True when the call did what the case wants, which for missingFileNotDeleted is that it
    // failed.
    bool (*act)();
    // Compared in full and in order, so an extra, missing or swapped event fails the case.
    std::vector<Seen> expected;
};

class NotifyFileCalls : public NotifyTest, public ::testing::WithParamInterface<FileCallCase> {};

TEST_P(NotifyFileCalls, ReportTheirChangesWithTheExactEvents)
{
    const FileCallCase &c = GetParam();
    // Runs before the registration, so the events of the preparation itself are not reported to
    // the window.
    if (c.prepare) c.prepare();
    ASSERT_TRUE(Register(window_, kAll, nullptr, TRUE));
    ASSERT_TRUE(c.act());
    EXPECT_EQ(Events(), c.expected);
}

const WCHAR *const kFile = u"\\My Documents\\a.txt";
const WCHAR *const kFolder = u"\\My Documents\\Sub";

// ASSERT_TRUE needs a function returning void. When it fails it leaves only this helper: the test
// is marked failed but still goes on to act.
void MakeFile() { ASSERT_TRUE(PutFile(kFile, "old")); }
void MakeTwoFiles() { ASSERT_TRUE(PutFile(kFile, "old") && PutFile(u"\\My Documents\\c.txt", "x")); }
void MakeFolder() { ASSERT_TRUE(CreateDirectoryW(kFolder, nullptr)); }

// What each call must report. Making a file gives SHCNE_CREATE, and writing to it adds one
// SHCNE_UPDATEITEM. Replacing, appending to or copying over a file that exists gives the update
// alone, and a mere read or a failed delete gives nothing. Renames carry both paths, with separate
// events for files and folders. The last case deletes through a path in capitals and expects the
// spelling under which the file was stored.
INSTANTIATE_TEST_SUITE_P(
    Calls, NotifyFileCalls,
    ::testing::Values(
        FileCallCase{"newFileClosedUnwritten", nullptr,
                     [] {
                         // Opened for writing but closed without a write, so no update may follow
                         // the creation.
                         HANDLE f = CreateFileW(kFile, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
                         return f != INVALID_HANDLE_VALUE && CloseHandle(f);
                     },
                     {{SHCNE_CREATE, kFile, u""}}},
        FileCallCase{"newFileWritten", nullptr, [] { return PutFile(kFile, "new"); },
                     {{SHCNE_CREATE, kFile, u""}, {SHCNE_UPDATEITEM, kFile, u""}}},
        FileCallCase{"existingFileReplaced", MakeFile, [] { return PutFile(kFile, "new"); },
                     {{SHCNE_UPDATEITEM, kFile, u""}}},
        FileCallCase{"existingFileAppended", MakeFile,
                     [] {
                         HANDLE f = CreateFileW(kFile, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                         DWORD n = 0;
                         SetFilePointer(f, 0, nullptr, FILE_END);
                         return f != INVALID_HANDLE_VALUE && WriteFile(f, "+", 1, &n, nullptr) && CloseHandle(f);
                     },
                     {{SHCNE_UPDATEITEM, kFile, u""}}},
        FileCallCase{"fileOnlyRead", MakeFile,
                     [] {
                         // The buffer holds more than the three bytes MakeFile wrote, so one call
                         // reads the whole file.
                         HANDLE f = CreateFileW(kFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                                nullptr);
                         char b[4];
                         DWORD n = 0;
                         return f != INVALID_HANDLE_VALUE && ReadFile(f, b, sizeof b, &n, nullptr) && CloseHandle(f);
                     },
                     {}},
        FileCallCase{"fileDeleted", MakeFile, [] { return DeleteFileW(kFile) != FALSE; },
                     {{SHCNE_DELETE, kFile, u""}}},
        FileCallCase{"missingFileNotDeleted", nullptr, [] { return !DeleteFileW(kFile); }, {}},
        FileCallCase{"fileRenamed", MakeFile, [] { return MoveFileW(kFile, u"\\My Documents\\b.txt") != FALSE; },
                     {{SHCNE_RENAMEITEM, kFile, u"\\My Documents\\b.txt"}}},
        FileCallCase{"fileCopied", MakeFile, [] { return CopyFileW(kFile, u"\\My Documents\\c.txt", TRUE) != FALSE; },
                     {{SHCNE_CREATE, u"\\My Documents\\c.txt", u""}}},
        FileCallCase{"fileCopiedOver", MakeTwoFiles,
                     [] { return CopyFileW(kFile, u"\\My Documents\\c.txt", FALSE) != FALSE; },
                     {{SHCNE_UPDATEITEM, u"\\My Documents\\c.txt", u""}}},
        FileCallCase{"attributesSet", MakeFile,
                     [] { return SetFileAttributesW(kFile, FILE_ATTRIBUTE_READONLY) != FALSE; },
                     {{SHCNE_ATTRIBUTES, kFile, u""}}},
        FileCallCase{"folderMade", nullptr, [] { return CreateDirectoryW(kFolder, nullptr) != FALSE; },
                     {{SHCNE_MKDIR, kFolder, u""}}},
        FileCallCase{"folderRemoved", MakeFolder, [] { return RemoveDirectoryW(kFolder) != FALSE; },
                     {{SHCNE_RMDIR, kFolder, u""}}},
        FileCallCase{"folderRenamed", MakeFolder,
                     [] { return MoveFileW(kFolder, u"\\My Documents\\Other") != FALSE; },
                     {{SHCNE_RENAMEFOLDER, kFolder, u"\\My Documents\\Other"}}},
        FileCallCase{"namesAsStored", MakeFile, [] { return DeleteFileW(u"\\MY DOCUMENTS\\A.TXT") != FALSE; },
                     {{SHCNE_DELETE, kFile, u""}}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The storage card ----

TEST_F(NotifyTest, TheCardGoingOutAndInIsReportedForItsFolder)
{
    ASSERT_TRUE(Register(window_, kAll, nullptr, TRUE));
    ASSERT_TRUE(handset::test::SetCard(false));
    // Each call of Events returns only what arrived since the last one, so the second comparison
    // sees the return of the card alone. The order matters: the medium is reported before the
    // drive both times.
    EXPECT_EQ(Events(), (std::vector<Seen>{{SHCNE_MEDIAREMOVED, u"\\Storage Card", u""},
                                           {SHCNE_DRIVEREMOVED, u"\\Storage Card", u""}}));
    ASSERT_TRUE(handset::test::SetCard(true));
    EXPECT_EQ(Events(), (std::vector<Seen>{{SHCNE_MEDIAINSERTED, u"\\Storage Card", u""},
                                           {SHCNE_DRIVEADD, u"\\Storage Card", u""}}));
    // The record of the last event, SHCNE_DRIVEADD, shows the same attributes that
    // FindFirstFlashCard gives a card.
    EXPECT_EQ(Last().dwAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY);
}

// ---- The record ----

TEST_F(NotifyTest, TheRecordDescribesTheItemAfterTheChange)
{
    // Written before registering, so the window does not hear of it. Its five characters are the
    // size expected below.
    ASSERT_TRUE(PutFile(kFile, "12345"));
    ASSERT_TRUE(Register(window_, kAll));
    // Only the event and the path are passed in, so the size, attributes and time in the record
    // have to be looked up from the file.
    handset::test::InjectFileChange(SHCNE_UPDATEITEM, kFile);
    ASSERT_EQ(Events().size(), 1u);
    FILECHANGEINFO info = Last();
    EXPECT_EQ(info.cbSize, sizeof(FILECHANGEINFO));
    EXPECT_EQ(info.uFlags, SHCNF_PATH);
    EXPECT_EQ(info.dwItem2, 0u);
    EXPECT_EQ(info.nFileSize, 5u);
    WIN32_FIND_DATAW data;
    // The search reads the same file independently, which gives the attributes and time to compare
    // with.
    HANDLE search = FindFirstFileW(kFile, &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(info.dwAttributes, data.dwFileAttributes);
    EXPECT_EQ(info.ftModified.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(info.ftModified.dwHighDateTime, data.ftLastWriteTime.dwHighDateTime);

    // No such file exists, as after a real deletion. The event still arrives, with zeros for what
    // can no longer be looked up.
    handset::test::InjectFileChange(SHCNE_DELETE, u"\\My Documents\\gone.txt");
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Last().dwAttributes, 0u);
    EXPECT_EQ(Last().nFileSize, 0u);
}

// Delivering an event makes calls of its own, which must not disturb the last error that
// CreateFileW leaves for its caller.
TEST_F(NotifyTest, AFileCallThatNotifiesKeepsItsOwnLastError)
{
    ASSERT_TRUE(Register(window_, kAll));
    HANDLE file = CreateFileW(kFile, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // OPEN_ALWAYS on a missing file makes it and reports 0; on an existing one it would report
    // ERROR_ALREADY_EXISTS.
    EXPECT_EQ(GetLastError(), 0u);
    CloseHandle(file);
    file = CreateFileW(kFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Here the call succeeds and still sets an error code, the usual sign that CREATE_ALWAYS
    // replaced a file.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(file);
    // One event for the file being made and one for its being replaced, though neither handle
    // wrote anything.
    EXPECT_EQ(Events().size(), 2u);
}

// ---- Registrations and records over their lives ----

TEST_F(NotifyTest, ARegistrationLastsUntilDeregisteredOrReplaced)
{
    ASSERT_TRUE(Register(window_, SHCNE_CREATE));
    ASSERT_TRUE(Register(window_, SHCNE_DELETE)); // replaces the first
    // Fits only the first mask, so its absence below shows that the second registration did not
    // add to the first.
    handset::test::InjectFileChange(SHCNE_CREATE, kFile);
    handset::test::InjectFileChange(SHCNE_DELETE, kFile);
    EXPECT_EQ(Events(), (std::vector<Seen>{{SHCNE_DELETE, kFile, u""}}));
    ASSERT_EQ(handset::test::ChangeRegistrations().size(), 1u);

    EXPECT_TRUE(SHChangeNotifyDeregister(window_));
    // Nothing is left to remove the second time, which the call reports as FALSE.
    EXPECT_FALSE(SHChangeNotifyDeregister(window_));
    handset::test::InjectFileChange(SHCNE_DELETE, kFile);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(handset::test::ChangeRegistrations().empty());
}

TEST_F(NotifyTest, EachWindowGetsItsOwnRecord)
{
    HWND second = NewWindow();
    ASSERT_TRUE(Register(window_, kAll));
    ASSERT_TRUE(Register(second, kAll, u"\\My Documents"));
    handset::test::InjectFileChange(SHCNE_CREATE, kFile);
    handset::test::InjectFileChange(SHCNE_CREATE, u"\\a.txt");
    // Events gathers for both windows. The first change reaches both; \a.txt lies outside the
    // second window's folder and reaches only window_, which makes three.
    EXPECT_EQ(Events().size(), 3u);
    // The test's receiver frees each record it handles unless keepRecords is set, so none may
    // remain.
    EXPECT_EQ(handset::test::LiveChangeNotifications(), 0u);
}

TEST_F(NotifyTest, RecordsQueuedForAGoneWindowAreFreedAndItsRegistrationEnds)
{
    ASSERT_TRUE(Register(window_, kAll));
    handset::test::InjectFileChange(SHCNE_CREATE, kFile);
    handset::test::InjectFileChange(SHCNE_DELETE, kFile);
    // Events has not been called yet, so both records still wait in the window's queue.
    EXPECT_EQ(handset::test::LiveChangeNotifications(), 2u);
    ASSERT_TRUE(DestroyWindow(window_));
    EXPECT_EQ(handset::test::LiveChangeNotifications(), 0u);
    EXPECT_TRUE(handset::test::ChangeRegistrations().empty());
    // With the registration gone, a later change must not allocate a record that nobody would
    // receive.
    handset::test::InjectFileChange(SHCNE_CREATE, kFile);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(handset::test::LiveChangeNotifications(), 0u);
}

TEST_F(NotifyTest, DeregisteringFreesWhatIsStillQueued)
{
    ASSERT_TRUE(Register(window_, kAll));
    handset::test::InjectFileChange(SHCNE_CREATE, kFile);
    EXPECT_EQ(handset::test::LiveChangeNotifications(), 1u);
    // The window itself lives on here, so the queued record has to be freed by deregistering and
    // not by the window's end.
    EXPECT_TRUE(SHChangeNotifyDeregister(window_));
    EXPECT_EQ(handset::test::LiveChangeNotifications(), 0u);
    EXPECT_TRUE(Events().empty());
}

TEST_F(NotifyTest, ARecordIsFreedOnceAndForeignPointersAreRefused)
{
    // Makes the receiver keep the record instead of freeing it, so that this test can do so
    // itself.
    notifytest::TheReceived().keepRecords = true;
    ASSERT_TRUE(Register(window_, kAll));
    handset::test::InjectFileChange(SHCNE_CREATE, kFile);
    ASSERT_EQ(Events().size(), 1u);
    FILECHANGENOTIFY *record = notifytest::TheReceived().kept.at(0);
    notifytest::TheReceived().kept.clear();
    EXPECT_EQ(record->dwRefCount, 1u);
    SHChangeNotifyFree(record);
    EXPECT_EQ(handset::test::LiveChangeNotifications(), 0u);

    // Refusals would otherwise end the program; switched off, they return and the test can go on.
    // The setting is put back at the end for the tests that follow.
    handset::test::SetUnsupportedAborts(false);
    SHChangeNotifyFree(record); // a second free is reported, not done
    // Lies on the stack and was never handed out as a record, so it must be recognised as foreign
    // and left alone.
    FILECHANGENOTIFY foreign{};
    SHChangeNotifyFree(&foreign);
    SHChangeNotifyFree(nullptr);
    handset::test::SetUnsupportedAborts(true);
}

TEST_F(NotifyTest, RegisteringNeedsAWindowAndAHandsetFolder)
{
    // The entry itself is valid, so the first refusal below is due to the null window alone.
    SHCHANGENOTIFYENTRY entry{kAll, nullptr, FALSE};
    EXPECT_FALSE(SHChangeNotifyRegister(nullptr, &entry));
    EXPECT_FALSE(SHChangeNotifyRegister(window_, nullptr));
    handset::test::SetUnsupportedAborts(false);
    // The folder lacks the leading backslash, so it is not a full path on the handset.
    EXPECT_FALSE(Register(window_, kAll, u"My Documents"));
    handset::test::SetUnsupportedAborts(true);
    EXPECT_TRUE(handset::test::ChangeRegistrations().empty());
}

TEST_F(NotifyTest, ChangesOnAnotherThreadArriveInTheWindowsQueue)
{
    ASSERT_TRUE(Register(window_, kAll));
    // The window belongs to the test's thread, while the changes come from this one.
    std::thread writer([] {
        for (int i = 0; i < 20; ++i) handset::test::InjectFileChange(SHCNE_CREATE, kFile);
    });
    // Joined before the events are collected, so all twenty have been sent by then. They are
    // alike, and each must still arrive on its own and not be merged.
    writer.join();
    EXPECT_EQ(Events().size(), 20u);
    EXPECT_EQ(handset::test::LiveChangeNotifications(), 0u);
}

} // namespace
