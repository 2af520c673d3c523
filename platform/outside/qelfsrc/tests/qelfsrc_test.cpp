// QelFSrc's five functions: device paths in any letter case, files too big
// for 32-bit positions, and a NULL handle that every function survives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "handset/diag.h"
#include "handset/test/device.h"
#include "platform/outside/qelfsrc/qelfsrc.h"

namespace {

// Each test gets its own temporary device and a freshly filled function table, so the tests share
// no files.
class QelFSrc : public testing::Test {
protected:
    void SetUp() override { SetupFileSourcePointers(&f_); }
    // A file of `size` bytes under "My Documents", sparse where it is large.
    void Make(const std::string &name, long long size, const std::string &start = "")
    {
        // The inner block closes the stream and so flushes the start text before truncate sets the
        // final length. Truncate cuts or extends to that length, and an extension reads as zeros
        // without being written out.
        std::string path = device_.Root() + "/My Documents/" + name;
        { std::ofstream out(path, std::ios::binary); out << start; }
        ASSERT_EQ(truncate(path.c_str(), size), 0);
    }
    handset::test::TemporaryDevice device_;
    FILESOURCEPOINTERS f_{};
};

TEST_F(QelFSrc, OpensADevicePathInAnyLetterCase)
{
    Make("Photo.JPG", 5, "abcde");
    void *handle = f_.open(u"\\MY DOCUMENTS\\photo.jpg", u"rb");
    ASSERT_NE(handle, nullptr);
    char bytes[8] = {};
    // Eight bytes are asked for and the file has five. The three bytes left at zero end the string
    // for the next comparison.
    EXPECT_EQ(f_.read(bytes, 1, 8, handle), 5u);
    EXPECT_EQ(std::string(bytes), "abcde");
    // Two back from the end of five bytes is offset 3; one forward from there is 4.
    EXPECT_EQ(f_.seek(handle, -2, 2), 0);
    EXPECT_EQ(f_.tell(handle), 3);
    EXPECT_EQ(f_.seek(handle, 1, 1), 0);
    EXPECT_EQ(f_.tell(handle), 4);
    // Origin 7 is none of the three known ones and must be refused.
    EXPECT_EQ(f_.seek(handle, 0, 7), -1);
    EXPECT_EQ(f_.close(handle), 0);
}

TEST_F(QelFSrc, RefusesWhatItCannotRead)
{
    // The two sizes sit on either side of the limit: 0x7FFFFFFF is the largest signed 32-bit
    // value, and one byte more no longer fits.
    Make("largest.bin", 0x7FFFFFFFLL);
    Make("too-large.bin", 0x80000000LL);
    struct Row {
        const WCHAR *path;
        bool opens;
    };
    const Row rows[] = {
        {u"\\My Documents\\largest.bin", true},
        {u"\\My Documents\\too-large.bin", false},   // 2 GiB: its size would not fit
        {u"\\My Documents", false},                  // a folder
        {u"\\My Documents\\missing.gif", false},
        {u"\\nowhere\\missing.gif", false},
        {nullptr, false},
    };
    for (const Row &row : rows) {
        void *handle = f_.open(row.path, u"rb");
        EXPECT_EQ(handle != nullptr, row.opens) << (row.path ? "a path" : "NULL");
        if (handle) {
            // The end of the largest file is the highest position that can be told, so seek and
            // tell are tried right at the limit.
            EXPECT_EQ(f_.seek(handle, 0, 2), 0);
            EXPECT_EQ(f_.tell(handle), 0x7FFFFFFF);
            f_.close(handle);
        }
    }
}

TEST_F(QelFSrc, ANullHandleFailsSafely)
{
    char bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(f_.read(bytes, 1, 4, nullptr), 0u);
    // A refused read must leave the caller's buffer as it was.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(f_.seek(nullptr, 0, 0), -1);
    EXPECT_EQ(f_.tell(nullptr), -1);
    EXPECT_EQ(f_.close(nullptr), -1);
}

TEST_F(QelFSrc, HonoursReadingOnly)
{
    Make("a.gif", 3, "GIF");
    // Asking for "wb" takes the unsupported path, which would end the test program unless aborting
    // is switched off. It is switched on again for later tests.
    handset::test::SetUnsupportedAborts(false);
    EXPECT_EQ(f_.open(u"\\My Documents\\a.gif", u"wb"), nullptr);
    handset::test::SetUnsupportedAborts(true);
}

} // namespace
