// Capture profiles over a seeded registry, their round trip through a save,
// the messaging limit and the recorder's write intervals.
#include <cstdio>
#include <functional>

#include "camera/app/command_line.h"
#include "camera/app/tests/app_test_support.h"
#include "handset/test/modules.h"

namespace camdeck_test {
namespace {

const std::u16string kCameraKey = u"SOFTWARE\\Qel\\Camera";

std::string Dword(const char *name, DWORD value)
{
    char line[128];
    std::snprintf(line, sizeof line, "\"%s\"=dword:%08x", name, value);
    return line;
}

// A profile key with Enable 1 and the value lines given.
std::vector<std::string> ProfileKey(int number, std::vector<std::string> values, bool enabled = true)
{
    std::vector<std::string> lines{"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\P" + std::to_string(number) + "]"};
    if (enabled) lines.push_back(Dword("Enable", 1));
    lines.insert(lines.end(), values.begin(), values.end());
    return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto &part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Every value a profile's key holds.
std::vector<std::string> Complete(DWORD type, DWORD format, DWORD size, std::vector<std::string> extra = {})
{
    std::vector<std::string> values{Dword("CaptureType", type), Dword("CaptureFormat", format),
                                    Dword("CaptureSize", size), Dword("EnableLimit", 1), Dword("LimitedType", 0),
                                    Dword("LimitSize", 300)};
    values.insert(values.end(), extra.begin(), extra.end());
    return values;
}

class ProfileTest : public DeviceTest {
protected:
    void TearDown() override
    {
        handset::test::RemoveLibraryName(u"getMMSVideoSizeLimit.dll");
        DeviceTest::TearDown();
    }
    // The messaging library as a device without it has none.
    void WithoutMessagingLibrary()
    {
        handset::test::AddLibraryName(u"getMMSVideoSizeLimit.dll", "/nonexistent/libgetmmsvideosizelimit.so");
    }
    DWORD Saved(int number, const char16_t *value)
    {
        DWORD out = 0xDEADBEEF;
        ReadDword(HKEY_LOCAL_MACHINE, kCameraKey + u"\\P" + std::u16string(1, u'0' + number), value, &out);
        return out;
    }
};

std::u16string Name(const CAPTUREPROFILE &p) { return p.name; }
std::u16string Folder(const CAPTUREPROFILE &p) { return p.saveFolder; }

TEST_F(ProfileTest, WithoutAnEnabledProfileTheDefaultOneStands)
{
    Seed(Join({ProfileKey(1, Complete(1, 8, 8), false), ProfileKey(2, {Dword("Enable", 0)}, false)}));
    auto app = LoadedApp();
    ASSERT_EQ(app->profileCount, 1);
    const CAPTUREPROFILE &p = app->profiles[0];
    EXPECT_EQ(Name(p), u"1");
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(p.type, CAPTURE_PHOTO);
    EXPECT_EQ(p.format, 1);
    EXPECT_EQ(p.size, 2);
    EXPECT_EQ(p.limitOn, 0);
    EXPECT_EQ(p.limitKind, 1);
    EXPECT_EQ(p.limit, 95);
    EXPECT_EQ(p.property, 0u);
    EXPECT_EQ(Folder(p), u"");
}

TEST_F(ProfileTest, ProfilesArePackedInKeyOrderAndKeepTheirKeyNumber)
{
    Seed(Join({ProfileKey(2, Complete(0, 1, 16), false), ProfileKey(4, Complete(1, 16, 2)),
               ProfileKey(6, Complete(0, 2, 128))}));
    auto app = LoadedApp();
    ASSERT_EQ(app->profileCount, 2);
    EXPECT_EQ(app->profiles[0].index, 3);
    EXPECT_EQ(app->profiles[0].type, CAPTURE_VIDEO);
    EXPECT_EQ(app->profiles[1].index, 5);
    EXPECT_EQ(app->profiles[1].type, CAPTURE_PHOTO);
    EXPECT_EQ(Name(app->profiles[0]), u"4");

    // The start-up choice stores the array position, never the key number.
    EXPECT_TRUE(app->SelectStartProfile(COMMAND_VIDEO));
    EXPECT_EQ(app->GetSelection(SEL_PROFILE), 0u);
    EXPECT_EQ(app->CurrentProfile(), &app->profiles[0]);
    EXPECT_TRUE(app->SelectStartProfile(COMMAND_PHOTO));
    EXPECT_EQ(app->GetSelection(SEL_PROFILE), 1u);
    EXPECT_EQ(app->CurrentProfile(), &app->profiles[1]);
    // No match leaves the selection alone.
    EXPECT_FALSE(app->SelectStartProfile(COMMAND_FRAME_PHOTO));
    EXPECT_FALSE(app->SelectStartProfile(COMMAND_REMOTE_SHUTTER));
    EXPECT_FALSE(app->SelectStartProfile(COMMAND_NONE));
    EXPECT_EQ(app->GetSelection(SEL_PROFILE), 1u);

    // A save writes to the keys the profiles came from.
    app->SaveSettings();
    EXPECT_EQ(Saved(4, u"CaptureType"), 1u);
    EXPECT_EQ(Saved(6, u"CaptureType"), 0u);
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kCameraKey + u"\\P1", u"CaptureType"));
}

TEST_F(ProfileTest, TheMessagingVideoIsChosenByItsProperty)
{
    Seed(Join({ProfileKey(1, Complete(1, 16, 8)), ProfileKey(2, Complete(1, 16, 8, {Dword("Property", 0x401)}))}));
    WithoutMessagingLibrary();
    auto app = LoadedApp();
    EXPECT_TRUE(app->SelectStartProfile(COMMAND_MESSAGING_VIDEO));
    EXPECT_EQ(app->GetSelection(SEL_PROFILE), 1u);
    EXPECT_TRUE(app->SelectStartProfile(COMMAND_VIDEO));
    EXPECT_EQ(app->GetSelection(SEL_PROFILE), 0u);
}

// ---- The load's codes --------------------------------------------------------

struct LoadRow {
    const char *name;
    std::vector<std::string> values;
    std::function<void(const CAPTUREPROFILE &)> check;
};

class ProfileLoadTable : public ProfileTest, public testing::WithParamInterface<LoadRow> {};

TEST_P(ProfileLoadTable, TurnsRegistryCodesIntoTheProgramsOwn)
{
    Seed(ProfileKey(3, GetParam().values));
    auto app = LoadedApp();
    ASSERT_EQ(app->profileCount, 1);
    EXPECT_EQ(app->profiles[0].index, 2);
    GetParam().check(app->profiles[0]);
}

std::string Text(const char *name, const std::string &text) { return std::string("\"") + name + "\"=\"" + text + "\""; }

INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileLoadTable,
    testing::Values(
        LoadRow{"Photo4", Complete(0, 1, 4), [](const CAPTUREPROFILE &p) {
                    EXPECT_EQ(p.type, CAPTURE_PHOTO);
                    EXPECT_EQ(p.format, 0);
                    EXPECT_EQ(p.size, 0);
                    EXPECT_EQ(p.limitOn, 1);
                    EXPECT_EQ(p.limitKind, 0);
                    EXPECT_EQ(p.limit, 300);
                }},
        LoadRow{"Photo16", Complete(0, 2, 16), [](const CAPTUREPROFILE &p) {
                    EXPECT_EQ(p.format, 1);
                    EXPECT_EQ(p.size, 1);
                }},
        LoadRow{"Photo64", Complete(0, 1, 64), [](const CAPTUREPROFILE &p) { EXPECT_EQ(p.size, 2); }},
        LoadRow{"Photo128", Complete(0, 1, 128), [](const CAPTUREPROFILE &p) { EXPECT_EQ(p.size, 3); }},
        LoadRow{"PhotoType9", Complete(9, 1, 128), [](const CAPTUREPROFILE &p) { EXPECT_EQ(p.type, CAPTURE_PHOTO); }},
        LoadRow{"FramePhoto", Complete(2, 1, 64), [](const CAPTUREPROFILE &p) {
                    EXPECT_EQ(p.type, CAPTURE_FRAME_PHOTO);
                    EXPECT_EQ(p.size, 2);
                }},
        LoadRow{"FixedPhoto", Complete(3, 1, 16), [](const CAPTUREPROFILE &p) {
                    EXPECT_EQ(p.type, CAPTURE_FIXED_PHOTO);
                    EXPECT_EQ(p.size, PROFILE_FIXED_PHOTO_SIZE);
                }},
        LoadRow{"VideoAvi", Complete(1, 8, 2), [](const CAPTUREPROFILE &p) {
                    EXPECT_EQ(p.type, CAPTURE_VIDEO);
                    EXPECT_EQ(p.format, 3);
                    EXPECT_EQ(p.size, 0);
                }},
        LoadRow{"Video3gp", Complete(1, 32, 8), [](const CAPTUREPROFILE &p) {
                    EXPECT_EQ(p.format, 5);
                    EXPECT_EQ(p.size, 1);
                }},
        LoadRow{"VideoSize32", Complete(1, 16, 32), [](const CAPTUREPROFILE &p) {
                    EXPECT_EQ(p.format, 4);
                    EXPECT_EQ(p.size, 1);
                }},
        LoadRow{"VideoFormat40", Complete(1, 40, 8), [](const CAPTUREPROFILE &p) { EXPECT_EQ(p.format, 4); }},
        // Only Enable: the rest as the default profile has it.
        LoadRow{"MissingValues", {}, [](const CAPTUREPROFILE &p) {
                    EXPECT_EQ(p.type, CAPTURE_PHOTO);
                    EXPECT_EQ(p.format, 1);
                    EXPECT_EQ(p.size, 2);
                    EXPECT_EQ(p.limitOn, 0);
                    EXPECT_EQ(p.limitKind, 1);
                    EXPECT_EQ(p.limit, 95);
                    EXPECT_EQ(p.property, 0u);
                    EXPECT_EQ(Name(p), u"3");
                    EXPECT_EQ(Folder(p), u"");
                }},
        LoadRow{"NameOfTheLanguage", {Text("ProfileName_0409", "Night shots"), Text("ProfileName_0407", "Nacht")},
                [](const CAPTUREPROFILE &p) { EXPECT_EQ(Name(p), u"Night shots"); }},
        LoadRow{"NameOfAnotherLanguageOnly", {Text("ProfileName_0407", "Nacht"), Text("ProfileName", "Plain")},
                [](const CAPTUREPROFILE &p) { EXPECT_EQ(Name(p), u"3"); }},
        LoadRow{"NameOf40Characters", {Text("ProfileName_0409", "0123456789abcdefghijABCDEFGHIJ0123456789")},
                [](const CAPTUREPROFILE &p) { EXPECT_EQ(Name(p), u"0123456789abcdefghijABCDEFGHIJ0"); }},
        LoadRow{"NameTooLongToRead", {Text("ProfileName_0409", std::string(300, 'n'))},
                [](const CAPTUREPROFILE &p) { EXPECT_EQ(Name(p), u"3"); }},
        LoadRow{"FolderOf100Characters", {Text("SaveFolder", std::string(100, 'f'))},
                [](const CAPTUREPROFILE &p) { EXPECT_EQ(Folder(p), std::u16string(63, u'f')); }},
        LoadRow{"FolderTooLongToRead", {Text("SaveFolder", std::string(260, 'f'))},
                [](const CAPTUREPROFILE &p) { EXPECT_EQ(Folder(p), u""); }},
        LoadRow{"FolderOf259Characters", {Text("SaveFolder", std::string(259, 'f'))},
                [](const CAPTUREPROFILE &p) { EXPECT_EQ(Folder(p), std::u16string(63, u'f')); }}),
    [](const testing::TestParamInfo<LoadRow> &info) { return std::string(info.param.name); });

TEST_F(ProfileTest, AFrameProfileMarksTheCaptureFlags)
{
    Seed(Join({ProfileKey(1, Complete(0, 1, 64)), ProfileKey(2, Complete(2, 1, 64))}));
    EXPECT_TRUE(LoadedApp()->captureFlags.Test(CF_FRAME_PROFILE));
    FreshDevice();
    Seed(ProfileKey(1, Complete(0, 1, 64)));
    EXPECT_FALSE(LoadedApp()->captureFlags.Test(CF_FRAME_PROFILE));
}

// ---- A save and back --------------------------------------------------------

struct RoundTripRow {
    const char *name;
    DWORD type, format, size;              // as seeded
    DWORD savedType, savedFormat, savedSize;
    LONG backFormat, backSize;             // after the conversion back
};

class ProfileRoundTripTable : public ProfileTest, public testing::WithParamInterface<RoundTripRow> {};

TEST_P(ProfileRoundTripTable, WritesRegistryCodesAndComesBack)
{
    const RoundTripRow &row = GetParam();
    Seed(ProfileKey(5, Complete(row.type, row.format, row.size, {Dword("Property", 0x20)})));
    auto app = LoadedApp();
    CAPTUREPROFILE loaded = app->profiles[0];
    app->SaveSettings();

    EXPECT_EQ(Saved(5, u"CaptureType"), row.savedType);
    EXPECT_EQ(Saved(5, u"CaptureFormat"), row.savedFormat);
    EXPECT_EQ(Saved(5, u"CaptureSize"), row.savedSize);
    EXPECT_EQ(Saved(5, u"EnableLimit"), 1u);
    EXPECT_EQ(Saved(5, u"LimitedType"), 0u);
    EXPECT_EQ(Saved(5, u"LimitSize"), 300u);
    // The handset's own values are never written.
    EXPECT_EQ(Saved(5, u"Property"), 0x20u);
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kCameraKey + u"\\P5", u"ProfileName_0409"));
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kCameraKey + u"\\P5", u"SaveFolder"));

    const CAPTUREPROFILE &back = app->profiles[0];
    EXPECT_EQ(back.type, loaded.type);
    EXPECT_EQ(back.format, row.backFormat);
    EXPECT_EQ(back.size, row.backSize);
    EXPECT_EQ(back.index, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileRoundTripTable,
    testing::Values(RoundTripRow{"Photo160", 0, 1, 4, 0, 1, 4, 0, 0},
                    RoundTripRow{"Photo320", 0, 2, 16, 0, 2, 16, 1, 1},
                    RoundTripRow{"Photo640", 0, 1, 64, 0, 1, 64, 0, 2},
                    RoundTripRow{"Photo1280", 0, 1, 128, 0, 1, 128, 0, 3},
                    RoundTripRow{"FramePhoto", 2, 1, 16, 2, 1, 16, 0, 1},
                    // Saved as 256; back as the 640 x 480 index, not 256.
                    RoundTripRow{"FixedPhoto", 3, 1, 16, 3, 1, 256, 0, 2},
                    RoundTripRow{"VideoAviSmall", 1, 8, 2, 1, 8, 2, 3, 0},
                    RoundTripRow{"VideoMp4Medium", 1, 16, 8, 1, 16, 8, 4, 1},
                    RoundTripRow{"Video3gpSize32", 1, 32, 32, 1, 32, 8, 5, 1}),
    [](const testing::TestParamInfo<RoundTripRow> &info) { return std::string(info.param.name); });

TEST_F(ProfileTest, TheExitSaveLeavesRegistryCodes)
{
    Seed(ProfileKey(1, Complete(1, 32, 8)));
    auto app = LoadedApp();
    app->SaveSettingsOnExit();
    EXPECT_EQ(Saved(1, u"CaptureFormat"), 32u);
    EXPECT_EQ(app->profiles[0].format, 32);
}

TEST_F(ProfileTest, TheDefaultProfileIsSavedUnderP1)
{
    auto app = LoadedApp();
    app->SaveSettings();
    EXPECT_EQ(Saved(1, u"CaptureType"), 0u);
    EXPECT_EQ(Saved(1, u"CaptureFormat"), 2u);
    EXPECT_EQ(Saved(1, u"CaptureSize"), 64u);
    EXPECT_EQ(Saved(1, u"LimitedType"), 1u);
    EXPECT_EQ(Saved(1, u"LimitSize"), 95u);
    // Never enabled by the program: the next start makes the default again.
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, kCameraKey + u"\\P1", u"Enable"));
}

// ---- The messaging limit ---------------------------------------------------

struct MessagingRow {
    const char *name;
    const char *setting;     // mms-limit in bytes; nullptr: no library
    DWORD storedLimit;
    LONG limit;
};

class MessagingLimitTable : public ProfileTest, public testing::WithParamInterface<MessagingRow> {};

TEST_P(MessagingLimitTable, SetsTheProfilesLimit)
{
    const MessagingRow &row = GetParam();
    if (row.setting) {
        ASSERT_TRUE(handset::device::WriteSetting("mms-limit", row.setting));
    } else {
        WithoutMessagingLibrary();
    }
    Seed(Join({ProfileKey(1, {Dword("CaptureType", 1), Dword("Property", 0x400), Dword("LimitSize", row.storedLimit)}),
               ProfileKey(2, {Dword("CaptureType", 1), Dword("LimitSize", row.storedLimit)})}));
    auto app = LoadedApp();
    ASSERT_EQ(app->profileCount, 2);
    EXPECT_EQ(app->profiles[0].limit, row.limit);
    EXPECT_EQ(app->messagingLimitKb, static_cast<DWORD>(row.limit));
    // A video without the messaging bit keeps its own.
    EXPECT_EQ(app->profiles[1].limit, static_cast<LONG>(row.storedLimit));
}

INSTANTIATE_TEST_SUITE_P(Rows, MessagingLimitTable,
                         testing::Values(MessagingRow{"Library204800", "204800", 0, 200},
                                         MessagingRow{"LibraryOverStored", "102400", 120, 100},
                                         MessagingRow{"LibraryBelowOneKb", "1000", 120, 95},
                                         MessagingRow{"Library0", "0", 120, 95},
                                         MessagingRow{"AbsentStored0", nullptr, 0, 95},
                                         MessagingRow{"AbsentStored120", nullptr, 120, 120}),
                         [](const testing::TestParamInfo<MessagingRow> &info) { return std::string(info.param.name); });

// ---- Write intervals --------------------------------------------------------

struct IntervalRow {
    const char *name;
    BYTE container;
    DWORD videoSize;
    DWORD storage;
    std::vector<std::string> seed;
    DWORD audioMs, videoMs;
};

class WriteIntervalTable : public ProfileTest, public testing::WithParamInterface<IntervalRow> {};

TEST_P(WriteIntervalTable, ComeFromRecparamWithinTheirRanges)
{
    const IntervalRow &row = GetParam();
    Seed(row.seed);
    auto app = LoadedApp();
    app->prefs.container = row.container;
    app->SetSelection(SEL_VIDEO_SIZE, row.videoSize);
    app->SetSelection(SEL_STORAGE, row.storage);
    DWORD audio = 0, video = 0;
    app->GetWriteIntervals(&audio, &video);
    EXPECT_EQ(audio, row.audioMs);
    EXPECT_EQ(video, row.videoMs);
}

std::string Recparam(const char *subkey) { return std::string("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\Recparam\\") + subkey + "]"; }

INSTANTIATE_TEST_SUITE_P(
    Rows, WriteIntervalTable,
    testing::Values(
        IntervalRow{"AviMemoryDefault", CONTAINER_AVI, 1, STORAGE_MAIN, {}, 200, 200},
        IntervalRow{"Mp4MemoryDefault", CONTAINER_MP4, 0, STORAGE_MAIN, {}, 100, 100},
        IntervalRow{"AviCardMedium", CONTAINER_AVI, 1, STORAGE_CARD, {}, 5000, 5000},
        IntervalRow{"AviCardSmall", CONTAINER_AVI, 0, STORAGE_CARD, {}, 2000, 2000},
        IntervalRow{"Mp4CardMedium", CONTAINER_MP4, 1, STORAGE_CARD, {}, 3000, 3000},
        IntervalRow{"GpCardSmall", CONTAINER_3GP, 0, STORAGE_CARD, {}, 2000, 2000},
        IntervalRow{"AviMemoryStored", CONTAINER_AVI, 1, STORAGE_MAIN,
                    {Recparam("AVIMedium"), Dword("ATimetoWrite", 0), Dword("VTimetoWrite", 10000)}, 0, 10000},
        IntervalRow{"AviMemoryTooLong", CONTAINER_AVI, 0, STORAGE_MAIN,
                    {Recparam("AVISmall"), Dword("ATimetoWrite", 10001), Dword("VTimetoWrite", 0xFFFFFFFF)}, 200, 200},
        // On the card an AVI clip needs at least 1500 ms.
        IntervalRow{"AviCardBelowMinimum", CONTAINER_AVI, 1, STORAGE_CARD,
                    {Recparam("AVIMedium"), Dword("ATimetoWriteCard", 1500), Dword("VTimetoWriteCard", 1000)}, 1500,
                    5000},
        IntervalRow{"AviCardSmallBelowMinimum", CONTAINER_AVI, 0, STORAGE_CARD,
                    {Recparam("AVISmall"), Dword("VTimetoWriteCard", 1000)}, 2000, 2000},
        // The card values are not the memory ones.
        IntervalRow{"Mp4CardIgnoresMemoryValues", CONTAINER_MP4, 0, STORAGE_CARD,
                    {Recparam("Mp4Small"), Dword("ATimetoWrite", 700), Dword("VTimetoWriteCard", 0)}, 2000, 0},
        IntervalRow{"GpMemoryStored", CONTAINER_3GP, 1, STORAGE_MAIN,
                    {Recparam("3GPMedium"), Dword("ATimetoWrite", 400), Dword("VTimetoWrite", 600)}, 400, 600}),
    [](const testing::TestParamInfo<IntervalRow> &info) { return std::string(info.param.name); });

} // namespace
} // namespace camdeck_test
