// Resources compiled into a module: bytes as their files hold them, lookups
// by id and by name, and LoadStringW's bounds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "handset/handset.h"
#include "platform/module/tests/fixtures/test_ids.h"

namespace {

// Checks resource lookups against the fixture files the resources were built from. ResourceBytes
// goes through find, load, lock and size in that order and returns the bytes as a string, which
// the tests compare with FixtureBytes. The other tests cover the error codes of failed lookups,
// the separation between modules, the limits of LoadStringW and the test for integer ids. Most are
// tables whose rows carry the input and the expected result.
std::string FixtureBytes(const std::string &name)
{
    std::ifstream in(std::string(MODULE_FIXTURES) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives a different marker for a failed find and a failed lock, so a mismatch in a test shows
// which step went wrong.
std::string ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return "<not found>";
    HGLOBAL loaded = LoadResource(module, found);
    const void *bytes = LockResource(loaded);
    if (!bytes)
        return "<not loaded>";
    // The length comes from SizeofResource, since binary data may hold zero bytes that would end a
    // C string early.
    return std::string(static_cast<const char *>(bytes), SizeofResource(module, found));
}

TEST(ResourceTest, BytesEqualTheirFiles)
{
    struct Row {
        const char *what;
        LPCWSTR name;
        LPCWSTR type;
        std::string expected;
    };
    // Type and string names match in any case, and one id may stand under two types. A bitmap
    // resource lacks the 14-byte file header that a .bmp file starts with, hence the substr.
    const Row rows[] = {
        {"rcdata", MAKEINTRESOURCEW(IDR_BLOB), RT_RCDATA, FixtureBytes("blob.bin")},
        {"rcdata from a build output", MAKEINTRESOURCEW(IDR_GENERATED), RT_RCDATA, FixtureBytes("blob.bin")},
        {"gif of a custom type", MAKEINTRESOURCEW(IDG_TINY), u"OSDGIFSRC", FixtureBytes("tiny.gif")},
        {"custom type in any case", MAKEINTRESOURCEW(IDG_TINY), u"osdGifSrc", FixtureBytes("tiny.gif")},
        {"wave", MAKEINTRESOURCEW(IDW_TINY), u"WAVE", FixtureBytes("tiny.wav")},
        {"same id, other type", MAKEINTRESOURCEW(IDW_TINY), RT_RCDATA, FixtureBytes("tiny.wav")},
        {"string name", u"shutter", u"Wave", FixtureBytes("tiny.wav")},
        {"icon as it stands", MAKEINTRESOURCEW(IDI_TINY), RT_ICON, FixtureBytes("tiny.ico")},
        {"bitmap without its file header", MAKEINTRESOURCEW(IDB_TINY), RT_BITMAP, FixtureBytes("tiny.bmp").substr(14)},
    };
    for (const auto &row : rows) {
        // A null module means the running program, so it must give the same bytes as the program's
        // own handle on the next line.
        EXPECT_EQ(ResourceBytes(nullptr, row.name, row.type), row.expected) << row.what;
        EXPECT_EQ(ResourceBytes(GetModuleHandleW(nullptr), row.name, row.type), row.expected) << row.what;
    }
}

TEST(ResourceTest, MissingResourcesNameWhatIsMissing)
{
    struct Row {
        const char *what;
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    };
    // The error tells whether the type exists at all: a known type without the entry gives the
    // name error, an absent type gives the type error.
    const Row rows[] = {
        {"unknown id of a known type", MAKEINTRESOURCEW(IDR_BLOB + 50), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"unknown name of a known type", u"Click", u"WAVE", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"id under a name-only type", MAKEINTRESOURCEW(1), u"WAVE", ERROR_RESOURCE_NAME_NOT_FOUND},
        {"unknown integer type", MAKEINTRESOURCEW(IDR_BLOB), RT_MENU, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"unknown string type", MAKEINTRESOURCEW(IDR_BLOB), u"MIDI", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"a type's number is not its name", MAKEINTRESOURCEW(IDR_BLOB), u"10", ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const auto &row : rows) {
        // Cleared before each row so that the code of an earlier failure cannot pass for this one.
        SetLastError(0);
        EXPECT_EQ(FindResourceW(nullptr, row.name, row.type), nullptr) << row.what;
        EXPECT_EQ(GetLastError(), row.error) << row.what;
    }
    SetLastError(0);
    // A real address that is no resource handle: both calls must refuse it rather than read
    // through it.
    HRSRC bogus = reinterpret_cast<HRSRC>(const_cast<void *>(static_cast<const void *>(&rows)));
    EXPECT_EQ(LoadResource(nullptr, bogus), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, bogus), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(ResourceTest, EachModuleHasItsOwnResources)
{
    HMODULE alpha = LoadLibraryW(u"ModAlpha.dll");
    ASSERT_NE(alpha, nullptr);
    WCHAR buffer[64];
    EXPECT_EQ(LoadStringW(alpha, IDS_ALPHA, buffer, 64), 11);
    EXPECT_EQ(std::u16string(buffer), u"alpha's own");
    // Neither module falls back on the other: the program's string is not found in the library,
    // nor the library's in the program.
    EXPECT_EQ(LoadStringW(alpha, IDS_HELLO, buffer, 64), 0);
    EXPECT_EQ(LoadStringW(nullptr, IDS_ALPHA, buffer, 64), 0);
    EXPECT_EQ(FindResourceW(alpha, MAKEINTRESOURCEW(IDR_BLOB), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(alpha));
}

TEST(ResourceTest, LoadStringCopiesAtMostSizeMinusOne)
{
    struct Row {
        UINT id;
        int size;
        int result;
        std::u16string text;
    };
    // The size counts the terminating NUL, the result does not: "Hello" needs 6 for all 5
    // characters, and a size of 5 gives "Hell" and 4. The last row sets a bit above the low 16;
    // dropping it would wrongly find IDS_HELLO.
    const Row rows[] = {
        {IDS_HELLO, 100, 5, u"Hello"},
        {IDS_HELLO, 6, 5, u"Hello"},   // length + 1: whole
        {IDS_HELLO, 5, 4, u"Hell"},    // length: cut by one
        {IDS_HELLO, 2, 1, u"H"},
        {IDS_HELLO, 1, 0, u""},        // room for the NUL only
        {IDS_ACCENTS, 100, 6, u"Caf\u00e9 \u20ac"},
        {IDS_LAST_IN_BLOCK, 10, 4, u"last"},
        {IDS_CAPTION, 260, 12, u"Module tests"},
        {IDS_EMPTY, 10, 0, u""},       // empty is missing
        {IDS_HELLO + 1000, 10, 0, u""}, // no block
        {IDS_HELLO + 3, 10, 0, u""},   // a block, no string
        {0x10000 + IDS_HELLO, 10, 0, u""},
    };
    for (const auto &row : rows) {
        WCHAR buffer[300];
        // The filler makes stray writes visible. The buffer must stay longer than the largest size
        // in the table, 260, because buffer[row.size] is read below.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(LoadStringW(nullptr, row.id, buffer, row.size), row.result) << row.id << " " << row.size;
        // Holds for the failing rows too: with room for at least the NUL, the buffer ends up as an
        // empty string.
        EXPECT_EQ(std::u16string(buffer), row.text) << row.id << " " << row.size;
        EXPECT_EQ(buffer[row.size], u'#') << "wrote past the buffer: " << row.id << " " << row.size;
    }
}

TEST(ResourceTest, LoadStringWithoutRoomFailsLoudly)
{
    // Lets the unsupported call return its error so that it can be checked. The checks below are
    // EXPECT, not ASSERT, so a failure still reaches the line that switches aborting back on.
    handset::test::SetUnsupportedAborts(false);
    WCHAR buffer[4] = {u'x', 0, 0, 0};
    SetLastError(0);
    EXPECT_EQ(LoadStringW(nullptr, IDS_HELLO, buffer, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(buffer[0], u'x');
    handset::test::SetUnsupportedAborts(true);
}

TEST(ResourceTest, IntegerResourceIdsUsePointerWidth)
{
    EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCEW(0xFFFF)));
    EXPECT_FALSE(IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x10000))));
    // The low 32 bits of this value are zero, so a check that cut the pointer to 32 bits would
    // take it for an id.
    EXPECT_FALSE(IS_INTRESOURCE(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(1) << 40)));
}

} // namespace
