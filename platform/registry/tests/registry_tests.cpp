// The registry calls: types and sizes, keys, enumeration, deletion.
#include <cstring>
#include <vector>

#include "platform/device/tests/device_test_support.h"

namespace {

using namespace handset::testing;
using Bytes = std::vector<BYTE>;

// Gives the bytes a registry string value holds: two per UTF-16 unit, then two zero bytes unless
// withNul is false. Text(u"abc", false) is 6 bytes, Text(u"abc") is 8.
Bytes Text(std::u16string_view text, bool withNul = true)
{
    Bytes bytes(reinterpret_cast<const BYTE *>(text.data()), reinterpret_cast<const BYTE *>(text.data() + text.size()));
    if (withNul) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Each test gets its own fixture, so its own device and a key it can fill freely. key_ is closed
// in TearDown, which runs before the members are destroyed, so the device still exists at that
// point.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qel\\Camera", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                                  &disposition),
                  ERROR_SUCCESS);
        // Shows that no key is left over from an earlier test; an existing one would report
        // REG_OPENED_EXISTING_KEY.
        EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    }
    void TearDown() override { RegCloseKey(key_); }
    LONG Set(const WCHAR *name, DWORD type, const Bytes &data)
    {
        return RegSetValueExW(key_, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    }
    handset::test::TemporaryDevice device_;
    HKEY key_ = nullptr;
};

// Writes all rows before reading any back, so a value that disturbed another one would show up
// too.
TEST_F(Registry, TypesAndSizesAreKeptExactly)
{
    // The odd rows must come back unrepaired: a string without its NUL, a DWORD of 2 bytes, values
    // of no bytes. The "multi" text needs an explicit length of 5 because of its embedded NULs;
    // with the NUL that Text adds it is 6 units, 12 bytes, and ends in the double NUL of a
    // REG_MULTI_SZ.
    struct Row {
        const WCHAR *name;
        DWORD type;
        Bytes data;
    } rows[] = {
        {u"sz", REG_SZ, Text(u"Photo")},
        {u"sz without nul", REG_SZ, Text(u"abc", false)},
        {u"empty sz", REG_SZ, Text(u"")},
        {u"expand", REG_EXPAND_SZ, Text(u"%windir%\\x")},
        {u"binary", REG_BINARY, Bytes{0, 1, 2, 255}},
        {u"empty binary", REG_BINARY, Bytes{}},
        {u"dword", REG_DWORD, Bytes{10, 0, 0, 0}},
        {u"short dword", REG_DWORD, Bytes{1, 2}},
        {u"multi", REG_MULTI_SZ, Text(std::u16string_view(u"a\0bc\0", 5))},
        {u"none", REG_NONE, Bytes{7}},
        {nullptr, REG_SZ, Text(u"default")},
    };
    for (const Row &row : rows) ASSERT_EQ(Set(row.name, row.type, row.data), ERROR_SUCCESS);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name ? Utf8(row.name) : "(default)");
        // 99 matches no type in the rows, so a call that left type unwritten would fail the check.
        DWORD type = 99, size = 0;
        // The size alone, then the data into a buffer of exactly that size.
        ASSERT_EQ(RegQueryValueExW(key_, row.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(size, row.data.size());
        // The extra byte keeps data.data() usable for the empty values, where a null pointer would
        // make the second call a mere size query. The call is still told the exact size.
        Bytes data(size + 1, 0xEE);
        ASSERT_EQ(RegQueryValueExW(key_, row.name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        data.resize(size);
        EXPECT_EQ(data, row.data);
    }
    // NULL and "" both name the default value.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key_, u"", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // 7 letters and the NUL, 16 bytes: the value that was set under a null name.
    EXPECT_EQ(size, Text(u"default").size());
}

TEST_F(Registry, QueriesThatDoNotFit)
{
    ASSERT_EQ(Set(u"Name", REG_SZ, Text(u"twelve chars")), ERROR_SUCCESS);
    BYTE small[8];
    DWORD type = 0, size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key_, u"NAME", nullptr, &type, small, &size), ERROR_MORE_DATA);
    // 12 characters and the NUL make 13 units, 26 bytes. The failed call still reports the size
    // needed and the type, and finds "Name" as "NAME".
    EXPECT_EQ(size, 26u);
    EXPECT_EQ(type, REG_SZ);
    // size now holds 26, more than small has room for, so it is set again before the next call.
    size = 4;
    EXPECT_EQ(RegQueryValueExW(key_, u"missing", nullptr, &type, small, &size), ERROR_FILE_NOT_FOUND);
    HKEY none = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Missing", 0, KEY_ALL_ACCESS, &none), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(none, nullptr);
    // A number that no open call returned, cast to a handle.
    EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(0x1234567), u"x", nullptr, &type, small, &size), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, KeysAreCaseInsensitiveAndCasePreserving)
{
    HKEY again = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\QEL\\camera", 0, nullptr, 0, 0, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Written through the second handle and read through key_ below, which shows that both reach
    // one key. The temporary Bytes lives until the end of the whole statement, so its pointer is
    // good during the call.
    ASSERT_EQ(RegSetValueExW(again, u"Value", 0, REG_DWORD, Bytes{1, 0, 0, 0}.data(), 4), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key_, u"VALUE", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(again);
    // A NULL or empty subkey opens the same key anew.
    HKEY same = nullptr, alsoSame = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key_, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(key_, u"", 0, KEY_READ, &alsoSame), ERROR_SUCCESS);
    // A separate handle, so closing it must leave key_ and alsoSame working; the query through
    // alsoSame after the close checks this.
    EXPECT_NE(same, key_);
    EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(alsoSame, u"value", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(alsoSame), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(alsoSame), ERROR_INVALID_HANDLE);
    WCHAR name[32];
    DWORD chars = 32;
    HKEY qel = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Qel", 0, 0, &qel), ERROR_SUCCESS);
    // The name comes back as SetUp spelled it, although the key was opened as "camera" since.
    // chars goes in as the room in the buffer (32) and comes out as the length without the NUL
    // (6).
    ASSERT_EQ(RegEnumKeyExW(qel, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Camera");
    EXPECT_EQ(chars, 6u);
    RegCloseKey(qel);

    // 255 units is the longest key name accepted and 256 is refused; a value name of 256 is
    // refused as well.
    std::u16string longest(255, u'k'), tooLong(256, u'k');
    HKEY made = nullptr;
    EXPECT_EQ(RegCreateKeyExW(key_, longest.c_str(), 0, nullptr, 0, 0, nullptr, &made, nullptr), ERROR_SUCCESS);
    RegCloseKey(made);
    EXPECT_EQ(RegCreateKeyExW(key_, tooLong.c_str(), 0, nullptr, 0, 0, nullptr, &made, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(key_, tooLong.c_str(), 0, REG_BINARY, nullptr, 0), ERROR_INVALID_PARAMETER);
}

// Subkeys are listed sorted without regard to case, values in the order they were first set.
TEST_F(Registry, EnumerationOrders)
{
    for (const WCHAR *sub : {u"beta", u"Alpha", u"gamma", u"DELTA"}) {
        HKEY made = nullptr;
        ASSERT_EQ(RegCreateKeyExW(key_, sub, 0, nullptr, 0, 0, nullptr, &made, nullptr), ERROR_SUCCESS);
        RegCloseKey(made);
    }
    std::vector<std::u16string> keys;
    WCHAR name[16];
    for (DWORD i = 0;; ++i) {
        // Set afresh in each round because the call overwrites it with the length of the name
        // found; after "beta" it would be 4, too small for "DELTA".
        DWORD chars = 16;
        LONG result = RegEnumKeyExW(key_, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(result, ERROR_SUCCESS);
        keys.push_back(name);
    }
    // A plain comparison of code units would put "DELTA" before "beta".
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"Alpha", u"beta", u"DELTA", u"gamma"}));
    DWORD chars = 5; // "Alpha" needs 6 with its NUL
    EXPECT_EQ(RegEnumKeyExW(key_, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    for (const WCHAR *value : {u"z", u"a", u"m"}) ASSERT_EQ(Set(value, REG_DWORD, Bytes{1, 0, 0, 0}), ERROR_SUCCESS);
    // "A" finds "a": the data becomes 2, while the old spelling and the second place stay, hence
    // "a=2" between z and m.
    ASSERT_EQ(Set(u"A", REG_DWORD, Bytes{2, 0, 0, 0}), ERROR_SUCCESS); // replaced in place
    std::vector<std::u16string> values;
    for (DWORD i = 0;; ++i) {
        DWORD nameChars = 16, type = 0, size = 4;
        BYTE data[4];
        LONG result = RegEnumValueW(key_, i, name, &nameChars, nullptr, &type, data, &size);
        if (result == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(result, ERROR_SUCCESS);
        values.push_back(std::u16string(name) + u"=" + static_cast<char16_t>(u'0' + data[0]));
    }
    EXPECT_EQ(values, (std::vector<std::u16string>{u"z=1", u"a=2", u"m=1"}));
    DWORD nameChars = 16, size = 2;
    BYTE data[2];
    // The name fits but the 4 bytes of data do not fit in 2, and size reports what is needed.
    EXPECT_EQ(RegEnumValueW(key_, 0, name, &nameChars, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
}

TEST_F(Registry, DeletingKeysWithTheirSubkeys)
{
    // This handle stays open while its key is deleted from above, to see what a stale handle
    // answers.
    HKEY deep = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, u"P1\\Inner\\Deepest", 0, nullptr, 0, 0, nullptr, &deep, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(deep, u"v", 0, REG_DWORD, Bytes{1, 0, 0, 0}.data(), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key_, u"p1"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key_, u"P1\\Inner", 0, 0, &gone), ERROR_FILE_NOT_FOUND);
    DWORD size = 0;
    // The handle itself is still valid, so the error is not ERROR_INVALID_HANDLE, and it still has
    // to be closed.
    EXPECT_EQ(RegQueryValueExW(deep, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueExW(deep, u"v", 0, REG_DWORD, Bytes{1, 0, 0, 0}.data(), 4), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key_, u"P1"), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(Set(u"x", REG_BINARY, Bytes{1}), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key_, u"X"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key_, u"x"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegFlushKey(key_), ERROR_SUCCESS);
}

} // namespace
