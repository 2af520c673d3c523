// The messaging size-limit library exists only while the device setting
// mms-limit supplies its limit.
#include <gtest/gtest.h>

#include "handset/handset.h"
#include "handset/test/device.h"

namespace {

using LimitFunction = DWORD (*)();

// When present is false, limit is not looked at, because the test returns before calling the
// library.
struct LimitCase {
    const char *setting;   // nullptr: not set
    bool present;
    DWORD limit;
};

class MessagingLibrary : public ::testing::TestWithParam<LimitCase> {
protected:
    handset::test::TemporaryDevice device_;
};

TEST_P(MessagingLibrary, LoadsOnlyWithTheSettingAndReportsIt)
{
    const LimitCase &c = GetParam();
    // Without a setting nothing is written at all, so that case sees the device as it was created.
    if (c.setting) {
        ASSERT_TRUE(handset::device::WriteSetting("mms-limit", c.setting));
    }
    SetLastError(0);
    HMODULE library = LoadLibraryW(u"getMMSVideoSizeLimit.dll");
    if (!c.present) {
        EXPECT_EQ(library, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        // There is no module to query or free in this case.
        return;
    }
    ASSERT_NE(library, nullptr);
    // The exported function takes no arguments and returns the limit; it must be called before
    // FreeLibrary, while the module is still loaded.
    auto limit = reinterpret_cast<LimitFunction>(GetProcAddressW(library, u"mmsGetMOVideoSizeLimit"));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit(), c.limit);
    EXPECT_TRUE(FreeLibrary(library));
}

// Text that is not a number still makes the library load but reports 0. 99999999999 is more than
// 32 bits can hold and is reported as the largest DWORD, 4294967295, not wrapped round.
INSTANTIATE_TEST_SUITE_P(Settings, MessagingLibrary,
                         ::testing::Values(LimitCase{nullptr, false, 0}, LimitCase{"307200", true, 307200},
                                           LimitCase{"0", true, 0}, LimitCase{"lots", true, 0},
                                           LimitCase{"99999999999", true, 0xFFFFFFFFu}));

TEST(MessagingLibraryRemoved, GoesAwayWithTheSetting)
{
    handset::test::TemporaryDevice device;
    ASSERT_TRUE(handset::device::WriteSetting("mms-limit", "1024"));
    // A full path in capitals finds the same library, so neither the directory nor the case of the
    // name matters.
    HMODULE library = LoadLibraryW(u"\\Windows\\GETMMSVIDEOSIZELIMIT.DLL");
    ASSERT_NE(library, nullptr);
    // Released before the setting changes, so the last load cannot succeed just because the module
    // is still held.
    EXPECT_TRUE(FreeLibrary(library));
    ASSERT_TRUE(handset::device::WriteSetting("mms-limit", ""));
    EXPECT_EQ(LoadLibraryW(u"getMMSVideoSizeLimit"), nullptr);
}

} // namespace
