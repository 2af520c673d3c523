// Attributes, delete, move, copy and folders.
#include <dirent.h>

#include "platform/device/tests/device_test_support.h"

namespace {

using namespace handset::testing;

class FileOps : public ::testing::Test {
protected:
    // The folder must exist before the file inside it can be made. That file keeps Sub from being
    // empty, which the refused removal in Folders relies on.
    void SetUp() override
    {
        ASSERT_TRUE(PutFile(u"\\My Documents\\a.txt", "alpha"));
        ASSERT_TRUE(PutFile(u"\\My Documents\\ro.txt", "read only", FILE_ATTRIBUTE_READONLY));
        ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\Sub", nullptr));
        ASSERT_TRUE(PutFile(u"\\My Documents\\Sub\\inner.txt", "inner"));
    }
    // Looks at the host folder directly instead of through the device calls. Skipping names that
    // start with a dot leaves out "." and "..", and a folder that does not exist counts as 0. The
    // copy tests use this to show that no partial copy stays behind.
    int TempFiles() const
    {
        int count = 0;
        if (DIR *dir = ::opendir((device_.Root() + "/.handset/tmp").c_str())) {
            while (struct dirent *entry = ::readdir(dir)) count += entry->d_name[0] != '.';
            ::closedir(dir);
        }
        return count;
    }
    handset::test::TemporaryDevice device_;
};

// Setting replaces the whole set instead of adding to it: HIDDEN and SYSTEM from the second row
// are gone after the third. A read-only file still takes new attributes, as the fourth row clears
// the READONLY that the third one set.
TEST_F(FileOps, AttributesSetAndKept)
{
    struct Row {
        DWORD set;
        DWORD reported;
    } rows[] = {
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        // Bits a file cannot take are passed back unchanged, as GetFileAttributesW gave them.
        {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_INROM | FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_ARCHIVE},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\A.TXT", row.set));
        EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\a.txt"), row.reported) << row.set;
    }
    ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\Sub", FILE_ATTRIBUTE_HIDDEN));
    // DIRECTORY was not passed in, yet it is reported: it belongs to the folder and a new set
    // cannot remove it.
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\Sub"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(SetFileAttributesW(u"\\Storage Card", FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(SetFileAttributesW(u"\\My Documents\\none", FILE_ATTRIBUTE_NORMAL));
    // A missing last name gives ERROR_FILE_NOT_FOUND, while a missing folder on the way, as in the
    // next check, gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(u"\\No Such\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileOps, Delete)
{
    // Stays open through the whole table so that the last row meets a sharing violation. The
    // handle shares reading, which does not permit deletion.
    HANDLE open = CreateFileW(u"\\My Documents\\Sub\\inner.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    struct Row {
        const WCHAR *path;
        DWORD error;
    } rows[] = {
        {u"\\My Documents\\none.txt", ERROR_FILE_NOT_FOUND},
        {u"\\No Such\\none.txt", ERROR_PATH_NOT_FOUND},
        {u"\\My Documents\\Sub", ERROR_ACCESS_DENIED},
        {u"\\My Documents\\ro.txt", ERROR_ACCESS_DENIED},
        {u"\\My Documents\\Sub\\inner.txt", ERROR_SHARING_VIOLATION},
    };
    for (const Row &row : rows) {
        EXPECT_FALSE(DeleteFileW(row.path)) << Utf8(row.path);
        EXPECT_EQ(GetLastError(), row.error) << Utf8(row.path);
    }
    CloseHandle(open);
    // Both the folder and the file name are in another case than the one they were made with.
    EXPECT_TRUE(DeleteFileW(u"\\my documents\\A.txt"));
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\a.txt"), INVALID_FILE_ATTRIBUTES);
}

// A move does not replace an existing target. Names are compared without regard to case, so
// renaming a.txt to A.txt finds the source itself as the target and is refused too. The system
// folder and the card cannot be moved, and .handset, which holds the device's own files on the
// host, cannot be a target.
TEST_F(FileOps, MoveRefusals)
{
    ASSERT_TRUE(PutFile(u"\\My Documents\\B.txt", "beta"));
    // This one handle blocks two rows: the move of the file itself, and the move of the folder Sub
    // that contains it.
    HANDLE open = CreateFileW(u"\\My Documents\\Sub\\inner.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    struct Row {
        const WCHAR *from, *to;
        DWORD error;
    } rows[] = {
        {u"\\My Documents\\a.txt", u"\\My Documents\\b.TXT", ERROR_ALREADY_EXISTS},   // target in another case
        {u"\\My Documents\\a.txt", u"\\My Documents\\A.txt", ERROR_ALREADY_EXISTS},   // a case-only rename
        {u"\\My Documents\\none", u"\\My Documents\\x", ERROR_FILE_NOT_FOUND},
        {u"\\My Documents\\a.txt", u"\\No Such\\a.txt", ERROR_PATH_NOT_FOUND},
        {u"\\My Documents\\Sub\\inner.txt", u"\\My Documents\\inner.txt", ERROR_SHARING_VIOLATION},
        {u"\\My Documents\\Sub", u"\\My Documents\\Moved", ERROR_SHARING_VIOLATION}, // holds an open file
        {u"\\My Documents", u"\\Documents", ERROR_ACCESS_DENIED},
        {u"\\Storage Card", u"\\Card", ERROR_ACCESS_DENIED},
        {u"\\My Documents\\a.txt", u"\\.handset", ERROR_ACCESS_DENIED},
    };
    for (const Row &row : rows) {
        EXPECT_FALSE(MoveFileW(row.from, row.to)) << Utf8(row.from) << " -> " << Utf8(row.to);
        EXPECT_EQ(GetLastError(), row.error) << Utf8(row.from) << " -> " << Utf8(row.to);
    }
    CloseHandle(open);
    // The handle is closed by now, so the refusal comes from the target lying inside the folder
    // being moved, not from an open file.
    EXPECT_FALSE(MoveFileW(u"\\My Documents\\Sub", u"\\My Documents\\Sub\\Deeper"));
    EXPECT_EQ(GetFile(u"\\My Documents\\a.txt"), "alpha");
    EXPECT_EQ(GetFile(u"\\My Documents\\B.txt"), "beta");
}

// Follows files through a move within a volume, a whole folder moved to the card, and a single
// file moved back. Attributes must arrive unchanged in each case, and READONLY does not stop the
// move.
TEST_F(FileOps, MovesCarryAttributesAcrossFoldersAndVolumes)
{
    ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\Sub\\inner.txt", FILE_ATTRIBUTE_HIDDEN));
    // A read-only file may move and stays read-only.
    ASSERT_TRUE(MoveFileW(u"\\My Documents\\ro.txt", u"\\My Documents\\Sub\\ro2.txt"));
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\Sub\\ro2.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(MoveFileW(u"\\My Documents\\Sub", u"\\Storage Card\\Sub"));
    // The source has to be gone after a move to the other volume; a folder left here would make it
    // a copy.
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\Sub"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(u"\\Storage Card\\Sub\\inner.txt"), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributesW(u"\\Storage Card\\Sub\\ro2.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFile(u"\\Storage Card\\Sub\\inner.txt"), "inner");
    ASSERT_TRUE(MoveFileW(u"\\Storage Card\\Sub\\inner.txt", u"\\My Documents\\back.txt"));
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\back.txt"), FILE_ATTRIBUTE_HIDDEN);
    // The detour a case-only rename takes.
    ASSERT_TRUE(MoveFileW(u"\\My Documents\\a.txt", u"\\My Documents\\~a.txt"));
    // Two steps are needed because the direct rename is refused with ERROR_ALREADY_EXISTS, as
    // MoveRefusals shows. The name in between differs by more than case, so neither step finds its
    // target taken.
    ASSERT_TRUE(MoveFileW(u"\\My Documents\\~a.txt", u"\\My Documents\\A.txt"));
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(u"\\My Documents\\a.txt", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    // The search used the old spelling, and lookups ignore case, so finding the file proves
    // nothing about the rename. The stored name in cFileName does.
    EXPECT_EQ(std::u16string(data.cFileName), u"A.txt");
}

// The two rows aimed at ro.txt show the order of the checks: with failIfExists the existing target
// is reported, and without it the read-only attribute stops the replacement. Folders are refused
// as source and as target. Copying a file onto itself under another spelling counts as a sharing
// violation.
TEST_F(FileOps, CopyRefusals)
{
    // Makes inner.txt a target in use. Its share mode allows reading only, so replacing it is
    // refused.
    HANDLE open = CreateFileW(u"\\My Documents\\Sub\\inner.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    struct Row {
        const WCHAR *from, *to;
        BOOL failIfExists;
        DWORD error;
    } rows[] = {
        {u"\\My Documents\\a.txt", u"\\MY DOCUMENTS\\A.TXT", FALSE, ERROR_SHARING_VIOLATION}, // onto itself
        {u"\\My Documents\\a.txt", u"\\My Documents\\ro.txt", TRUE, ERROR_FILE_EXISTS},
        {u"\\My Documents\\a.txt", u"\\My Documents\\ro.txt", FALSE, ERROR_ACCESS_DENIED},
        {u"\\My Documents\\a.txt", u"\\My Documents\\Sub\\inner.txt", FALSE, ERROR_SHARING_VIOLATION},
        {u"\\My Documents\\a.txt", u"\\My Documents\\Sub", FALSE, ERROR_ACCESS_DENIED},
        {u"\\My Documents\\Sub", u"\\My Documents\\Sub2", FALSE, ERROR_ACCESS_DENIED},
        {u"\\My Documents\\none", u"\\My Documents\\x", FALSE, ERROR_FILE_NOT_FOUND},
        {u"\\My Documents\\a.txt", u"\\No Such\\x", FALSE, ERROR_PATH_NOT_FOUND},
    };
    for (const Row &row : rows) {
        EXPECT_FALSE(CopyFileW(row.from, row.to, row.failIfExists)) << Utf8(row.from) << " -> " << Utf8(row.to);
        EXPECT_EQ(GetLastError(), row.error) << Utf8(row.from) << " -> " << Utf8(row.to);
    }
    CloseHandle(open);
    // Nothing was truncated or left behind.
    EXPECT_EQ(GetFile(u"\\My Documents\\a.txt"), "alpha");
    EXPECT_EQ(GetFile(u"\\My Documents\\ro.txt"), "read only");
    EXPECT_EQ(TempFiles(), 0);
}

// The copy replaces an existing file under another spelling and takes over the source's attributes
// as they are, with no ARCHIVE added, unlike a file newly made by CreateFileW. The last write time
// also comes from the source instead of the moment of the copy. A read-only source can be copied.
TEST_F(FileOps, CopyTakesContentAttributesAndLastWriteTime)
{
    ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\a.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(PutFile(u"\\Storage Card\\a.txt", "old content"));
    ASSERT_TRUE(CopyFileW(u"\\My Documents\\a.txt", u"\\Storage Card\\A.TXT", FALSE));
    EXPECT_EQ(GetFile(u"\\Storage Card\\a.txt"), "alpha");
    EXPECT_EQ(GetFileAttributesW(u"\\Storage Card\\a.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    WIN32_FIND_DATAW source, copy;
    // The search handle is closed at once, since the data has already been filled in by then.
    FindClose(FindFirstFileW(u"\\My Documents\\a.txt", &source));
    FindClose(FindFirstFileW(u"\\Storage Card\\a.txt", &copy));
    EXPECT_EQ(copy.ftLastWriteTime.dwLowDateTime, source.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(copy.ftLastWriteTime.dwHighDateTime, source.ftLastWriteTime.dwHighDateTime);
    EXPECT_EQ(TempFiles(), 0);
}

// The old target must survive a copy that breaks off, so it may be replaced only after the whole
// content has been written. The checks cover both halves of that: the target still reads
// "previous", and no temporary file remains.
TEST_F(FileOps, CopyFailingMidwayLeavesTheTargetAsItWas)
{
    std::string big(200 * 1024, 'b');
    ASSERT_TRUE(PutFile(u"\\My Documents\\big.bin", big));
    ASSERT_TRUE(PutFile(u"\\Storage Card\\big.bin", "previous"));
    // The fault names the final target in another case. It is set for the second write, so part of
    // the 200 KiB has already been written when the copy fails.
    handset::test::FailWrite(u"\\Storage Card\\BIG.BIN", ERROR_WRITE_FAULT, 2);
    EXPECT_FALSE(CopyFileW(u"\\My Documents\\big.bin", u"\\Storage Card\\big.bin", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
    EXPECT_EQ(GetFile(u"\\Storage Card\\big.bin"), "previous");
    EXPECT_EQ(TempFiles(), 0);
    // A full card: the same.
    handset::test::SetVolumeFree(handset::device::Volume::Card, 100 * 1024);
    // The injected write fault was used up above, so this failure comes from the space alone:
    // 204,800 bytes do not fit in 102,400.
    EXPECT_FALSE(CopyFileW(u"\\My Documents\\big.bin", u"\\Storage Card\\big.bin", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(GetFile(u"\\Storage Card\\big.bin"), "previous");
    EXPECT_EQ(TempFiles(), 0);
}

// The rows share state and must keep their order: the first makes New, the second meets it in
// another case with a trailing backslash, and the last removes it as NEW. In between, a folder
// with content, a file and a missing name are refused with three different errors, and the system
// folders, the card and the root with ERROR_ACCESS_DENIED.
TEST_F(FileOps, Folders)
{
    struct Row {
        bool create;
        const WCHAR *path;
        BOOL ok;
        DWORD error;
    } rows[] = {
        {true, u"\\My Documents\\New", TRUE, ERROR_SUCCESS},
        {true, u"\\My Documents\\new\\", FALSE, ERROR_ALREADY_EXISTS},
        {true, u"\\My Documents\\a.txt", FALSE, ERROR_ALREADY_EXISTS},
        {true, u"\\My Documents\\None\\Deeper", FALSE, ERROR_PATH_NOT_FOUND},
        {true, u"\\", FALSE, ERROR_ALREADY_EXISTS},
        {false, u"\\My Documents\\Sub", FALSE, ERROR_DIR_NOT_EMPTY},
        {false, u"\\My Documents\\a.txt", FALSE, ERROR_DIRECTORY},
        {false, u"\\My Documents\\None", FALSE, ERROR_FILE_NOT_FOUND},
        {false, u"\\My Documents", FALSE, ERROR_ACCESS_DENIED},
        {false, u"\\Windows", FALSE, ERROR_ACCESS_DENIED},
        {false, u"\\Storage Card", FALSE, ERROR_ACCESS_DENIED},
        {false, u"\\", FALSE, ERROR_ACCESS_DENIED},
        {false, u"\\My Documents\\NEW", TRUE, ERROR_SUCCESS},
    };
    for (const Row &row : rows) {
        SetLastError(ERROR_SUCCESS);
        BOOL ok = row.create ? CreateDirectoryW(row.path, nullptr) : RemoveDirectoryW(row.path);
        EXPECT_EQ(ok, row.ok) << (row.create ? "create " : "remove ") << Utf8(row.path);
        // The last error is compared for refused calls alone; the ERROR_SUCCESS in the two passing
        // rows is a filler.
        if (!row.ok) {
            EXPECT_EQ(GetLastError(), row.error) << Utf8(row.path);
        }
    }
    // Confirms that the last row removed the folder and did not merely return TRUE.
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\New"), INVALID_FILE_ATTRIBUTES);
}

} // namespace
