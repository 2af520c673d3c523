// The camera program's data sources: bounds, pointers into the data, opening
// a mapped file and attaching a block.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/disk_file.h"
#include "foundation/error_ids.h"
#include "foundation/mapped_file_source.h"
#include "foundation/memory_source.h"
#include "foundation/try_chain.h"
#include "handset/handset.h"
#include "handset/test/device.h"

namespace {

// Returns the message id of the error that action raised, or 0 when it raised nothing. The id is
// copied inside the handler, as the error may be deleted when the TRY ends.
DWORD Raised(const std::function<void()> &action)
{
    DWORD id = 0;
    YX_TRY { action(); }
    YX_CATCH(e) { id = e->messageId; }
    YX_END_TRY
    return id;
}

// Each byte holds its own offset, so a byte that was read tells where the source stood.
const BYTE kBytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Each row puts a source over the ten bytes at one position, makes one move and checks both the
// error and the position after it. A refused move must leave the position alone. The rows at the
// 32-bit limits guard the bounds check against wrapping: 4 + 0xFFFFFFFF comes to 3 in 32 bits and
// would look like a position inside the data.
TEST(DataSource, MovesAreCheckedBeforeTheyAreMade)
{
    constexpr DWORD E = IDS_ERR_END_OF_DATA;
    struct Row {
        const char *what;
        DWORD from;                                  // position before
        // Skip and the ReadPtr calls return the pointer to the bytes they consumed. Seek is
        // followed by GetCurrent only to give its row the same signature. The rows show the
        // origins: 0 counts from the start, 2 from the end, and 1 from the current position, as
        // does the unknown value 7.
        std::function<const BYTE *(CMemorySource &)> move;
        DWORD raised;
        DWORD position;                              // after
    } rows[] = {
        {"Skip to exactly the size", 4, [](CMemorySource &s) { return s.Skip(6); }, 0, 10},
        {"Skip one further", 4, [](CMemorySource &s) { return s.Skip(7); }, E, 4},
        {"Skip(0xFFFFFFFF)", 4, [](CMemorySource &s) { return s.Skip(0xFFFFFFFFu); }, E, 4},
        {"ReadPtr4 with 3 left", 7, [](CMemorySource &s) { return s.ReadPtr4(); }, E, 7},
        {"ReadPtr4 with 4 left", 6, [](CMemorySource &s) { return s.ReadPtr4(); }, 0, 10},
        {"ReadPtr1", 9, [](CMemorySource &s) { return s.ReadPtr1(); }, 0, 10},
        {"ReadPtr2 at the end", 10, [](CMemorySource &s) { return s.ReadPtr2(); }, E, 10},
        {"ReadPtrN(0)", 3, [](CMemorySource &s) { return s.ReadPtrN(0); }, 0, 3},
        {"ReadPtrN(7)", 3, [](CMemorySource &s) { return s.ReadPtrN(7); }, 0, 10},
        {"Seek(-1, 0)", 3, [](CMemorySource &s) { s.Seek(-1, 0); return s.GetCurrent(); }, E, 3},
        {"Seek(1, 2)", 3, [](CMemorySource &s) { s.Seek(1, 2); return s.GetCurrent(); }, E, 3},
        {"Seek(0, 2)", 3, [](CMemorySource &s) { s.Seek(0, 2); return s.GetCurrent(); }, 0, 10},
        {"Seek(-10, 2)", 3, [](CMemorySource &s) { s.Seek(-10, 2); return s.GetCurrent(); }, 0, 0},
        {"Seek(-11, 2)", 3, [](CMemorySource &s) { s.Seek(-11, 2); return s.GetCurrent(); }, E, 3},
        {"Seek(-4, 1) from 10", 10, [](CMemorySource &s) { s.Seek(-4, 1); return s.GetCurrent(); }, 0, 6},
        {"Seek(-4, 7) counts as current", 10, [](CMemorySource &s) { s.Seek(-4, 7); return s.GetCurrent(); }, 0, 6},
        {"Seek(INT32_MIN, 1)", 10, [](CMemorySource &s) { s.Seek(INT32_MIN, 1); return s.GetCurrent(); }, E, 10},
        {"Seek(INT32_MAX, 1)", 10, [](CMemorySource &s) { s.Seek(INT32_MAX, 1); return s.GetCurrent(); }, E, 10},
        {"Seek(INT32_MAX, 2)", 0, [](CMemorySource &s) { s.Seek(INT32_MAX, 2); return s.GetCurrent(); }, E, 0},
        {"SeekToBegin", 6, [](CMemorySource &s) { s.SeekToBegin(); return s.GetCurrent(); }, 0, 0},
        {"SeekToEnd", 6, [](CMemorySource &s) { s.SeekToEnd(); return s.GetCurrent(); }, 0, 10},
    };
    for (const Row &row : rows) {
        // A new source for each row keeps one row's outcome from reaching the next.
        CMemorySource source;
        source.Attach(kBytes, sizeof kBytes);
        source.Seek(static_cast<LONG>(row.from), 0);
        const BYTE *before = source.GetCurrent();
        const BYTE *got = nullptr;
        // got is assigned only when the move returns, so it stays null after a raise.
        EXPECT_EQ(Raised([&] { got = row.move(source); }), row.raised) << row.what;
        EXPECT_EQ(source.GetPosition(), row.position) << row.what;
        // The pointer always stands on the position, refused move or not.
        EXPECT_EQ(source.GetCurrent(), kBytes + row.position) << row.what;
        // rfind with start 0 tests whether the name begins with "Seek". Those rows return the
        // pointer after the move, so comparing it with the one before would be wrong.
        if (row.raised == 0 && std::string(row.what).rfind("Seek", 0) != 0) {
            EXPECT_EQ(got, before) << row.what << ": the consumed bytes' pointer";
        }
        // len goes in as the wanted length and comes out as what is left: 6 at position 4, and 0
        // at position 10. In the last case the pointer stands one past the data and must not be
        // read through.
        DWORD len = 1024;
        EXPECT_EQ(source.GetBuffer(len), kBytes + row.position);
        EXPECT_EQ(len, 10 - row.position) << row.what;
    }
}

// The length is only ever lowered: with 6 bytes left, 1024 becomes 6 but 2 stays 2. The caller
// moves on with Skip or a read, since GetBuffer leaves the position at 4.
TEST(DataSource, GetBufferLowersTheLengthAndMovesNothing)
{
    CMemorySource source;
    source.Attach(kBytes, sizeof kBytes);
    source.Skip(4);
    DWORD len = 1024;
    EXPECT_EQ(source.GetBuffer(len), kBytes + 4);
    EXPECT_EQ(len, 6u);
    len = 2;
    EXPECT_EQ(source.GetBuffer(len), kBytes + 4);
    EXPECT_EQ(len, 2u);
    EXPECT_EQ(source.GetPosition(), 4u);
    EXPECT_EQ(source.GetSize(), 10u);
}

TEST(DataSource, AttachAndReset)
{
    CMemorySource source;
    // A null block and a zero size are both refused with the same error, and the source can still
    // be attached afterwards.
    EXPECT_EQ(Raised([&] { source.Attach(nullptr, 10); }), static_cast<DWORD>(IDS_ERR_INVALID_ARG));
    EXPECT_EQ(Raised([&] { source.Attach(kBytes, 0); }), static_cast<DWORD>(IDS_ERR_INVALID_ARG));
    source.Attach(kBytes, sizeof kBytes);
    source.Skip(3);
    source.Reset();
    // The old size and position stay until the next Attach; the block is gone.
    EXPECT_EQ(source.GetSize(), 10u);
    EXPECT_EQ(source.GetPosition(), 3u);
    // After Reset only the null pointer shows that there is no block; size and position still look
    // usable.
    EXPECT_EQ(source.GetCurrent(), nullptr);
    // A new Attach starts again at position 0, so the first byte read is the one at offset 2 of
    // the array.
    source.Attach(kBytes + 2, 4);
    EXPECT_EQ(source.GetPosition(), 0u);
    EXPECT_EQ(*source.ReadPtr1(), 2);
}

// Compares addresses, not texts: a source without a name hands out one shared empty string. The
// pointers are used after both sources and both threads have ended, so that string must outlive
// them.
TEST(DataSource, TheEmptyNameIsSharedOnEveryThread)
{
    const CWideString *seen[2] = {};
    // Each thread writes its own array element, so no lock is needed, and the joins make both
    // writes visible before they are compared.
    std::thread first([&] {
        CMemorySource source;
        seen[0] = &source.GetName();
    });
    std::thread second([&] {
        CMemorySource source;
        seen[1] = &source.GetName();
    });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_TRUE(seen[0]->IsEmpty());
}

// Every test gets its own temporary device, so files from one test are not there in the next.
class MappedFile : public ::testing::Test {
protected:
    // Replaces a file of that name. The handle is opened without sharing and must be closed before
    // a source can open the file. Empty content leaves a file of 0 bytes.
    static void Put(const WCHAR *path, const std::string &content)
    {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &done, nullptr);
        CloseHandle(file);
    }
    handset::test::TemporaryDevice device_;
};

TEST_F(MappedFile, OpenRefusals)
{
    Put(u"\\My Documents\\empty.gif", "");
    struct Row {
        const WCHAR *path;
        DWORD raised;
    } rows[] = {
        {nullptr, IDS_ERR_INVALID_ARG},
        {u"", IDS_ERR_INVALID_ARG},
        {u"\\My Documents", IDS_ERR_FILE_NOT_FOUND},
        {u"\\My Documents\\missing.gif", IDS_ERR_FILE_NOT_FOUND},
        {u"\\My Documents\\empty.gif", IDS_ERR_FILE_IO}, // an empty file cannot be mapped
    };
    for (const Row &row : rows) {
        CMappedFileSource source;
        EXPECT_EQ(Raised([&] { source.Open(row.path); }), row.raised)
            << (row.path ? handset::text::ToUtf8(row.path) : "NULL");
        // A refused Open still keeps the path it was given, so a handler can name the file. The
        // null and empty rows have no path to compare.
        if (row.path && row.path[0]) {
            EXPECT_EQ(std::u16string(source.GetName().GetString()), std::u16string(row.path));
        }
    }
}

TEST_F(MappedFile, AFixtureReadInPlace)
{
    const char bytes[] = "GIF89a\x10\x00\x20\x00rest of it";
    // The length is given explicitly because the data contains zero bytes; built from the pointer
    // alone, the string would end after 7 bytes. The last byte, the literal's own NUL, is left
    // out, which gives 20 bytes.
    std::string fixture(bytes, sizeof bytes - 1);
    Put(u"\\My Documents\\frame.gif", fixture);
    CMappedFileSource source;
    // The path differs from the stored one in case: the file is found all the same, and the name
    // is kept as it was given here.
    source.Open(u"\\my documents\\FRAME.GIF");
    EXPECT_EQ(source.GetSize(), fixture.size());
    DWORD len = 1024;
    const BYTE *window = source.GetBuffer(len);
    ASSERT_EQ(len, fixture.size());
    EXPECT_EQ(std::memcmp(window, fixture.data(), len), 0);
    const BYTE *magic = source.ReadPtrN(6);
    EXPECT_EQ(magic, window); // a pointer into the mapping, not a copy
    const BYTE *width = source.ReadPtr2();
    // The width follows the 6 signature bytes with its low byte first: 0x10 | (0x00 << 8) is 16.
    // Reading it moves the position from 6 to 8.
    EXPECT_EQ(width[0] | (width[1] << 8), 0x10);
    EXPECT_EQ(source.GetPosition(), 8u);
    // Two bytes before the end of 20 is position 18, where the last two letters stand.
    source.Seek(-2, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(source.ReadPtr2()), 2), "it");
    // While the source holds the file, the camera build's EXIF reader cannot open it exclusively.
    CDiskFile exif;
    EXPECT_FALSE(exif.Open(u"\\My Documents\\frame.gif", 0x0000, nullptr));
    // Close unmaps the data, so window, magic and width must not be read from here on. Size and
    // pointer are cleared, but the name stays.
    source.Close();
    EXPECT_EQ(source.GetSize(), 0u);
    EXPECT_EQ(source.GetCurrent(), nullptr);
    EXPECT_EQ(std::u16string(source.GetName().GetString()), u"\\my documents\\FRAME.GIF");
    EXPECT_TRUE(exif.Open(u"\\My Documents\\frame.gif", 0x0000, nullptr));
}

TEST_F(MappedFile, SizesThatCannotBeTrustedRaise)
{
    Put(u"\\My Documents\\small.bin", "small");
    CMappedFileSource failedSize;
    handset::test::FailCall("GetFileSize", u"\\", ERROR_GEN_FAILURE);
    EXPECT_EQ(Raised([&] { failedSize.Open(u"\\My Documents\\small.bin"); }), static_cast<DWORD>(IDS_ERR_FILE_IO));
    // The handle got before the failure stays until Close: the file is still in use.
    EXPECT_FALSE(DeleteFileW(u"\\My Documents\\small.bin"));
    failedSize.Close();
    EXPECT_TRUE(DeleteFileW(u"\\My Documents\\small.bin"));

    // 4 GiB and 16 bytes (sparse): the low 32 bits must not pass for the size.
    HANDLE file = CreateFileW(u"\\My Documents\\huge.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    // The size is set as two halves, 1 x 4294967296 + 16. A check of the low half alone would
    // accept the file as 16 bytes long.
    LONG high = 1;
    SetFilePointer(file, 16, &high, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
    CMappedFileSource huge;
    EXPECT_EQ(Raised([&] { huge.Open(u"\\My Documents\\huge.bin"); }), static_cast<DWORD>(IDS_ERR_FILE_IO));
    EXPECT_EQ(huge.GetSize(), 0u);

    Put(u"\\My Documents\\map.bin", "bytes");
    // Each round stops Open one step later, with the file handle or also the mapping handle
    // already held. There is no Close here, so the source's destructor at the end of the round has
    // to release them; otherwise the delete below would fail.
    for (const char *call : {"CreateFileMappingW", "MapViewOfFile"}) {
        CMappedFileSource source;
        handset::test::FailCall(call, u"\\", ERROR_NOT_ENOUGH_MEMORY);
        EXPECT_EQ(Raised([&] { source.Open(u"\\My Documents\\map.bin"); }), static_cast<DWORD>(IDS_ERR_FILE_IO)) << call;
    }
    EXPECT_TRUE(DeleteFileW(u"\\My Documents\\map.bin")); // the destructors closed what was got
}

} // namespace
