// CreateFileW: dispositions against existing and missing files, what cannot
// be opened, attributes of new files, and sharing within the program.
#include "platform/device/tests/device_test_support.h"

namespace {

using namespace handset::testing;

// The device is a member, so gtest builds a new one with the fixture for each test and destroys it
// afterwards. Tests can therefore reuse the same paths.
class CreateFile : public ::testing::Test {
protected:
    handset::test::TemporaryDevice device_;
};

// Crosses the five dispositions with a missing and a present file. The last error matters on
// success too: CREATE_ALWAYS and OPEN_ALWAYS leave ERROR_ALREADY_EXISTS when the file was there
// and ERROR_SUCCESS when they made it, which is how a caller tells the two apart.
TEST_F(CreateFile, DispositionsOnExistingAndMissingFiles)
{
    struct Row {
        DWORD disposition;
        bool existing;
        bool opens;
        DWORD error;
        // Null means that the file must still be absent, while "" means that it exists and is
        // empty.
        const char *contentAfter; // what the file holds once the handle is closed
    } rows[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const Row &row : rows) {
        const WCHAR *path = u"\\My Documents\\file.bin";
        // Puts the rows on the same footing. The result is ignored because the path may well be
        // missing, as it is on the first row and after a refused open of a missing file.
        DeleteFileW(path);
        if (row.existing) {
            ASSERT_TRUE(PutFile(path, "old"));
        }
        SCOPED_TRACE(::testing::Message() << "disposition " << row.disposition << (row.existing ? " existing" : " missing"));
        // A stale value gives the ERROR_SUCCESS rows their force: the call has to replace 12345
        // with 0 itself, so leaving the last error alone would fail the row.
        SetLastError(12345);
        HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, row.disposition, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        // Taken at once, before the expectations and CloseHandle can change it.
        DWORD error = GetLastError();
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, row.opens);
        EXPECT_EQ(error, row.error);
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        // For CREATE_NEW on an existing file this shows that the refusal left "old" alone. For
        // CREATE_ALWAYS and TRUNCATE_EXISTING it shows that the old bytes went although nothing
        // was written.
        if (row.contentAfter) {
            EXPECT_EQ(GetFile(path), row.contentAfter);
        } else {
            EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
        }
    }
}

// Folders, the root and the card are refused with ERROR_ACCESS_DENIED. When the parent of a new
// file is missing, or is itself a file as in ro.txt\new.txt, the error is ERROR_PATH_NOT_FOUND.
// The read-only file refuses write access, and also CREATE_ALWAYS with GENERIC_READ alone, because
// that disposition would empty it.
TEST_F(CreateFile, WhatCannotBeOpened)
{
    ASSERT_TRUE(PutFile(u"\\My Documents\\ro.txt", "read only", FILE_ATTRIBUTE_READONLY));
    struct Row {
        const WCHAR *path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    } rows[] = {
        {u"\\My Documents", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\My Documents\\", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\Storage Card", GENERIC_READ, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\My Documents\\ro.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\My Documents\\ro.txt", GENERIC_READ, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\My Documents\\ro.txt", GENERIC_WRITE, TRUNCATE_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\My Documents\\none\\new.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"\\My Documents\\ro.txt\\new.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"CAM9:", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND}, // a device name with no driver
    };
    for (const Row &row : rows) {
        HANDLE file = CreateFileW(row.path, row.access, 0, nullptr, row.disposition, 0, nullptr);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE) << Utf8(row.path);
        EXPECT_EQ(GetLastError(), row.error) << Utf8(row.path);
    }
    // The CREATE_ALWAYS and TRUNCATE_EXISTING rows would have emptied the file if the read-only
    // check came after the truncation.
    EXPECT_EQ(GetFile(u"\\My Documents\\ro.txt"), "read only");
}

// ARCHIVE is added to whatever was asked for. NORMAL is not reported beside it, since it stands
// for having no other attribute, and the FILE_FLAG_ bits that share the argument are not reported
// either.
TEST_F(CreateFile, NewFilesGetArchiveAndTheAttributesAsked)
{
    struct Row {
        DWORD given;
        DWORD reported;
    } rows[] = {
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE},
        {0, FILE_ATTRIBUTE_ARCHIVE},
        {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
        {FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS | FILE_FLAG_WRITE_THROUGH, FILE_ATTRIBUTE_ARCHIVE},
    };
    int n = 0;
    for (const Row &row : rows) {
        // Each row needs a fresh name, new0 to new4, because CREATE_NEW would refuse one that an
        // earlier row had made.
        std::u16string path = u"\\My Documents\\new" + handset::text::ToUtf16(std::to_string(n++));
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, row.given, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // The handle that made a read-only file may still write it.
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, "x", 1, &written, nullptr));
        CloseHandle(file);
        EXPECT_EQ(GetFileAttributesW(path.c_str()), row.reported) << row.given;
    }
}

// What a handle may do is fixed by the access it was opened with. Access 0 is enough for
// GetFileSize but not for reading or writing, and neither GENERIC_READ nor GENERIC_WRITE implies
// the other.
TEST_F(CreateFile, QueryOnlyAndOneWayHandles)
{
    ASSERT_TRUE(PutFile(u"\\My Documents\\f.txt", "12345"));
    HANDLE query = CreateFileW(u"\\My Documents\\f.txt", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(query, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(query, nullptr), 5u);
    char buffer[8];
    DWORD done = 0;
    EXPECT_FALSE(ReadFile(query, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A query handle meets no sharing.
    HANDLE exclusive = CreateFileW(u"\\My Documents\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The query handle is still open with share mode 0. A handle that had asked for reading would
    // make this open fail with ERROR_SHARING_VIOLATION.
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(query, "x", 1, &done, nullptr));
    CloseHandle(exclusive);
    CloseHandle(query);

    HANDLE writeOnly = CreateFileW(u"\\My Documents\\f.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(ReadFile(writeOnly, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(writeOnly);
    HANDLE readOnly = CreateFileW(u"\\My Documents\\f.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(WriteFile(readOnly, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Setting the size changes the file, so it needs write access just as WriteFile does.
    EXPECT_FALSE(SetEndOfFile(readOnly));
    CloseHandle(readOnly);
}

// Sharing is checked both ways: the first share mode must allow the second access, and the second
// share mode must allow the first access. So R/SR then R/0 fails although the first handle shares
// reading, because the second refuses the reading already going on. W/SR then R/SR fails for want
// of SW on the second handle, and the next row adds it and opens.
TEST_F(CreateFile, SharingWithinTheProgram)
{
    ASSERT_TRUE(PutFile(u"\\My Documents\\s.txt", "shared"));
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    struct Row {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } rows[] = {
        {R, SR, R, SR, true},
        {R, 0, R, SR, false},
        {R, SR, R, 0, false},
        {R, SR, W, SR, false},
        {R, SR | SW, W, SR | SW, true},
        {W, SR, R, SR, false},
        {W, SR, R, SR | SW, true},
        {R | W, SR | SW, R | W, SR | SW, true},
        {R | W, SR, W, SR | SW, false},
        {R, SR | SW, R | W, SW, false}, // the first reads: the second must share reading
        {0, 0, R | W, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.firstAccess << "/" << row.firstShare << " then " << row.secondAccess << "/"
                                        << row.secondShare);
        HANDLE first = CreateFileW(u"\\My Documents\\s.txt", row.firstAccess, row.firstShare, nullptr, OPEN_EXISTING, 0, nullptr);
        // This depends on the row before having closed both its handles; one left open would
        // decide this row instead of the values in the table.
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        // The other spelling names the same file. Open files must be matched without regard to
        // case, or this open would meet no conflict in the rows that expect one.
        HANDLE second = CreateFileW(u"\\MY DOCUMENTS\\S.TXT", row.secondAccess, row.secondShare, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, row.secondOpens);
        if (second == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        } else {
            CloseHandle(second);
        }
        CloseHandle(first);
    }
    // An open file can be neither deleted nor moved; closed, it can.
    HANDLE open = CreateFileW(u"\\My Documents\\s.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // The handle shares both reading and writing, and deletion is still refused: neither share
    // flag stands for permission to delete or move.
    EXPECT_FALSE(DeleteFileW(u"\\My Documents\\s.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileW(u"\\My Documents\\s.txt", u"\\My Documents\\t.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(open);
    EXPECT_TRUE(DeleteFileW(u"\\My Documents\\s.txt"));
}

} // namespace
