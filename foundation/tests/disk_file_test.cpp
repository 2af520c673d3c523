// CDiskFile on the device: the open flags, reads and writes, raised errors by
// injection, status, names, and closing without raising.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/disk_file.h"
#include "foundation/error_ids.h"
#include "foundation/try_chain.h"
#include "handset/handset.h"
#include "handset/test/clock.h"
#include "handset/test/device.h"

namespace {

std::u16string S(const CWideString &text) { return std::u16string(text.GetString(), text.GetLength()); }

// The message id an action raised, or 0.
DWORD Raised(const std::function<void()> &action)
{
    // 0 doubles as "nothing raised", so an error with message id 0 could not be told from success.
    DWORD id = 0;
    YX_TRY { action(); }
    YX_CATCH(e) { id = e->messageId; }
    YX_END_TRY
    return id;
}

bool Put(const WCHAR *path, const std::string &content)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    BOOL ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &done, nullptr);
    // CloseHandle stands first so that the handle is closed even when the write failed. An open
    // handle without sharing would block every later open of the file.
    return CloseHandle(file) && ok;
}

class DiskFile : public ::testing::Test {
protected:
    handset::test::TemporaryDevice device_;
};

// Each row prepares the file, opens it with the flags and then tries everything an open can allow:
// reading, writing, and a second reader or writer from outside. The content left at the end shows
// whether opening cut the file. Comparing rows gives the effect of a flag: 0x1002 and 0x3002
// differ only in 0x2000, and "old" ends as "w" with the first and "wld" with the second.
TEST_F(DiskFile, OpenFlagsOnTheDevice)
{
    const WCHAR *path = u"\\My Documents\\f.bin";
    struct Row {
        UINT flags;
        bool existing;
        bool opens;
        bool reads, writes;
        // Whether another handle can be opened while the object holds the file. Of the rows that
        // read only, 0x0020 lets a reader in, 0x0030 a writer, 0x0040 both, and 0x0050 to 0x0070
        // neither.
        bool otherReaderAllowed, otherWriterAllowed;
        // Null for the row that does not open, which leaves the loop before the content is
        // compared.
        const char *contentAfter;
    } rows[] = {
        {0x1002, false, true, true, true, false, false, "w"},     // the camera program's photos
        {0x1002, true, true, true, true, false, false, "w"},      // ... truncate an existing file
        {0x0000, true, true, true, false, false, false, "old"},   // the EXIF reader: exclusive
        {0x0000, false, false, false, false, true, true, nullptr},
        {0x9012, true, true, true, true, false, false, "w"},      // the viewer's writers (0x8000 has no effect)
        {0x3002, true, true, true, true, false, false, "wld"},    // no truncation
        {0x0001, true, true, false, true, false, false, "wld"},
        {0x0003, true, true, false, false, true, true, "old"},    // no access rights
        {0x0020, true, true, true, false, true, false, "old"},
        {0x0030, true, true, true, false, false, true, "old"},
        {0x0040, true, true, true, false, true, true, "old"},
        {0x0050, true, true, true, false, false, false, "old"},
        {0x0060, true, true, true, false, false, false, "old"},
        {0x0070, true, true, true, false, false, false, "old"},
        {0x00C0, true, true, true, false, true, true, "old"},    // no inheritance: no other effect
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << "flags 0x" << row.flags << (row.existing ? " existing" : " missing"));
        // Removes what the row before left. The row for a missing file depends on it; when there
        // is no file yet, the failed delete does no harm.
        DeleteFileW(path);
        if (row.existing) {
            ASSERT_TRUE(Put(path, "old"));
        }
        CDiskFile file;
        // With an error object passed in, Open reports its failure there and returns FALSE.
        CYxException error(0);
        ASSERT_EQ(file.Open(path, row.flags, &error), row.opens ? TRUE : FALSE);
        // The name is set whether or not the open succeeds.
        EXPECT_EQ(S(file.m_name), std::u16string(path));
        if (!row.opens) {
            EXPECT_EQ(error.messageId, static_cast<DWORD>(IDS_ERR_FILE_IO));
            continue;
        }
        char buffer[4];
        // Reading one byte from a file that was just cut to nothing returns 0 without raising, so
        // it counts as allowed. Only missing read access raises.
        EXPECT_EQ(Raised([&] { file.Read(buffer, 1); }) == 0, row.reads);
        EXPECT_EQ(Raised([&] {
                      // The read has moved the position to 1. Without going back to 0, the write
                      // would turn "old" into "owd" and not "wld".
                      file.Seek(0, 0);
                      file.Write("w", 1);
                  }) == 0,
                  row.writes);
        // Both probes offer full sharing themselves, so a refusal can only come from the way the
        // object opened the file.
        HANDLE reader = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(reader != INVALID_HANDLE_VALUE, row.otherReaderAllowed);
        // The probe handles must be closed before the content check, which asks for the file
        // without sharing and would otherwise fail.
        if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
        HANDLE writer = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer != INVALID_HANDLE_VALUE, row.otherWriterAllowed);
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        file.Close();
        std::string content;
        HANDLE check = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD done = 0;
        char all[16];
        ReadFile(check, all, sizeof all, &done, nullptr);
        CloseHandle(check);
        // ReadFile adds no NUL, so the string is built from the count in done.
        EXPECT_EQ(std::string(all, done), row.contentAfter);
    }
}

// Follows one file through its life. Ten bytes are written, so the position is 10; reading 3 from
// position 4 gives "456"; cutting the length to 5 moves the end there.
TEST_F(DiskFile, ReadsWritesAndLengths)
{
    CDiskFile file;
    ASSERT_TRUE(file.Open(u"\\My Documents\\rw.bin", 0x1002, nullptr));
    file.Write("0123456789", 10);
    EXPECT_EQ(file.GetPosition(), 10u);
    char buffer[8];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u); // at the end: 0, no error
    EXPECT_EQ(file.Seek(4, 0), 4u);
    EXPECT_EQ(file.GetLength(), 10u);
    EXPECT_EQ(file.GetPosition(), 4u); // GetLength puts the position back
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "456");
    file.SetLength(5);
    EXPECT_EQ(file.SeekToEnd(), 5u);
    EXPECT_EQ(file.GetBufferPtr(), nullptr);
    // The counter is taken before the calls and compared after them, which proves that a count of
    // 0 returns before any file call is made.
    unsigned long long calls = handset::test::FileCallCount();
    EXPECT_EQ(file.Read(buffer, 0), 0u);
    file.Write("x", 0);
    EXPECT_EQ(handset::test::FileCallCount(), calls) << "count 0 makes no call";
    file.Flush();
    file.Close();
    // Close puts the handle, the ownership flag and the name back to the closed state, so the same
    // object can be opened again.
    EXPECT_EQ(file.m_handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(file.m_closeOnDelete, 0);
    EXPECT_TRUE(file.m_name.IsEmpty());
    // Close and Flush on a closed object only reset the fields.
    calls = handset::test::FileCallCount();
    file.Close();
    file.Flush();
    EXPECT_EQ(handset::test::FileCallCount(), calls);
}

// Each row arms one fault and then makes the one call that should meet it. All rows share one open
// file, so every failure must also leave the object usable for the next row.
TEST_F(DiskFile, FailedCallsRaise)
{
    CDiskFile file;
    ASSERT_TRUE(file.Open(u"\\My Documents\\e.bin", 0x1002, nullptr));
    const WCHAR *path = u"\\My Documents\\e.bin";
    char buffer[4];
    struct Row {
        const char *what;
        // Empty for the negative seek, which needs no injected fault: position -1 is refused by
        // itself. The short write stores 1 byte of 3 and has its own message id, as the call
        // itself succeeded.
        std::function<void()> arm;
        std::function<void()> act;
        DWORD id;
    } rows[] = {
        {"failed write", [&] { handset::test::FailWrite(path, ERROR_WRITE_FAULT); }, [&] { file.Write("abc", 3); },
         IDS_ERR_FILE_IO},
        {"short write", [&] { handset::test::ShortWrite(path, 1); }, [&] { file.Write("abc", 3); }, IDS_ERR_SHORT_WRITE},
        {"failed read", [&] { handset::test::FailCall("ReadFile", path, ERROR_READ_FAULT); },
         [&] { file.Read(buffer, 4); }, IDS_ERR_FILE_IO},
        {"failed seek", [&] { handset::test::FailCall("SetFilePointer", path, ERROR_GEN_FAILURE); },
         [&] { file.Seek(0, 0); }, IDS_ERR_FILE_IO},
        {"negative seek", [] {}, [&] { file.Seek(-1, 0); }, IDS_ERR_FILE_IO},
        {"failed position", [&] { handset::test::FailCall("SetFilePointer", path, ERROR_GEN_FAILURE); },
         [&] { file.GetPosition(); }, IDS_ERR_FILE_IO},
        {"failed length", [&] { handset::test::FailCall("SetEndOfFile", path, ERROR_DISK_FULL); },
         [&] { file.SetLength(2); }, IDS_ERR_FILE_IO},
        {"failed flush", [&] { handset::test::FailCall("FlushFileBuffers", path, ERROR_WRITE_FAULT); },
         [&] { file.Flush(); }, IDS_ERR_FILE_IO},
    };
    for (const Row &row : rows) {
        row.arm();
        EXPECT_EQ(Raised(row.act), row.id) << row.what;
        // Clears a fault that the call did not use up, so it cannot strike in a later row.
        handset::test::ClearFaults();
    }
    // The object is as it was: it still works.
    EXPECT_EQ(Raised([&] { file.Write("ok", 2); }), 0u);
}

TEST_F(DiskFile, AbortInsideAHandlerAndClosingWithoutRaising)
{
    CDiskFile file;
    ASSERT_TRUE(file.Open(u"\\My Documents\\a.bin", 0x1002, nullptr));
    DWORD first = 0, second = 0;
    YX_TRY
    {
        handset::test::FailWrite(u"\\", ERROR_WRITE_FAULT);
        file.Write("x", 1);
    }
    YX_CATCH(e)
    {
        first = e->messageId;
        // Abort runs while the first error is still being handled, and Raised opens a TRY of its
        // own inside that handler. A 0 shows that Abort cleans up without raising a second error
        // there.
        second = Raised([&] { file.Abort(); });
    }
    YX_END_TRY
    EXPECT_EQ(first, static_cast<DWORD>(IDS_ERR_FILE_IO));
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(file.m_handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(file.m_name.IsEmpty());

    // An explicit Close whose close fails resets the fields, then raises.
    CDiskFile closing;
    ASSERT_TRUE(closing.Open(u"\\My Documents\\c.bin", 0x1002, nullptr));
    handset::test::FailCall("CloseHandle", u"\\", ERROR_WRITE_FAULT);
    EXPECT_EQ(Raised([&] { closing.Close(); }), static_cast<DWORD>(IDS_ERR_FILE_IO));
    // Because the fields are reset before the raise, the destructor finds no handle and does not
    // try to close it a second time.
    EXPECT_EQ(closing.m_handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(closing.m_closeOnDelete, 0);

    // The destructor after a failed close raises nothing and the program goes on.
    EXPECT_EQ(Raised([] {
                  // The object is destroyed at the end of the lambda, still inside the TRY of
                  // Raised, so an error from its destructor would show up as an id other than 0.
                  CDiskFile owned;
                  ASSERT_TRUE(owned.Open(u"\\My Documents\\d.bin", 0x1002, nullptr));
                  handset::test::FailCall("CloseHandle", u"\\", ERROR_WRITE_FAULT);
              }),
              0u);
    // A closed object's destructor makes no call.
    unsigned long long calls = handset::test::FileCallCount();
    {
        // Setting a path gives the object a name but no handle, so its destructor has nothing to
        // close.
        CDiskFile unused;
        unused.SetFilePath(u"\\My Documents\\x");
    }
    EXPECT_EQ(handset::test::FileCallCount(), calls);
}

// A closed object answers with its name alone: size 0 and no times, although the file does not
// exist yet. An open one asks the file. A failed query returns FALSE and raises nothing.
TEST_F(DiskFile, StatusOpenAndClosed)
{
    SYSTEMTIME start{2024, 5, 0, 20, 8, 0, 0, 0};
    handset::test::VirtualClock clock(0, start);
    // The clock stands at 8:00 UTC, and a bias of -120 minutes puts local time at 10:00, the hour
    // expected below. The day does not change.
    handset::test::SetTimeZoneBias(-120); // local = UTC + 2 h
    CDiskFile file;
    DISKFILESTATUS status;
    file.SetFilePath(u"\\My Documents\\s.bin");
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(std::u16string(status.fullName), u"\\My Documents\\s.bin");
    EXPECT_EQ(status.size, 0u);
    EXPECT_TRUE(status.modified.IsNone());

    file.SetFilePath(nullptr);
    ASSERT_TRUE(file.Open(u"\\My Documents\\s.bin", 0x1002, nullptr));
    file.Write("12345", 5);
    file.Flush();
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(status.size, 5u);
    EXPECT_EQ(status.attribute, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(status.modified.GetHour(), 10);
    EXPECT_EQ(status.modified.GetDay(), 20);
    // Nothing moves the clock between creating the file and writing to it, so all three times are
    // the same.
    EXPECT_EQ(status.created, status.modified);
    EXPECT_EQ(status.accessed, status.modified);
    handset::test::FailCall("GetFileTime", u"\\", ERROR_GEN_FAILURE);
    EXPECT_FALSE(file.GetStatus(status));
    handset::test::FailCall("GetFileSize", u"\\", ERROR_GEN_FAILURE);
    EXPECT_FALSE(file.GetStatus(status));
    file.Close();
}

// The two parts are cut differently. The file name starts after the last backslash or colon, so
// "\x\a:b" gives "b"; the title is cut at the backslash only and gives "a:b".
TEST_F(DiskFile, NamesAndTitles)
{
    CDiskFile file;
    file.SetFilePath(u"\\My Documents\\a.jpg");
    EXPECT_EQ(S(file.GetFileName()), u"a.jpg");
    EXPECT_EQ(S(file.GetFileTitle()), u"a.jpg"); // the title keeps its extension
    EXPECT_EQ(S(file.GetFilePath()), u"\\My Documents\\a.jpg");
    file.SetFilePath(u"\\x\\a:b");
    EXPECT_EQ(S(file.GetFileName()), u"b");
    EXPECT_EQ(S(file.GetFileTitle()), u"a:b");
    // A name of 260 characters ends at 259 in the status record.
    std::u16string name = u"\\" + std::u16string(259, u'n');
    file.SetFilePath(name.c_str());
    DISKFILESTATUS status;
    // Filled with a visible character first, so that a missing NUL would show as trailing text and
    // not be hidden by zeros that were already there.
    std::fill(std::begin(status.fullName), std::end(status.fullName), u'#');
    ASSERT_TRUE(file.GetStatus(status));
    EXPECT_EQ(std::u16string(status.fullName), name.substr(0, 259));
    EXPECT_EQ(S(file.GetFilePath()).size(), 259u);

    WCHAR buffer[8];
    // Without a buffer the result is the room needed with the NUL: 8 + 1 for "name.txt". With room
    // for 5, four characters and the NUL are stored and the result is 0, so a return of 0 does not
    // mean that the whole name fitted.
    EXPECT_EQ(CopyFileNamePart(u"\\x\\name.txt", nullptr, 0), 9);
    EXPECT_EQ(CopyFileNamePart(u"\\x\\name.txt", buffer, 5), 0);
    EXPECT_EQ(std::u16string(buffer), u"name");
    // Counted the same way: three characters of "a:b" and the NUL.
    EXPECT_EQ(CopyFileTitlePart(u"\\x\\a:b", nullptr, 0), 4);
    EXPECT_EQ(CopyFileTitlePart(u"\\x\\long-title.txt", buffer, 8), 0); // does not fit: the name part, cut
    // Room for 8 leaves 7 characters and the NUL, so the copy is ended properly even when it is
    // cut.
    EXPECT_EQ(std::u16string(buffer), u"long-ti");
}

} // namespace
