// The ROM folder's module entries and the storage card going out and in.
#include <climits>

#include <unistd.h>

#include "platform/device/tests/device_test_support.h"

namespace {

using namespace handset::testing;
namespace device = handset::device;

// readlink writes no NUL and returns the byte count, so the string is built from that count. A
// failure returns -1 and gives an empty string.
std::string ProgramFile()
{
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// The running program's handset name: what GetModuleFileNameW gives after the folder.
std::u16string ProgramName()
{
    WCHAR path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string full(path, length);
    // Were there no backslash, rfind would give npos, and npos + 1 wraps to 0, which keeps the
    // whole text.
    return full.substr(full.rfind(u'\\') + 1);
}

class Rom : public ::testing::Test {
protected:
    handset::test::TemporaryDevice device_;
    // Members are initialised in the order they are declared, so the temporary device is already
    // in place when ProgramName() asks for the module's path. Keep self_ below device_.
    std::u16string self_ = u"\\Windows\\" + ProgramName();
};

TEST_F(Rom, TheRunningProgramIsAnInRomEntry)
{
    WCHAR path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(path), self_);
    EXPECT_EQ(ProgramName(), u"device_tests.exe");
    EXPECT_EQ(GetFileAttributesW(self_.c_str()), FILE_ATTRIBUTE_INROM);
    // Reading the entry gives the bytes of the real host binary, which starts with the ELF mark.
    // The literal is split because "E" is a hex digit and would otherwise be taken into the \x7f
    // escape.
    EXPECT_EQ(GetFile(self_.c_str()).substr(0, 4), "\x7f" "ELF");
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(self_.c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), ProgramName());
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_INROM);
    FindClose(search);
    std::u16string back;
    // The binary lies outside the device root, yet it has a handset name because it is registered
    // as a ROM entry.
    ASSERT_TRUE(device::HandsetPathFromHost(ProgramFile(), &back));
    EXPECT_EQ(back, self_);
}

TEST_F(Rom, EntriesCannotBeChanged)
{
    const WCHAR *self = self_.c_str();
    ASSERT_TRUE(PutFile(u"\\My Documents\\other.exe", "other"));
    // The calls run while this array is being built. Items in a braced list are evaluated from
    // left to right, so GetLastError() in each row reads the error of the call just before it.
    // Moving the error ahead of the call, or using a constructor call with parentheses, would lose
    // that order.
    struct Row {
        const char *what;
        bool ok;
        DWORD error;
    } rows[] = {
        {"delete", DeleteFileW(self) != FALSE, GetLastError()},
        {"move", MoveFileW(self, u"\\My Documents\\moved.exe") != FALSE, GetLastError()},
        {"attributes", SetFileAttributesW(self, FILE_ATTRIBUTE_NORMAL) != FALSE, GetLastError()},
        {"copy onto", CopyFileW(u"\\My Documents\\other.exe", self, FALSE) != FALSE, GetLastError()},
        {"open to write", CreateFileW(self, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr) != INVALID_HANDLE_VALUE,
         GetLastError()},
        {"replace", CreateFileW(self, GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr) != INVALID_HANDLE_VALUE,
         GetLastError()},
        {"create anew", CreateFileW(self, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr) != INVALID_HANDLE_VALUE,
         GetLastError()},
    };
    for (const Row &row : rows) {
        EXPECT_FALSE(row.ok) << row.what;
        // CREATE_NEW is the exception because OpenFile tests for an existing file before it looks
        // at attributes. The "replace" row asks only for GENERIC_READ and is still denied, since
        // CREATE_ALWAYS would empty the file.
        EXPECT_EQ(row.error, row.what == std::string("create anew") ? static_cast<DWORD>(ERROR_FILE_EXISTS)
                                                                    : static_cast<DWORD>(ERROR_ACCESS_DENIED))
            << row.what;
    }
    EXPECT_EQ(GetFileAttributesW(self), FILE_ATTRIBUTE_INROM);
    // A copy out of ROM is an ordinary file.
    ASSERT_TRUE(CopyFileW(self, u"\\My Documents\\copy.exe", TRUE));
    // The copy doesn't inherit the ROM attribute, which is why the delete that follows succeeds.
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\copy.exe"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileW(u"\\My Documents\\copy.exe"));
}

TEST_F(Rom, FilesMadeInTheRomFolderLaterAreOrdinary)
{
    ASSERT_TRUE(PutFile(u"\\Windows\\later.txt", "later"));
    // PutFile passes FILE_ATTRIBUTE_NORMAL, but creation drops that bit and adds ARCHIVE. Being in
    // the ROM folder adds nothing; only registered entries carry INROM.
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\later.txt"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFileW(u"\\Windows\\later.txt"));
    // Files may come and go in the ROM folder, but the folder itself can't be removed.
    EXPECT_FALSE(RemoveDirectoryW(u"\\Windows"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Rom, RegisteredEntriesAppearAndStay)
{
    std::string host = device_.Root() + "-repllog";
    PutHostFile(host, "program");
    ASSERT_TRUE(device::AddRomEntry(u"repllog.exe", host));
    // Registering the same program again in another case succeeds as well, so callers need not
    // check first whether the entry is there.
    ASSERT_TRUE(device::AddRomEntry(u"RepLLog.exe", host));
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\REPLLOG.EXE"), FILE_ATTRIBUTE_INROM);
    EXPECT_EQ(GetFile(u"\\Windows\\repllog.exe"), "program");
    EXPECT_FALSE(DeleteFileW(u"\\Windows\\repllog.exe"));
    ::unlink(host.c_str());
}

TEST_F(Rom, ProgramsOnTheCardGoWithIt)
{
    ASSERT_TRUE(device::WriteSetting("programs.on-card", "1"));
    // self_ was built before the setting changed and still holds the \Windows name. That lets the
    // test check both places: the entry is on the card and gone from the ROM folder.
    std::u16string onCard = u"\\Storage Card\\" + ProgramName();
    EXPECT_EQ(device::ModuleHandsetPath(ProgramName()), onCard);
    EXPECT_EQ(GetFileAttributesW(onCard.c_str()), FILE_ATTRIBUTE_INROM);
    EXPECT_EQ(GetFileAttributesW(self_.c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(handset::test::SetCard(false));
    EXPECT_EQ(GetFileAttributesW(onCard.c_str()), INVALID_FILE_ATTRIBUTES);
    // The card's folder is gone along with the file, so the error is the one for a missing path,
    // not for a missing file.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

class Card : public ::testing::Test {
protected:
    handset::test::TemporaryDevice device_;
};

void CountChange(bool inserted, void *context)
{
    // The new state is stored, not just counted, so the tests can check the order of changes as
    // well as their number.
    static_cast<std::vector<bool> *>(context)->push_back(inserted);
}

TEST_F(Card, PulledCardKillsItsHandlesAndComesBackWithItsContent)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\Storage Card\\DCIM", nullptr));
    ASSERT_TRUE(PutFile(u"\\Storage Card\\DCIM\\a.jpg", "picture"));
    HANDLE reader = CreateFileW(u"\\Storage Card\\DCIM\\a.jpg", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE writer = CreateFileW(u"\\Storage Card\\b.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(writer, "kept", 4, &done, nullptr));
    std::vector<bool> changes;
    int callback = device::AddCardChangeCallback(&CountChange, &changes);

    ASSERT_TRUE(handset::test::SetCard(false));
    // The list is checked as soon as SetCard returns, so the callback has to run within that call.
    EXPECT_EQ(changes, std::vector<bool>{false});
    EXPECT_FALSE(device::CardInserted());
    EXPECT_EQ(GetFileAttributesW(u"\\Storage Card"), INVALID_FILE_ATTRIBUTES);
    // While the card is out its name stays taken: an ordinary folder in its place would hide the
    // card's content later.
    EXPECT_FALSE(CreateDirectoryW(u"\\Storage Card", nullptr));
    char buffer[8];
    EXPECT_FALSE(ReadFile(reader, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_FALSE(WriteFile(writer, "lost", 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    // INVALID_FILE_SIZE can also be the low half of a real size, so the last error is what proves
    // the failure.
    EXPECT_EQ(GetFileSize(writer, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    // While the card is out, its content is kept in the state folder, which handset paths can't
    // reach. That is how it survives until the card returns.
    EXPECT_EQ(GetHostFile(device_.Root() + "/.handset/card/DCIM/a.jpg"), "picture");

    ASSERT_TRUE(handset::test::SetCard(true));
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    // Handles opened before the pull stay dead; the content is back.
    EXPECT_FALSE(ReadFile(reader, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_EQ(GetFile(u"\\Storage Card\\DCIM\\a.jpg"), "picture");
    // The four bytes written before the pull are kept, and the write refused while the card was
    // out left no trace.
    EXPECT_EQ(GetFile(u"\\Storage Card\\b.bin"), "kept");
    // A dead handle no longer holds the file: it can go.
    EXPECT_TRUE(DeleteFileW(u"\\Storage Card\\b.bin"));
    // A dead handle still has to be closed, and closing it succeeds.
    EXPECT_TRUE(CloseHandle(reader));
    EXPECT_TRUE(CloseHandle(writer));
    // The callback holds a pointer to the local vector, so it must be removed before the vector
    // goes out of scope.
    device::RemoveCardChangeCallback(callback);
}

TEST_F(Card, SearchesOnThePulledCardEndWithIt)
{
    ASSERT_TRUE(PutFile(u"\\Storage Card\\a.jpg", "a"));
    ASSERT_TRUE(PutFile(u"\\Storage Card\\b.jpg", "b"));
    ASSERT_TRUE(PutFile(u"\\My Documents\\a.txt", "a"));
    ASSERT_TRUE(PutFile(u"\\My Documents\\b.txt", "b"));
    struct Row {
        const WCHAR *pattern;
        bool reinsert;
        DWORD next; // the error of the second FindNextFileW, or 0 when it gives the second entry
    } rows[] = {
        {u"\\Storage Card\\*.jpg", false, ERROR_DEVICE_NOT_CONNECTED},
        // Put back, the card's listing may have changed meanwhile: the search stays dead.
        {u"\\Storage Card\\*.jpg", true, ERROR_DEVICE_NOT_CONNECTED},
        {u"\\My Documents\\*.txt", false, 0},
    };
    // Each search is opened with the card in and has given its first entry before the pull, so the
    // second entry is the one at stake. The row on the main volume shows that other searches are
    // not disturbed.
    for (const Row &row : rows) {
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileW(row.pattern, &data);
        ASSERT_NE(search, INVALID_HANDLE_VALUE) << Utf8(row.pattern);
        ASSERT_TRUE(handset::test::SetCard(false));
        if (row.reinsert) {
            ASSERT_TRUE(handset::test::SetCard(true));
        }
        BOOL found = FindNextFileW(search, &data);
        EXPECT_EQ(found, row.next == 0) << Utf8(row.pattern);
        if (!found) {
            EXPECT_EQ(GetLastError(), row.next) << Utf8(row.pattern);
        }
        EXPECT_TRUE(FindClose(search));
        // The next row needs the card in. For the row that has already put it back, this second
        // insertion changes nothing and must still succeed.
        ASSERT_TRUE(handset::test::SetCard(true));
    }
}

TEST_F(Card, CardSettingAndCommandAgree)
{
    // Writing the setting is enough to pull or insert the card, with no call to SetCard, so the
    // stored text and the card's state can't drift apart.
    ASSERT_TRUE(device::WriteSetting("card", "out"));
    EXPECT_EQ(device::ReadSetting("card"), "out");
    EXPECT_FALSE(device::CardInserted());
    ASSERT_TRUE(device::WriteSetting("card", "in"));
    EXPECT_TRUE(device::CardInserted());
    // A card folder is told from an ordinary one by the TEMPORARY attribute beside DIRECTORY.
    EXPECT_EQ(GetFileAttributesW(u"\\Storage Card"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY);
}

} // namespace
