// Registry value functions: the typed readers' rules, what creates keys, the
// string reader's bounds, and the project's value paths.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "foundation/registry_values.h"
#include "handset/handset.h"
#include "handset/test/device.h"

namespace {

std::u16string S(const CWideString &text) { return std::u16string(text.GetString(), text.GetLength()); }

// Opens the key instead of creating it, so the check can't bring about what it looks for.
bool KeyExists(LPCWSTR subKey, HKEY root = HKEY_LOCAL_MACHINE)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, 0, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The test framework builds a new fixture for each test, so each gets its own device. TearDown
// runs before the members are destroyed, which means key_ is closed while device_ still exists.
class RegistryValues : public ::testing::Test {
protected:
    void SetUp() override { key_ = RegCreateKeyAll(u"SOFTWARE\\Qel\\Camera\\Common", HKEY_LOCAL_MACHINE); }
    void TearDown() override { RegCloseKey(key_); }
    // Stores any type with any byte count, which lets the tests plant mismatched values for the
    // typed readers to refuse. A failed ASSERT here leaves only this helper, not the calling test.
    void SetRaw(LPCWSTR name, DWORD type, const void *data, DWORD size)
    {
        ASSERT_EQ(RegSetValueExW(key_, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
    }
    handset::test::TemporaryDevice device_;
    HKEY key_ = nullptr;
};

TEST_F(RegistryValues, DwordsOnlyAsFourByteDwords)
{
    // SetUp doesn't check its result, so the test stops here if the key could not be created.
    ASSERT_NE(key_, nullptr);
    DWORD four = 4;
    // These two values each break one rule: the first has the right size but the wrong type, the
    // second the right type but only 2 bytes.
    SetRaw(u"AsBinary", REG_BINARY, &four, 4);
    SetRaw(u"Short", REG_DWORD, &four, 2);
    ASSERT_TRUE(RegSetDword(key_, u"Real", 0x1234));
    struct Row {
        const WCHAR *path;
        BOOL ok;
    } rows[] = {
        {u"SOFTWARE\\Qel\\Camera\\Common\\Real", TRUE},
        {u"SOFTWARE\\Qel\\Camera\\Common\\AsBinary", FALSE},
        {u"SOFTWARE\\Qel\\Camera\\Common\\Short", FALSE},
        {u"SOFTWARE\\Qel\\Camera\\Common\\Missing", FALSE},
        {u"SOFTWARE\\Qel\\Nowhere\\Real", FALSE},
    };
    for (const Row &row : rows) {
        DWORD value = 0;
        EXPECT_EQ(RegReadDword(row.path, &value, HKEY_LOCAL_MACHINE), row.ok) << handset::text::ToUtf8(row.path);
        // The value is compared only after success; what it holds after a refusal is not pinned
        // down.
        if (row.ok) {
            EXPECT_EQ(value, 0x1234u);
        }
    }
}

TEST_F(RegistryValues, BinariesOnlyOfExactlyTheSize)
{
    BYTE record[68];
    // Each byte differs from its neighbours, so a shifted or partial copy fails the comparison.
    for (int i = 0; i < 68; ++i) record[i] = static_cast<BYTE>(i);
    ASSERT_TRUE(RegWriteBinary(u"Software\\Yx Forge\\Yx Shutter for Smartphone(Smartphone)\\2.55\\Values", record, 68,
                               HKEY_CURRENT_USER));
    // One byte larger than the record, so asking for 69 stays inside the buffer and only the
    // stored size can cause the refusal.
    BYTE back[69] = {};
    const WCHAR *path = u"Software\\Yx Forge\\Yx Shutter for Smartphone(Smartphone)\\2.55\\Values";
    EXPECT_TRUE(RegReadBinary(path, back, 68, HKEY_CURRENT_USER));
    EXPECT_EQ(std::memcmp(back, record, 68), 0);
    EXPECT_FALSE(RegReadBinary(path, back, 69, HKEY_CURRENT_USER)); // one byte more than stored
    SetRaw(u"Short", REG_BINARY, record, 67);
    EXPECT_FALSE(RegQueryBinary(key_, u"Short", back, 68));         // one byte shorter than asked
    // Two characters and the NUL take 6 bytes, and 6 are asked for, so the type alone makes this
    // read fail.
    SetRaw(u"Text", REG_SZ, u"ab", 6);
    EXPECT_FALSE(RegQueryBinary(key_, u"Text", back, 6));
}

TEST_F(RegistryValues, StringsEndInsideTheirBuffer)
{
    // Eight bytes with no terminator: the registry stores what it is given, so the reader has to
    // end the string itself.
    const char16_t withoutNul[] = {u'a', u'b', u'c', u'd'};
    SetRaw(u"NoNul", REG_SZ, withoutNul, sizeof withoutNul);
    const char16_t innerNul[] = {u'a', u'b', 0, u'c', u'd', 0};
    SetRaw(u"InnerNul", REG_SZ, innerNul, sizeof innerNul);
    ASSERT_TRUE(RegSetString(key_, u"Plain", u"abcd"));
    SetRaw(u"Expand", REG_EXPAND_SZ, u"%x%", 8);
    struct Row {
        const WCHAR *name;
        // Zero means no limit. Otherwise this is the room in characters for the stored data,
        // including a NUL if one was stored. "Plain" holds 5 characters, so 5 fits and 4 fails;
        // "NoNul" holds 4, so 4 fits and 3 fails. A value that is too long is refused and replaced
        // by the default, never cut.
        int maxChars;
        BOOL ok;
        const WCHAR *text;
    } rows[] = {
        {u"Plain", 0, TRUE, u"abcd"},
        {u"Plain", 6, TRUE, u"abcd"},
        {u"Plain", 5, TRUE, u"abcd"},     // text and NUL fill the buffer exactly
        {u"Plain", 4, FALSE, u"default"},
        {u"NoNul", 0, TRUE, u"abcd"},
        {u"NoNul", 4, TRUE, u"abcd"},     // fills the buffer without a NUL, still ends
        {u"NoNul", 3, FALSE, u"default"},
        {u"InnerNul", 0, TRUE, u"ab"},
        {u"Expand", 0, FALSE, u"default"},
        {u"Missing", 0, FALSE, u"default"},
        {u"Missing", 10, FALSE, u"default"},
    };
    for (const Row &row : rows) {
        // This text must vanish in every row: success puts the value here and failure the default.
        CWideString out(u"before");
        EXPECT_EQ(RegQueryString(key_, row.name, out, row.maxChars, u"default"), row.ok)
            << handset::text::ToUtf8(row.name) << " " << row.maxChars;
        EXPECT_EQ(S(out), std::u16string(row.text)) << handset::text::ToUtf8(row.name) << " " << row.maxChars;
    }
    DWORD type = 0, size = 0;
    // A null data pointer asks only for type and size. Ten bytes for "abcd" means RegSetString
    // stored the NUL too: 5 characters of 2 bytes.
    ASSERT_EQ(RegQueryValueExW(key_, u"Plain", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(type, REG_SZ);
}

TEST_F(RegistryValues, ReadersNeverCreateKeysAndWritersDo)
{
    DWORD value = 0;
    BYTE buffer[4];
    CWideString text;
    EXPECT_FALSE(RegReadDword(u"SOFTWARE\\Qel\\New\\Value", &value, HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(RegReadBinary(u"SOFTWARE\\Qel\\New\\Value", buffer, 4, HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(RegReadString(u"SOFTWARE\\Qel\\New\\Value", text, 0, u"fallback", HKEY_LOCAL_MACHINE));
    EXPECT_EQ(S(text), u"fallback");
    // Checked after all three readers, so a key left behind by any of them would be noticed.
    EXPECT_FALSE(KeyExists(u"SOFTWARE\\Qel\\New"));
    EXPECT_EQ(RegOpenKeyAll(u"SOFTWARE\\Qel\\New", HKEY_LOCAL_MACHINE), nullptr);

    // Neither "New" nor "Deeper" exists yet, so a single write has to create both levels.
    ASSERT_TRUE(RegWriteString(u"SOFTWARE\\Qel\\New\\Deeper\\Name", u"written", HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(KeyExists(u"SOFTWARE\\Qel\\New\\Deeper"));
    EXPECT_TRUE(RegReadString(u"SOFTWARE\\Qel\\New\\Deeper\\Name", text, 0, u"fallback", HKEY_LOCAL_MACHINE));
    EXPECT_EQ(S(text), u"written");
    ASSERT_TRUE(RegWriteBinary(u"SOFTWARE\\Qel\\Other\\Blob", buffer, 4, HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(KeyExists(u"SOFTWARE\\Qel\\Other"));
}

// Each row is written through its full path and read back through the key and name given
// separately. The read succeeds only if the writer split the path at its last backslash, with
// dots, spaces and parentheses left in the key.
TEST_F(RegistryValues, TheProjectsValuePathsSplitIntoKeyAndName)
{
    struct Row {
        HKEY root;
        const WCHAR *path;
        const WCHAR *key;
        const WCHAR *name;
    } rows[] = {
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qel\\Camera\\Common\\LowBatteryThreshold", u"SOFTWARE\\Qel\\Camera\\Common",
         u"LowBatteryThreshold"},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qel\\Camera\\Common\\ProMemLimit4Recording", u"SOFTWARE\\Qel\\Camera\\Common",
         u"ProMemLimit4Recording"},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qel\\Camera\\Image\\StampFormat", u"SOFTWARE\\Qel\\Camera\\Image", u"StampFormat"},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qel\\Camera\\Video\\RecordSizeList_AVI", u"SOFTWARE\\Qel\\Camera\\Video",
         u"RecordSizeList_AVI"},
        {HKEY_LOCAL_MACHINE, u"Software\\Qel\\Camera\\Recparam\\General", u"Software\\Qel\\Camera\\Recparam", u"General"},
        {HKEY_LOCAL_MACHINE, u"Software\\Qel\\Camera\\Captparam\\EnableDateFolder", u"Software\\Qel\\Camera\\Captparam",
         u"EnableDateFolder"},
        {HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\System\\InitVol", u"ControlPanel\\SoundCategories\\System",
         u"InitVol"},
        {HKEY_CURRENT_USER, u"Software\\Yx Forge\\Yx Shutter for Smartphone(Smartphone)\\2.55\\Strings",
         u"Software\\Yx Forge\\Yx Shutter for Smartphone(Smartphone)\\2.55", u"Strings"},
        // No separator: the whole path is both the key and the name.
        {HKEY_LOCAL_MACHINE, u"Alone", u"Alone", u"Alone"},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(RegWriteString(row.path, u"v", row.root)) << handset::text::ToUtf8(row.path);
        HKEY key = RegOpenKeyAll(row.key, row.root);
        ASSERT_NE(key, nullptr) << handset::text::ToUtf8(row.key);
        // The default passed below is empty, so finding "v" shows the value was really read from
        // this key.
        CWideString out;
        EXPECT_TRUE(RegQueryString(key, row.name, out, 0, u"")) << handset::text::ToUtf8(row.path);
        EXPECT_EQ(S(out), u"v");
        RegCloseKey(key);
    }
}

} // namespace
