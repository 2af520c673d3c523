// Path and file-name functions: both forms of every cutting function, the
// file-name check, splitting and fields, and find data on a small tree.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/error_ids.h"
#include "foundation/path_names.h"
#include "foundation/try_chain.h"
#include "handset/handset.h"
#include "handset/test/device.h"
#include "handset/test/memory.h"

namespace {

// Takes the length from the string object instead of stopping at a NUL, so a wrong stored length
// shows up in comparisons.
std::u16string S(const CWideString &text) { return std::u16string(text.GetString(), text.GetLength()); }

// Selects which cutting function a row exercises. The two folder values differ only in whether the
// trailing separator is kept, and the failure trace prints the value as a number from 0 to 4.
enum class Part { Name, Title, Folder, FolderNoSeparator, Extension };

void StringForm(Part part, LPCWSTR path, CWideString &out)
{
    switch (part) {
    case Part::Name: GetPathFileName(out, path); break;
    case Part::Title: GetPathFileTitle(out, path); break;
    case Part::Folder: GetPathFolder(out, path, FALSE); break;
    case Part::FolderNoSeparator: GetPathFolder(out, path, TRUE); break;
    case Part::Extension: GetPathExtension(out, path); break;
    }
}

// Calls the same cuts as StringForm, but into a caller's buffer. The size counts characters
// including the terminating NUL, so one table of expected texts can serve both forms.
void BufferForm(Part part, LPWSTR buffer, LPCWSTR path, int size)
{
    switch (part) {
    case Part::Name: GetPathFileNameRaw(buffer, path, size); break;
    case Part::Title: GetPathFileTitleRaw(buffer, path, size); break;
    case Part::Folder: GetPathFolderRaw(buffer, path, FALSE, size); break;
    case Part::FolderNoSeparator: GetPathFolderRaw(buffer, path, TRUE, size); break;
    case Part::Extension: GetPathExtensionRaw(buffer, path, size); break;
    }
}

// The rows fix some uneven rules. A name starts after the last backslash, slash or colon. A title
// loses its last extension, but a leading dot is kept, so ".profile" stays whole. The extension is
// sought in the whole path, so "\a.b\c" gives "b\c", and a path without a dot comes back complete.
// A folder request on a path without a separator also returns the whole path.
TEST(PathNames, PartsOfPathsInBothForms)
{
    struct Row {
        Part part;
        const WCHAR *path;
        const WCHAR *expected;
    } rows[] = {
        {Part::Title, u"\\a.b\\c", u"c"},
        {Part::Extension, u"\\a.b\\c", u"b\\c"},
        {Part::Extension, u"abc", u"abc"},
        {Part::Folder, u"abc", u"abc"},
        {Part::FolderNoSeparator, u"abc", u"abc"},
        {Part::Folder, u"\\x\\y.jpg", u"\\x\\"},
        {Part::FolderNoSeparator, u"\\x\\y.jpg", u"\\x"},
        {Part::Name, u"\\x\\y.jpg", u"y.jpg"},
        {Part::Title, u"\\x\\y.jpg", u"y"},
        {Part::Name, u"A:b", u"b"},
        {Part::Name, u"a/b", u"b"},
        {Part::Title, u".profile", u".profile"},
        {Part::Title, u"a.tar.gz", u"a.tar"},
        {Part::Extension, u"a.tar.gz", u"gz"},
        {Part::Name, u"\\x\\a:b", u"b"},
        {Part::Folder, u"\\x", u"\\"},
        {Part::FolderNoSeparator, u"\\x", u""},
        {Part::Name, u"\\My Documents\\", u""},
        {Part::Folder, u"\\My Documents\\", u"\\My Documents\\"},
        {Part::Name, u"", u""},
        {Part::Extension, u"", u""},
        {Part::Title, u"\\dir.d\\.hidden", u".hidden"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(handset::text::ToUtf8(row.path) + " part " + std::to_string(static_cast<int>(row.part)));
        std::u16string expected = row.expected;
        // Starts with text in it, so rows expecting an empty result show that the old content is
        // replaced.
        CWideString out(u"old");
        StringForm(row.part, row.path, out);
        EXPECT_EQ(S(out), expected);
        // Buffer form: exactly enough, too small, and size 0.
        WCHAR buffer[300];
        // One more than the text length is the smallest size that loses nothing: "y.jpg" needs 6.
        BufferForm(row.part, buffer, row.path, static_cast<int>(expected.size()) + 1);
        EXPECT_EQ(std::u16string(buffer), expected);
        // A buffer too small cuts the text and still terminates it: "y.jpg" gives "", "y" and "y."
        // for sizes 1, 2 and 3. The buffer is refilled with marks each time, so a write at index
        // size or an earlier round's text can't go unnoticed.
        for (int size : {1, 2, 3}) {
            std::fill(std::begin(buffer), std::end(buffer), u'#');
            BufferForm(row.part, buffer, row.path, size);
            EXPECT_EQ(std::u16string(buffer), expected.substr(0, static_cast<size_t>(size) - 1)) << "size " << size;
            EXPECT_EQ(buffer[size], u'#') << "wrote past size " << size;
        }
        // With size 0 there is no room even for the NUL, so the first character must stay
        // untouched.
        buffer[0] = u'#';
        BufferForm(row.part, buffer, row.path, 0);
        EXPECT_EQ(buffer[0], u'#');
    }
}

// Paths of zero or one character come back unchanged, so "a" gets no backslash. Longer ones gain
// one unless they already end in it, with one exception: the bare "\\" prefix gets a third.
TEST(PathNames, AddBackslash)
{
    struct Row {
        const WCHAR *path;
        const WCHAR *expected;
    } rows[] = {
        {u"", u""},
        {u"\\", u"\\"},
        {u"a", u"a"},
        {u"\\Storage Card", u"\\Storage Card\\"},
        {u"\\My Documents\\", u"\\My Documents\\"},
        {u"\\\\server", u"\\\\server\\"},
        {u"\\\\", u"\\\\\\"},
        {u"\\\\server\\share", u"\\\\server\\share\\"},
    };
    for (const Row &row : rows) {
        CWideString out;
        AddBackslash(row.path, out);
        EXPECT_EQ(S(out), std::u16string(row.expected)) << handset::text::ToUtf8(row.path);
        // The raw form is given no size, so the buffer must hold the longest result, here 15
        // characters and the NUL.
        WCHAR buffer[32];
        AddBackslashRaw(row.path, buffer);
        EXPECT_EQ(std::u16string(buffer), std::u16string(row.expected));
    }
}

TEST(PathNames, CopyAfterLastBackslash)
{
    WCHAR buffer[10];
    // Nine characters and the NUL fill the ten places exactly.
    EXPECT_EQ(CopyAfterLastBackslash(u"\\x\\123456789", buffer, 10), 0);
    EXPECT_EQ(std::u16string(buffer), u"123456789");
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Ten characters no longer fit. Unlike the size-limited cutting functions, this one refuses
    // with -1 and leaves the buffer as it was instead of cutting the text.
    EXPECT_EQ(CopyAfterLastBackslash(u"\\x\\1234567890", buffer, 10), -1);
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(CopyAfterLastBackslash(u"a:b/c", buffer, 10), 0); // only backslash counts
    EXPECT_EQ(std::u16string(buffer), u"a:b/c");
    EXPECT_EQ(CopyAfterLastBackslash(u"", buffer, 10), -1);
    EXPECT_EQ(CopyAfterLastBackslash(nullptr, buffer, 10), -1);
}

// Leading spaces are skipped before the empty check, and a name whose next character is a dot
// counts as empty. The limit is 260 characters for the full path: with folder "\x", a name of 257
// gives 2 + 1 + 257 = 260 and passes, while 258 gives 261 and fails. The extra argument adds
// forbidden characters to the usual ones, which is why "a#b" fails only when "#%" is passed.
TEST(PathNames, ValidateFileName)
{
    std::u16string n260(260, u'n'), n261(261, u'n'), n257(257, u'n'), n258(258, u'n');
    struct Row {
        std::u16string name;
        const WCHAR *folder;
        const WCHAR *extra;
        DWORD id; // 0: valid
    } rows[] = {
        {u"  a", nullptr, nullptr, 0},
        {u"a ", nullptr, nullptr, 0},
        {u"a\tb", nullptr, nullptr, 0}, // kept: the file calls refuse it later
        {u"   ", nullptr, nullptr, IDS_ERR_NAME_EMPTY},
        {u"", nullptr, nullptr, IDS_ERR_NAME_EMPTY},
        {u".a", nullptr, nullptr, IDS_ERR_NAME_EMPTY},
        {u" .a", nullptr, nullptr, IDS_ERR_NAME_EMPTY},
        {n260, nullptr, nullptr, 0},
        {n261, nullptr, nullptr, IDS_ERR_NAME_TOO_LONG},
        {u"a?b", nullptr, nullptr, IDS_ERR_NAME_INVALID_CHAR},
        {u"a\\b", nullptr, nullptr, IDS_ERR_NAME_INVALID_CHAR},
        {u"a|b", nullptr, nullptr, IDS_ERR_NAME_INVALID_CHAR},
        {n257, u"\\x", nullptr, 0},
        {n258, u"\\x", nullptr, IDS_ERR_NAME_TOO_LONG},
        {u"a#b", nullptr, u"#%", IDS_ERR_NAME_INVALID_CHAR},
        {u"a#b", nullptr, nullptr, 0},
        // The length is checked before the characters.
        {std::u16string(261, u'?'), nullptr, nullptr, IDS_ERR_NAME_TOO_LONG},
    };
    for (const Row &row : rows) {
        // Names are shortened to 20 characters in the trace, and the real length is printed beside
        // them because the longest rows differ only in that.
        SCOPED_TRACE(handset::text::ToUtf8(row.name.substr(0, 20)) + " length " + std::to_string(row.name.size()));
        CYxException error(0);
        BOOL valid = ValidateFileName(row.name.c_str(), row.folder, row.extra, &error);
        EXPECT_EQ(valid, row.id == 0 ? TRUE : FALSE);
        // The four codes are the same whichever rule refuses the name; messageId alone tells the
        // reasons apart.
        if (row.id != 0) {
            EXPECT_EQ(error.messageId, row.id);
            EXPECT_EQ(error.code1, 100u);
            EXPECT_EQ(error.code2, 2100u);
            EXPECT_EQ(error.code3, 10u);
            EXPECT_EQ(error.code4, 0u);
        }
        // The exception object is optional, and leaving it out must not change the verdict.
        EXPECT_EQ(ValidateFileName(row.name.c_str(), row.folder, row.extra, nullptr), valid);
    }
    EXPECT_FALSE(ValidateFileName(nullptr, nullptr, nullptr, nullptr));
}

// Runs SplitString with "|" as the delimiter and copies the tokens into a vector, so each case can
// be compared in one expression.
std::vector<std::u16string> Split(LPCWSTR text, BOOL trim)
{
    CWideStringArray out;
    SplitString(text, out, CWideString(u"|"), trim);
    std::vector<std::u16string> tokens;
    for (int i = 0; i < out.GetSize(); ++i) tokens.push_back(S(out[i]));
    return tokens;
}

TEST(PathNames, SplitString)
{
    using Tokens = std::vector<std::u16string>;
    EXPECT_EQ(Split(u"a||b", FALSE), (Tokens{u"a", u"b"}));
    EXPECT_EQ(Split(u" a | b ", TRUE), (Tokens{u"a", u"b"}));
    EXPECT_EQ(Split(u" a | b ", FALSE), (Tokens{u" a ", u" b "}));
    // Empty pieces are dropped before trimming, so a lone delimiter yields no tokens at all.
    EXPECT_EQ(Split(u"|", TRUE), Tokens{});
    EXPECT_EQ(Split(u"|a|", FALSE), Tokens{u"a"});
    EXPECT_EQ(Split(u"x| |y", TRUE), (Tokens{u"x", u"", u"y"})); // emptied by trimming, still there
    CWideStringArray out;
    // An element is added beforehand to show that SplitString appends to the array. The delimiter
    // text is a set of single characters, so "a;b,c" adds three tokens and the count becomes 4.
    out.Add(CWideString(u"kept"));
    SplitString(u"a;b,c", out, CWideString(u";,"), FALSE);
    ASSERT_EQ(out.GetSize(), 4);
    EXPECT_EQ(S(out[0]), u"kept");
    EXPECT_EQ(S(out[3]), u"c");
}

// Unlike SplitString, GetField counts empty fields: in "a|b||c" index 2 is empty and "c" is index
// 3. Past the last field it returns FALSE and leaves the output as it was.
TEST(PathNames, GetField)
{
    struct Row {
        int index;
        BOOL found;
        const WCHAR *field;
    } rows[] = {{0, TRUE, u"a"}, {1, TRUE, u"b"}, {2, TRUE, u""}, {3, TRUE, u"c"}, {4, FALSE, u"unchanged"}};
    for (const Row &row : rows) {
        CWideString out(u"unchanged");
        EXPECT_EQ(GetField(u"a|b||c", row.index, out, u'|'), row.found) << row.index;
        EXPECT_EQ(S(out), std::u16string(row.field)) << row.index;
    }
    CWideString out(u"unchanged");
    // An empty text has no field 0, whereas a trailing delimiter does open one more, empty field.
    EXPECT_FALSE(GetField(u"", 0, out, u'|'));
    EXPECT_FALSE(GetField(nullptr, 0, out, u'|'));
    EXPECT_TRUE(GetField(u"a|", 1, out, u'|'));
    EXPECT_EQ(S(out), u"");
    // A field longer than the working size comes whole.
    std::u16string longField(300, u'L');
    std::u16string text = u"x|" + longField + u"|y";
    ASSERT_TRUE(GetField(text.c_str(), 1, out, u'|'));
    EXPECT_EQ(S(out), longField);
}

TEST(PathNames, GetFieldRaisesOutOfMemory)
{
    DWORD raised = 0;
    // Built before the allocation failure is armed, so the one failing allocation falls inside
    // GetField and not on this string.
    CWideString out(u"unchanged");
    YX_TRY
    {
        handset::test::FailNextAllocationsOnThisThread(1);
        GetField(u"a|b", 1, out, u'|');
    }
    // Only the id is carried out of the handler; the checks wait until the chain is unwound and
    // allocations work again.
    YX_CATCH(e) { raised = e->messageId; }
    YX_END_TRY
    handset::test::FailNextAllocationsOnThisThread(0);
    EXPECT_EQ(raised, static_cast<DWORD>(IDS_ERR_OUT_OF_MEMORY));
    EXPECT_EQ(S(out), u"unchanged");
}

TEST(PathNames, GetFindDataOnASmallTree)
{
    handset::test::TemporaryDevice device;
    HANDLE file = CreateFileW(u"\\My Documents\\b.jpg", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD done = 0;
    WriteFile(file, "12345", 5, &done, nullptr);
    CloseHandle(file);
    CreateDirectoryW(u"\\My Documents\\a folder", nullptr);

    WIN32_FIND_DATAW data;
    // A known byte pattern makes members that GetFindData leaves alone recognisable: dwOID must
    // still read 0x5A5A5A5A after the root query.
    std::memset(&data, 0x5A, sizeof data);
    // The counter is read right before the call, so any file call made for the root would change
    // it.
    unsigned long long calls = handset::test::FileCallCount();
    EXPECT_TRUE(GetFindData(u"\\", &data));
    EXPECT_EQ(handset::test::FileCallCount(), calls) << "the root is answered without a search";
    EXPECT_EQ(std::u16string(data.cFileName), u"\\");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(data.nFileSizeLow, 0u);
    EXPECT_EQ(data.dwOID, 0x5A5A5A5Au); // the other members keep what they held

    EXPECT_FALSE(GetFindData(nullptr, &data));
    EXPECT_FALSE(GetFindData(u"", &data));
    EXPECT_FALSE(GetFindData(u"\\My Documents\\none.jpg", &data));
    // Names match without regard to case, and a null data pointer turns the call into a plain
    // existence test.
    EXPECT_TRUE(GetFindData(u"\\MY DOCUMENTS\\B.JPG", nullptr));
    ASSERT_TRUE(GetFindData(u"\\My Documents\\*.jpg", &data));
    EXPECT_EQ(std::u16string(data.cFileName), u"b.jpg");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    // A pattern returns its first match. The folder was created after b.jpg yet comes first, so
    // the order is not that of creation.
    ASSERT_TRUE(GetFindData(u"\\My Documents\\*", &data));
    EXPECT_EQ(std::u16string(data.cFileName), u"a folder");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace
