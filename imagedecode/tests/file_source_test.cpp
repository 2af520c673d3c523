// The file source over QelFSrc: what Open raises and when it calls the file
// functions, sizes and reads at the end, and device paths in any letter case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handset/fs.h"
#include "handset/test/device.h"
#include "imagedecode/file_data_source2.h"
#include "imagedecode/tests/test_support.h"

namespace {

using pixread_test::Caught;
using pixread_test::Describe;
using pixread_test::MakeError;

// Spy functions: each call is journalled; open gives handle 1 when the
// scripted answer says so.
struct Spy {
    // In call order, with the arguments as text, so a whole sequence can be compared at once.
    std::vector<std::string> calls;
    bool opens = true;
    int size = 10;
    // Kept by SpySeek and reported by SpyTell, which lets the source measure the size of a file
    // that does not exist.
    int position = 0;
};
// The function table takes plain functions, which cannot carry state, so they find their spy here.
// One spy is active at a time, and it must outlive its source because the destructor may still
// call SpyClose.
Spy *g_spy = nullptr;

void *SpyOpen(const WCHAR *, const WCHAR *)
{
    g_spy->calls.push_back("open");
    // The handle is just a non-null mark. The spies ignore it and nothing may dereference it.
    return g_spy->opens ? reinterpret_cast<void *>(1) : nullptr;
}
int SpySeek(void *, LONG offset, int origin)
{
    g_spy->calls.push_back("seek " + std::to_string(offset) + " " + std::to_string(origin));
    // Origins are 0 for the start, 1 for the current position and 2 for the end. With the default
    // size, seek 0 2 sets the position to 10, and the tell after it reports 10.
    g_spy->position = origin == 2 ? g_spy->size + offset : origin == 1 ? g_spy->position + offset : offset;
    return 0;
}
size_t SpyRead(void *, size_t, size_t count, void *)
{
    g_spy->calls.push_back("read " + std::to_string(count));
    // No data is given and the buffer is left alone; the tests that use the spy look at the calls,
    // not at the bytes.
    return 0;
}
int SpyClose(void *)
{
    g_spy->calls.push_back("close");
    return 0;
}
LONG SpyTell(void *)
{
    g_spy->calls.push_back("tell");
    return g_spy->position;
}

// Replaces the function table before Open can run, so even the first open goes to the spy.
class SpiedSource : public CFileDataSource2 {
public:
    explicit SpiedSource(Spy *spy)
    {
        g_spy = spy;
        m_functions = FILESOURCEPOINTERS{&SpyOpen, &SpySeek, &SpyRead, &SpyClose, &SpyTell};
    }
};

// The two journals are cumulative: the one taken after the delete repeats the calls of Open and
// adds what the destructor did.
struct OpenRow {
    const char *name;
    const WCHAR *path;
    bool opens;
    std::optional<pixread_test::Error> error;
    std::vector<std::string> callsAfterOpen;   // the journal once Open returned
    std::vector<std::string> callsAfterDelete;
};

// Bad paths must be refused before a file function is called. A failed open gets no close, since
// there is no handle, while a good one is measured by seeking to the end and then rewound.
TEST(FileSource, OpenCallsTheFunctionsOnlyWhenItMay)
{
    const std::vector<OpenRow> rows = {
        {"null path", nullptr, true, MakeError(IDS_ERR_INVALID_ARG), {}, {}},
        {"empty path", u"", true, MakeError(IDS_ERR_INVALID_ARG), {}, {}},
        {"missing file", u"\\My Documents\\missing.jpg", false, MakeError(IDS_ERR_FILE_NOT_FOUND), {"open"}, {"open"}},
        {"opens", u"\\My Documents\\a.jpg", true, std::nullopt,
         {"open", "seek 0 2", "tell", "seek 0 0"},
         {"open", "seek 0 2", "tell", "seek 0 0", "close"}},
    };
    for (const OpenRow &row : rows) {
        SCOPED_TRACE(row.name);
        Spy spy;
        spy.opens = row.opens;
        // On the heap, so that the test chooses when the destructor runs and can read the journal
        // on both sides of it.
        auto *source = new SpiedSource(&spy);
        auto error = Caught([&] { source->Open(row.path); });
        EXPECT_EQ(Describe(error), Describe(row.error));
        EXPECT_EQ(spy.calls, row.callsAfterOpen);
        EXPECT_EQ(source->GetSize(), row.error ? 0 : spy.size);
        delete source;
        EXPECT_EQ(spy.calls, row.callsAfterDelete);
    }
}

TEST(FileSource, ReadsAndSeeksGoStraightToTheFunctions)
{
    Spy spy;
    SpiedSource source(&spy);
    ASSERT_FALSE(Caught([&] { source.Open(u"\\a.gif"); }));
    // Drops the calls made by Open, so that the journal shows those of the reads and seeks alone.
    spy.calls.clear();
    // The null buffer is allowed because a count of 0 or less must return before the buffer
    // matters.
    EXPECT_EQ(source.Read(nullptr, 0), 0);
    EXPECT_EQ(source.Read(nullptr, -5), 0);
    EXPECT_EQ(source.Seek(4, 3), -1);
    EXPECT_EQ(source.Seek(4, -1), -1);
    EXPECT_TRUE(spy.calls.empty()) << "counts of 0 or less and bad origins make no call";
    char buffer[4];
    source.Read(buffer, 4);
    source.Seek(3, 1);
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"read 4", "seek 3 1"}));
    // A second Open lets go of the first handle.
    spy.calls.clear();
    ASSERT_FALSE(Caught([&] { source.Open(u"\\b.gif"); }));
    // The old handle is closed before the new file is opened, so it is not leaked.
    EXPECT_EQ(spy.calls.front(), "close");
}

TEST(FileSource, NeverOpenedHasAnEmptyPath)
{
    CFileDataSource2 source;
    // Must hold before the next line, since building a string from a null pointer is undefined.
    ASSERT_NE(source.GetPath(), nullptr);
    EXPECT_EQ(std::u16string(source.GetPath()), u"");
    EXPECT_EQ(source.GetSize(), 0);
}

// Each test gets its own fixture object and so its own device folder; files from one test are not
// seen by another.
class DeviceFileSource : public testing::Test {
protected:
    void Put(const std::string &name, const pixread_test::Bytes &bytes)
    {
        pixread_test::WriteFile(device_.Root() + "/My Documents/" + name, bytes);
    }
    handset::test::TemporaryDevice device_;
};

TEST_F(DeviceFileSource, ReadsAcrossTheEndAndSeeksThroughQelFSrc)
{
    // Each byte equals its own position, so a value read back shows where the read began.
    Put("Ten.bin", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    CFileDataSource2 source;
    ASSERT_FALSE(Caught([&] { source.Open(u"\\my documents\\TEN.BIN"); })) << "any letter case reaches the file";
    EXPECT_EQ(source.GetSize(), 10);
    EXPECT_EQ(source.Tell(), 0);
    // The path is kept as the caller spelled it, not as the file is named on the device.
    EXPECT_EQ(std::u16string(source.GetPath()), u"\\my documents\\TEN.BIN");

    BYTE buffer[8] = {};
    EXPECT_EQ(source.Seek(6, 0), 0);
    // Ten bytes less position 6 leaves 4, although 8 were asked for.
    EXPECT_EQ(source.Read(buffer, 8), 4) << "a read across the end gives what is left";
    EXPECT_EQ(buffer[0], 6);
    EXPECT_EQ(buffer[3], 9);
    EXPECT_EQ(source.Read(buffer, 8), 0) << "past the end";
    // Three back from the end of 10 is position 7. The later seek of 1 from there reaches 8, which
    // is the value read last.
    EXPECT_EQ(source.Seek(-3, 2), 0);
    EXPECT_EQ(source.Tell(), 7);
    EXPECT_EQ(source.Seek(2, 3), -1);
    EXPECT_EQ(source.Tell(), 7) << "origin 3 leaves the position";
    EXPECT_EQ(source.Seek(1, 1), 0);
    EXPECT_EQ(source.Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 8);
}

// A file without bytes is not an error for Open, and its type comes out unknown in spite of the
// .jpg name.
TEST_F(DeviceFileSource, AnEmptyFileOpensWithSizeZeroAndTypeUnknown)
{
    Put("empty.jpg", {});
    CFileDataSource2 source;
    ASSERT_FALSE(Caught([&] { source.Open(u"\\My Documents\\empty.jpg"); }));
    EXPECT_EQ(source.GetSize(), 0);
    EXPECT_EQ(CDecoderBase2::GetFileType(&source), FILETYPE_UNKNOWN);
}

TEST_F(DeviceFileSource, FoldersAndMissingFilesDoNotOpen)
{
    for (const WCHAR *path : {u"\\My Documents", u"\\My Documents\\none.gif", u"\\no folder\\none.gif"}) {
        CFileDataSource2 source;
        auto error = Caught([&] { source.Open(path); });
        EXPECT_EQ(Describe(error), Describe(MakeError(IDS_ERR_FILE_NOT_FOUND)));
        // A null handle after the failure means that the destructor has nothing to close.
        EXPECT_EQ(source.m_handle, nullptr);
        EXPECT_EQ(std::u16string(source.GetPath()), path) << "the path stays after a failed open";
    }
}

} // namespace
