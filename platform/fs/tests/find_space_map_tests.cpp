// Searches, free space and mapped files.
#include <cstring>
#include <vector>

#include "platform/device/tests/device_test_support.h"

namespace {

using namespace handset::testing;
using handset::device::Volume;

// Runs one search to its end and returns the names in the order they came. The error is the one
// left by the call that stopped it: FindFirstFileW when nothing was opened, otherwise the last
// FindNextFileW. A pattern with matches is therefore expected to end in ERROR_NO_MORE_FILES, not
// in zero.
std::vector<std::string> Search(const WCHAR *pattern, DWORD *error)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    // The junk fill exposes fields a search leaves unwritten: dwOID would read 0xABABABAB below
    // instead of 0.
    std::memset(&data, 0xAB, sizeof data);
    HANDLE search = FindFirstFileW(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return names;
    }
    do {
        EXPECT_EQ(data.dwOID, 0u);
        names.push_back(Utf8(data.cFileName));
    } while (FindNextFileW(search, &data));
    *error = GetLastError();
    // Closed only after the error has been read, because another call may replace the last error.
    EXPECT_TRUE(FindClose(search));
    return names;
}

class Find : public ::testing::Test {
protected:
    // The names are created out of order and in mixed case, so the sorted lists expected below
    // cannot come from creation order. Byte order would fail too, as it puts C.jpg and Folder
    // before a.txt.
    void SetUp() override
    {
        for (const WCHAR *name : {u"\\My Documents\\b.TXT", u"\\My Documents\\a.txt", u"\\My Documents\\C.jpg",
                                  u"\\My Documents\\noext", u"\\My Documents\\x.tar.gz"})
            ASSERT_TRUE(PutFile(name, "data"));
        ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\Folder", nullptr));
    }
    handset::test::TemporaryDevice device_;
};

TEST_F(Find, PatternsAndOrder)
{
    using Names = std::vector<std::string>;
    // The rows fix the matching rules: case is ignored, *.* and n*.* also match noext, which has
    // no dot, and the star in *.gz spans the inner dot of x.tar.gz. A missing folder gives a
    // different error from a folder without matches, and a wildcard is refused anywhere but in the
    // last part.
    struct Row {
        const WCHAR *pattern;
        Names names;
        DWORD error;
    } rows[] = {
        {u"\\My Documents\\*", {"a.txt", "b.TXT", "C.jpg", "Folder", "noext", "x.tar.gz"}, ERROR_NO_MORE_FILES},
        {u"\\My Documents\\*.*", {"a.txt", "b.TXT", "C.jpg", "Folder", "noext", "x.tar.gz"}, ERROR_NO_MORE_FILES},
        {u"\\my documents\\*.TXT", {"a.txt", "b.TXT"}, ERROR_NO_MORE_FILES},
        {u"\\My Documents\\?.jpg", {"C.jpg"}, ERROR_NO_MORE_FILES},
        {u"\\My Documents\\*.gz", {"x.tar.gz"}, ERROR_NO_MORE_FILES},
        {u"\\My Documents\\n*.*", {"noext"}, ERROR_NO_MORE_FILES},
        {u"\\My Documents\\A.TXT", {"a.txt"}, ERROR_NO_MORE_FILES},
        {u"\\My Documents\\z*", {}, ERROR_FILE_NOT_FOUND},
        {u"\\My Documents\\none.txt", {}, ERROR_FILE_NOT_FOUND},
        {u"\\No Such\\*", {}, ERROR_PATH_NOT_FOUND},
        {u"\\My Documents\\", {}, ERROR_FILE_NOT_FOUND},
        {u"\\", {}, ERROR_FILE_NOT_FOUND},
        {u"\\*", {"My Documents", "Storage Card", "Windows"}, ERROR_NO_MORE_FILES},
        {u"\\My Documents\\a*\\*", {}, ERROR_INVALID_NAME},
    };
    for (const Row &row : rows) {
        DWORD error = 0;
        EXPECT_EQ(Search(row.pattern, &error), row.names) << Utf8(row.pattern);
        EXPECT_EQ(error, row.error) << Utf8(row.pattern);
    }
    // The card is listed as a folder of the root, so taking it out must drop that one name and
    // leave the others.
    ASSERT_TRUE(handset::test::SetCard(false));
    DWORD error = 0;
    EXPECT_EQ(Search(u"\\*", &error), (Names{"My Documents", "Windows"}));
}

TEST_F(Find, RecordsDescribeTheEntry)
{
    // 70000 does not fit in 16 bits: a size cut to that width would come out as 4464.
    std::string big(70000, 'x');
    ASSERT_TRUE(PutFile(u"\\My Documents\\big.bin", big));
    ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\big.bin", FILE_ATTRIBUTE_HIDDEN));
    WIN32_FIND_DATAW data;
    // The pattern leaves out b.TXT from the fixture, so big.bin is the only match and the next
    // call has to fail.
    HANDLE search = FindFirstFileW(u"\\My Documents\\b*.bin", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.nFileSizeLow, 70000u);
    EXPECT_FALSE(FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(search);
    search = FindFirstFileW(u"\\Stor*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY);
    FindClose(search);
}

TEST(FreeSpace, HostFiguresOrTheVolumeSetting)
{
    handset::test::TemporaryDevice device;
    ULARGE_INTEGER available{}, total{}, totalFree{};
    // Nothing is set yet, so the figures are the host's and unknown here; only their order can be
    // checked.
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\My Documents", &available, &total, &totalFree));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(available.QuadPart, totalFree.QuadPart);
    EXPECT_LE(totalFree.QuadPart, total.QuadPart);

    // 5 GiB needs more than 32 bits. If the high half were lost, it would read as 1 GiB.
    const ULONGLONG fiveGiB = 5ULL << 30;
    handset::test::SetVolumeFree(Volume::Card, fiveGiB);
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\Storage Card\\", &available, nullptr, &totalFree));
    EXPECT_EQ(available.QuadPart, fiveGiB);
    EXPECT_EQ(totalFree.QuadPart, fiveGiB);
    ASSERT_TRUE(PutFile(u"\\Storage Card\\used.bin", std::string(1000, 'u')));
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\Storage Card", &available, nullptr, nullptr));
    // Files on the card count against the setting: 5368709120 less the 1000 bytes just written is
    // 5368708120.
    EXPECT_EQ(available.QuadPart, fiveGiB - 1000);
    // Main memory keeps the host's figures.
    ULARGE_INTEGER mainFree{};
    // A null path asks about main memory. Its true figure is unknown, so the test only shows that
    // the card's figure did not leak into it.
    ASSERT_TRUE(GetDiskFreeSpaceExW(nullptr, &mainFree, nullptr, nullptr));
    EXPECT_NE(mainFree.QuadPart, fiveGiB - 1000);

    ASSERT_TRUE(handset::test::SetCard(false));
    EXPECT_FALSE(GetDiskFreeSpaceExW(u"\\Storage Card", &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FreeSpace, OnlyADecimalByteCountSetsIt)
{
    handset::test::TemporaryDevice device;
    ULARGE_INTEGER host{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\", &host, nullptr, nullptr));
    // The second row is the largest 64-bit count; one more, in the sixth, would wrap to 0. The
    // bytes field is compared only where taken is true.
    struct Row {
        const char *setting;
        bool taken;
        ULONGLONG bytes;
    } rows[] = {
        {"0", true, 0},
        {"18446744073709551615", true, ~0ULL},
        // Anything else leaves the host's figures, rather than a huge or wrapped count.
        {"-5", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"18446744073709551616", false, 0},
        {"5k", false, 0},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(handset::device::WriteSetting("free.main", row.setting));
        ULARGE_INTEGER available{};
        ASSERT_TRUE(GetDiskFreeSpaceExW(u"\\", &available, nullptr, nullptr)) << row.setting;
        // The host's free space can change between calls, so a refused setting is held to a bound
        // instead of an exact figure. Reading -5 as unsigned would give 18446744073709551611, far
        // above 2 to the power 62, and so would a count left over from the second row.
        if (row.taken)
            EXPECT_EQ(available.QuadPart, row.bytes) << row.setting;
        else
            EXPECT_LT(available.QuadPart, 1ULL << 62) << row.setting;
    }
}

class Mapping : public ::testing::Test {
protected:
    handset::test::TemporaryDevice device_;
};

TEST_F(Mapping, AViewOfTheWholeFileOutlivesItsHandles)
{
    ASSERT_TRUE(PutFile(u"\\My Documents\\map.bin", "mapped bytes"));
    HANDLE file = CreateFileForMappingW(u"\\My Documents\\map.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Zero for both size halves means the file's own size; likewise, a zero length in
    // MapViewOfFile maps through to the end.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const char *view = static_cast<const char *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // Both handles go before the bytes are read, so the view alone has to keep the file's contents
    // reachable.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(std::string(view, 12), "mapped bytes");
    // While the view lasts the file is in use.
    EXPECT_FALSE(DeleteFileW(u"\\My Documents\\map.bin"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The first call ends the view, so the second finds nothing at that address, and the delete
    // refused above now succeeds.
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_TRUE(DeleteFileW(u"\\My Documents\\map.bin"));
}

TEST_F(Mapping, AnEmptyFileCannotBeMapped)
{
    ASSERT_TRUE(PutFile(u"\\My Documents\\empty.bin", ""));
    HANDLE file = CreateFileForMappingW(u"\\My Documents\\empty.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                        nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The mapping takes its size from the file, which here is zero. Failure is a null handle,
    // unlike the INVALID_HANDLE_VALUE of the open call.
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
    CloseHandle(file);
}

TEST_F(Mapping, OtherUsesFailLoudly)
{
    // The abort switch outlives this test, so its value is saved here and put back at the end. It
    // is off in between so that the refused calls return and their results can be checked.
    bool aborts = handset::test::UnsupportedAborts();
    handset::test::SetUnsupportedAborts(false);
    ASSERT_TRUE(PutFile(u"\\My Documents\\map.bin", "bytes"));
    HANDLE file = CreateFileForMappingW(u"\\My Documents\\map.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                        nullptr);
    EXPECT_EQ(CreateFileMappingW(file, nullptr, 0x04 /* read and write */, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, u"named"), nullptr);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    // The 1 is the low half of the offset: a view that does not start at the beginning of the file
    // is refused.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 1, 0), nullptr);
    CloseHandle(mapping);
    CloseHandle(file);
    handset::test::SetUnsupportedAborts(aborts);
}

} // namespace
