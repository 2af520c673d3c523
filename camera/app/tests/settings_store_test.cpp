// The settings load over a seeded registry, and what the saves write.
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "camera/app/camdeck_ids.h"
#include "camera/app/shift_color.h"
#include "camera/app/tests/app_test_support.h"
#include "handset/test/device.h"

namespace camdeck_test {
namespace {

// Checks the settings object of the camera program against an emulated handset registry. A test
// seeds registry text or stores a binary record, starts an app object, and compares its public
// fields; the save tests then change fields, save, and read the registry back. The order matters:
// seeding and card changes must come before the app is loaded, because the load is what reads
// them. Two parameterized tables carry the bulk of the cases, one for starts without a stored
// record and one for records that need checking. Tests that loop over rows take a fresh device per
// row, so one row's registry cannot leak into the next.
const std::u16string kPreferencesKey = std::u16string(kUserKey) + u"\\Preferences";
const std::u16string kStringsKey = std::u16string(kUserKey) + u"\\Strings";

// A valid stored record, as a first start would save it.
PREFERENCES ValidRecord()
{
    // Where a load keeps a stored value, the numbers here differ from the first-start ones, for
    // example limit 300 against 95, quality K against U and photo counter 42 against 1. A test can
    // then tell a kept record from one replaced by defaults.
    PREFERENCES p{};
    p.frameRate = 15;
    p.sizeLimitKb = 300;
    p.propertyA = 4;
    p.propertyB = 7;
    p.propertyC = 3;
    p.propertyD = 2;
    p.propertyE = 1;
    // The audio rate, sample bits and zoom level equal the first-start values on purpose: a load
    // resets them whatever was stored, so other numbers here would break the row that expects the
    // record back unchanged.
    p.audioRate = 8000;
    p.container = CONTAINER_AVI;
    p.sampleBits = 16;
    p.zoomLevel = 1;
    p.jpegQuality = 'K';
    p.flicker = FLICKER_60HZ;
    p.choice = 8;
    p.subChoice = 4;
    p.photoCounter = 42;
    p.clipCounter = 7;
    p.photoFolderCounter = 3;
    p.clipFolderCounter = 2;
    p.folderDate = 20040715;
    // The same bit pattern a first start produces, so a row that alters one field of it can check
    // that the neighbouring fields stayed put.
    p.selection = 0x013 | (1u << 15) | (1u << 18) | (1u << 20) | (1u << 25);
    // Zero means frames in main memory with the automatic anti-flicker bit clear.
    p.frameStorage = 0;
    return p;
}

// Being a void helper, it may use ASSERT_TRUE, but a failure returns from the helper alone: the
// calling test is marked failed and still runs on.
void StoreRecord(const PREFERENCES &record)
{
    // The structure is stored as one raw binary value, so its memory layout is the storage format;
    // moving or resizing a field makes existing records unreadable or misread.
    ASSERT_TRUE(WriteBinary(HKEY_CURRENT_USER, kPreferencesKey, u"Values", &record, sizeof record));
}

// Adds nothing to the device fixture but a suite name and a common base for the two parameterized
// tables below.
class SettingsTest : public DeviceTest {};

// Nothing is seeded, so these numbers are the fallbacks of the load itself. Several return further
// down as the replacement for a stored value that fails its check, such as limit 95, quality U and
// container MP4.
TEST_F(SettingsTest, AFirstStartTakesTheDefaults)
{
    auto app = LoadedApp();
    const PREFERENCES &p = app->prefs;
    EXPECT_EQ(p.frameRate, 0u);
    EXPECT_EQ(p.sizeLimitKb, 95);
    // The five levels start at -1, the same value that the check of a bad stored choice puts back
    // into four of them.
    EXPECT_EQ(p.propertyA, -1);
    EXPECT_EQ(p.propertyB, -1);
    EXPECT_EQ(p.propertyC, -1);
    EXPECT_EQ(p.propertyD, -1);
    EXPECT_EQ(p.propertyE, -1);
    EXPECT_EQ(p.audioRate, 8000u);
    EXPECT_EQ(p.container, CONTAINER_MP4);
    EXPECT_EQ(p.sampleBits, 16);
    EXPECT_EQ(p.zoomLevel, 1);
    EXPECT_EQ(p.jpegQuality, 'U');
    EXPECT_EQ(p.flicker, FLICKER_50HZ);
    EXPECT_EQ(p.choice, 1);
    EXPECT_EQ(p.subChoice, 2);
    EXPECT_EQ(p.photoCounter, 1u);
    EXPECT_EQ(p.clipCounter, 1u);
    EXPECT_EQ(p.photoFolderCounter, 1u);
    EXPECT_EQ(p.clipFolderCounter, 1u);
    EXPECT_EQ(p.folderDate, 0u);
    EXPECT_EQ(p.frameStorage, 0u);
    // 1280 x 1024, 176 x 144, main memory, one channel, sounds, review, sound recording.
    EXPECT_EQ(p.selection, 0x013u | (1u << 15) | (1u << 18) | (1u << 20) | (1u << 25));

    EXPECT_EQ(std::u16string(app->title), u"Camdeck");
    EXPECT_EQ(std::u16string(app->imagePrefix), u"IMAGE");
    EXPECT_EQ(std::u16string(app->videoPrefix), u"VIDEO");
    EXPECT_EQ(std::u16string(app->frameFile), u"<Built-in frame>");
    EXPECT_EQ(app->keyDelayMs, 3000u);
    EXPECT_EQ(app->captureTimerMs, 5000u);
    EXPECT_EQ(app->stampLocation, 0);
    EXPECT_EQ(app->runState.Get(), RUN_IDLE);
    // Both counter flags are set although no counter value exists in the registry: a missing value
    // counts as available, and a stored zero clears the flag, as the Counters row shows.
    EXPECT_EQ(app->captureFlags.Get(), CF_GAPI | CF_DISK_FREE | CF_IMG_COUNTER | CF_VDO_COUNTER);
    EXPECT_EQ(app->captureFlags2.Get(), CF2_MAX_PHOTO_SIZE.With(0, 3));
    EXPECT_EQ(app->captureFlags3.Get(), 0u);
    EXPECT_EQ(app->highlightColor, ShiftColor(GetSysColor(COLOR_MENU), 24));
    EXPECT_EQ(app->videoCaps, CAPS_VIDEO);
    EXPECT_EQ(app->videoSizeMin, 0);
    EXPECT_EQ(app->videoSizeMax, 1);

    // An assertion that stops the test, because the lines below index the array up to its last
    // slot.
    ASSERT_EQ(app->propertyNames.GetSize(), ADJUST_SLOTS);
    EXPECT_EQ(std::u16string(app->propertyNames[4]), u"Brightness");
    for (int slot = 0; slot < ADJUST_SLOTS; ++slot)
        EXPECT_EQ(app->propertyEnabled[slot], slot >= 4 && slot <= 7 ? TRUE : FALSE) << slot;

    EXPECT_EQ(std::u16string(app->framesFolder), u"\\My Documents\\Frames");
    // The load must leave the folder in place on the device, not merely put its name together.
    EXPECT_TRUE(IsFolder(u"\\My Documents\\Frames"));
}

// ---- Without a record: the handset's configuration -------------------------

struct SystemRow {
    // Becomes the last part of the test's name, so it must be unique within the table and use
    // characters that GoogleTest accepts there.
    const char *name;
    // Lines of registry file text: a key in square brackets, then the values that belong to it.
    std::vector<std::string> seed;
    std::function<void(const CCameraApp &)> check;
};

// Joining the fixture with the parameter interface gives each row its own test, with the fixture's
// set-up run anew.
class SystemValuesTable : public SettingsTest, public testing::WithParamInterface<SystemRow> {};

// No record is stored here, so the machine-wide configuration decides the outcome. The seed has to
// precede the load, which would otherwise find an empty configuration.
TEST_P(SystemValuesTable, ShapeTheFirstStart)
{
    Seed(GetParam().seed);
    auto app = LoadedApp();
    GetParam().check(*app);
}

// Key header lines for the seeds. A value line belongs to the header before it, so the header
// comes first in a seed list.
const char kGeneral[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\General]";
const char kImage[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\Image]";
const char kCommon[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\Common]";
const char kCaptparam[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\Captparam]";

// The quality rows show a lookup rather than arithmetic: 0, 1, 2 and 3 give the letters A, K, U
// and Z, and 9, which has no letter, gives U just as a missing value does. The function at the end
// names a test after its row, so a failure reads like ShapeTheFirstStart/Quality9.
INSTANTIATE_TEST_SUITE_P(
    Rows, SystemValuesTable,
    testing::Values(
        SystemRow{"Quality0", {kImage, "\"JPEGQuality\"=dword:00000000"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.prefs.jpegQuality, 'A'); }},
        SystemRow{"Quality1", {kImage, "\"JPEGQuality\"=dword:00000001"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.prefs.jpegQuality, 'K'); }},
        SystemRow{"Quality2", {kImage, "\"JPEGQuality\"=dword:00000002"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.prefs.jpegQuality, 'U'); }},
        SystemRow{"Quality3", {kImage, "\"JPEGQuality\"=dword:00000003"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.prefs.jpegQuality, 'Z'); }},
        SystemRow{"Quality9", {kImage, "\"JPEGQuality\"=dword:00000009"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.prefs.jpegQuality, 'U'); }},
        SystemRow{"StorageCard", {kGeneral, "\"Storage\"=dword:00000001"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.GetSelection(SEL_STORAGE), STORAGE_CARD); }},
        // A storage value that does not fit must not reach the channel and sound bits.
        SystemRow{"StorageWide", {kGeneral, "\"Storage\"=dword:000000ff"},
                  [](const CCameraApp &a) {
                      EXPECT_EQ(a.GetSelection(SEL_STORAGE), STORAGE_MAIN);
                      EXPECT_EQ(a.GetSelection(SEL_SOUNDS), 1u);
                      EXPECT_EQ(a.GetSelection(SEL_STAMP), 0u);
                      // The low twelve bits must still hold the first-start pattern, so the
                      // oversized number has not spilled downwards either.
                      EXPECT_EQ(a.prefs.selection & 0xFFF, 0x013u);
                  }},
        SystemRow{"Storage3", {kGeneral, "\"Storage\"=dword:00000003"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.GetSelection(SEL_STORAGE), STORAGE_MAIN); }},
        SystemRow{"Silent", {kGeneral, "\"DisableAppEventSound\"=dword:00000001"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.GetSelection(SEL_SOUNDS), 0u); }},
        SystemRow{"NoReview", {kGeneral, "\"ReviewCapturedFile\"=dword:00000000"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.GetSelection(SEL_REVIEW), 0u); }},
        SystemRow{"Stamp", {kImage, "\"EnableStamp\"=dword:00000001", "\"StampLocation\"=dword:00000002"},
                  [](const CCameraApp &a) {
                      EXPECT_EQ(a.GetSelection(SEL_STAMP), 1u);
                      EXPECT_EQ(a.stampLocation, 2);
                  }},
        SystemRow{"NoSound", {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qel\\Camera\\Video]", "\"Audio\"=dword:00000000"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.GetSelection(SEL_SOUND_RECORDING), 0u); }},
        SystemRow{"Flash", {kCommon, "\"FlashLight\"=dword:00000003"},
                  [](const CCameraApp &a) {
                      // The configured 3 is binary 11. Bit 0 is what turns the flash on, and the
                      // flash mode then starts at 1 instead of 0.
                      EXPECT_TRUE(a.captureFlags.Test(CF_FLASH));
                      EXPECT_EQ(a.GetSelection(SEL_FLASH_MODE), 1u);
                  }},
        SystemRow{"FlashBitZeroOnly", {kCommon, "\"FlashLight\"=dword:00000002"},
                  [](const CCameraApp &a) {
                      // The configured 2 is binary 10: not zero, yet bit 0 is clear, so a plain
                      // test for non-zero would get this row wrong.
                      EXPECT_FALSE(a.captureFlags.Test(CF_FLASH));
                      EXPECT_EQ(a.GetSelection(SEL_FLASH_MODE), 0u);
                  }},
        SystemRow{"Counters", {kCommon, "\"ImgAvailableCounter\"=dword:00000000",
                               "\"VdoAvailableCounter\"=dword:00000005"},
                  [](const CCameraApp &a) {
                      // The two counters are read as yes or no: 0 clears the photo flag while 5
                      // sets the clip flag, so one setting does not influence the other.
                      EXPECT_FALSE(a.captureFlags.Test(CF_IMG_COUNTER));
                      EXPECT_TRUE(a.captureFlags.Test(CF_VDO_COUNTER));
                  }},
        SystemRow{"CaptureParameters",
                  {kCaptparam, "\"EnableDateFolder\"=dword:00000001", "\"EnableCapKeyDelay\"=dword:00000001",
                   "\"CapKeyDelayTime\"=dword:000005dc", "\"SaveTheSameName\"=dword:00000003"},
                  [](const CCameraApp &a) {
                      EXPECT_TRUE(a.captureFlags3.Test(CF3_DATE_FOLDERS));
                      EXPECT_TRUE(a.captureFlags2.Test(CF2_KEY_DELAY));
                      // Hexadecimal 5dc is 1500, taken over as milliseconds without scaling.
                      EXPECT_EQ(a.keyDelayMs, 1500u);
                      // The stored 3 has bit 0 set; the next row stores 2, where that bit is
                      // clear, and expects the flag to be off.
                      EXPECT_TRUE(a.captureFlags.Test(CF_SAME_NAME));
                  }},
        SystemRow{"SameNameBitZeroOnly", {kCaptparam, "\"SaveTheSameName\"=dword:00000002"},
                  [](const CCameraApp &a) { EXPECT_FALSE(a.captureFlags.Test(CF_SAME_NAME)); }},
        // The registry ignores case: the key written with other letters is the same key.
        SystemRow{"KeyInAnyCase", {"[HKEY_LOCAL_MACHINE\\Software\\Qel\\Camera\\CAPTPARAM]",
                                   "\"capturetimer\"=dword:00001b58"},
                  [](const CCameraApp &a) { EXPECT_EQ(a.captureTimerMs, 7000u); }}),
    [](const testing::TestParamInfo<SystemRow> &info) { return std::string(info.param.name); });

// ---- Flicker ---------------------------------------------------------------

struct FlickerRow {
    // This and the next field hold a single hexadecimal digit, which the loop appends to seven
    // zeros to form the eight-digit number.
    const char *autoFlicker;   // EnableAutoFlicker, or nullptr for missing
    const char *selection;     // FlickerSelection, or nullptr
    BYTE flicker;
    // Expected state of the permission bit kept in frameStorage, which is separate from the
    // flicker code itself.
    bool autoAllowed;
};

// With automatic mode allowed, a selection of 0 or none gives automatic, 1 gives 50 Hz and 2 gives
// 60 Hz. Without it, a missing selection or 1 gives 50 Hz, while 0 and 5 give 60 Hz. Selection 0
// thus changes meaning with the other setting: automatic in one case, 60 Hz in the other.
TEST_F(SettingsTest, TheFirstFlickerComesFromTheConfiguration)
{
    const FlickerRow rows[] = {
        {nullptr, nullptr, FLICKER_50HZ, false}, {"1", nullptr, FLICKER_AUTO, true},
        {"1", "0", FLICKER_AUTO, true},          {"1", "1", FLICKER_50HZ, true},
        {"1", "2", FLICKER_60HZ, true},          {"7", nullptr, FLICKER_AUTO, true},
        {"0", "0", FLICKER_60HZ, false},         {"0", "1", FLICKER_50HZ, false},
        {nullptr, "5", FLICKER_60HZ, false},
    };
    for (const FlickerRow &row : rows) {
        // Without a fresh device a row with a null entry would still see the value an earlier row
        // had seeded.
        FreshDevice();
        std::vector<std::string> seed{kGeneral};
        if (row.autoFlicker) seed.push_back(std::string("\"EnableAutoFlicker\"=dword:0000000") + row.autoFlicker);
        if (row.selection) seed.push_back(std::string("\"FlickerSelection\"=dword:0000000") + row.selection);
        Seed(seed);
        auto app = LoadedApp();
        SCOPED_TRACE(std::string(row.autoFlicker ? row.autoFlicker : "-") + " " + (row.selection ? row.selection : "-"));
        EXPECT_EQ(app->prefs.flicker, row.flicker);
        // Checked apart from the code because the two can differ: with settings 1 and 1 the
        // flicker is 50 Hz, yet automatic mode remains allowed.
        EXPECT_EQ((app->prefs.frameStorage & FRAME_STORAGE_AUTO_FLICKER) != 0, row.autoAllowed);
    }
}

// A stored code counts when one of its low three bits is set. 0, 8 and 0x10 have none, so flicker
// and permission bit are both worked out from the configuration again, which can also clear a
// stored bit. 3 and the 60 Hz code are kept, and the configuration is then not consulted: the last
// row allows automatic mode but its bit stays clear.
TEST_F(SettingsTest, AStoredFlickerWithoutACodeAsksTheConfigurationAgain)
{
    struct Row {
        BYTE stored;
        DWORD storedBits;
        const char *autoFlicker;
        BYTE flicker;
        // The whole expected frameStorage value, so a stray storage bit would fail the row too.
        DWORD bits;
    };
    const Row rows[] = {
        {0, 0, "1", FLICKER_AUTO, FRAME_STORAGE_AUTO_FLICKER},
        {8, FRAME_STORAGE_AUTO_FLICKER, nullptr, FLICKER_50HZ, 0},
        {0x10, FRAME_STORAGE_AUTO_FLICKER, "0", FLICKER_50HZ, 0},
        // A stored code with any of the three bits is kept, as is bit 3.
        {3, FRAME_STORAGE_AUTO_FLICKER, nullptr, 3, FRAME_STORAGE_AUTO_FLICKER},
        {FLICKER_60HZ, 0, "1", FLICKER_60HZ, 0},
    };
    for (const Row &row : rows) {
        FreshDevice();
        if (row.autoFlicker) Seed({kGeneral, std::string("\"EnableAutoFlicker\"=dword:0000000") + row.autoFlicker});
        PREFERENCES record = ValidRecord();
        record.flicker = row.stored;
        record.frameStorage = row.storedBits;
        StoreRecord(record);
        auto app = LoadedApp();
        // Cast to int because a BYTE would be printed as a character, unreadable for values such
        // as 0 or 8.
        SCOPED_TRACE(static_cast<int>(row.stored));
        EXPECT_EQ(app->prefs.flicker, row.flicker);
        EXPECT_EQ(app->prefs.frameStorage, row.bits);
    }
}

// ---- A stored record --------------------------------------------------------

struct RecordRow {
    const char *name;
    // Spoils the valid record before it is stored. Rows usually touch a single field, so a failure
    // points at the check of that field.
    std::function<void(PREFERENCES &)> stored;
    std::function<void(const PREFERENCES &)> check;
};

// Kept apart from the other table because its rows start from a stored record instead of
// configuration text.
class StoredRecordTable : public SettingsTest, public testing::WithParamInterface<RecordRow> {};

// The damage is done to a local copy and written before the load, so the checks see what the
// program made of the stored bytes, not the bytes themselves.
TEST_P(StoredRecordTable, IsValidatedOnLoad)
{
    PREFERENCES record = ValidRecord();
    GetParam().stored(record);
    StoreRecord(record);
    auto app = LoadedApp();
    GetParam().check(app->prefs);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StoredRecordTable,
    testing::Values(
        RecordRow{"ValidStaysAsItWas", [](PREFERENCES &) {},
                  [](const PREFERENCES &p) {
                      PREFERENCES expected = ValidRecord();
                      // Compares raw memory, so a load that touched a field no other row looks at
                      // would be noticed here.
                      EXPECT_EQ(std::memcmp(&p, &expected, sizeof p), 0);
                  }},
        RecordRow{"PhotoSize7", [](PREFERENCES &p) { p.selection = SEL_PHOTO_SIZE.With(p.selection, 7); },
                  [](const PREFERENCES &p) { EXPECT_EQ(SEL_PHOTO_SIZE.Get(p.selection), 2u); }},
        RecordRow{"Storage3",
                  [](PREFERENCES &p) { p.selection = SEL_STORAGE.With(p.selection, 3); },
                  [](const PREFERENCES &p) {
                      EXPECT_EQ(SEL_STORAGE.Get(p.selection), STORAGE_MAIN);
                      // The sound and review bits share the same word as the storage field;
                      // repairing the storage must not disturb them.
                      EXPECT_EQ(SEL_SOUNDS.Get(p.selection), 1u);
                      EXPECT_EQ(SEL_REVIEW.Get(p.selection), 1u);
                  }},
        RecordRow{"LetterB", [](PREFERENCES &p) { p.jpegQuality = 'B'; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.jpegQuality, 'U'); }},
        RecordRow{"LetterZ", [](PREFERENCES &p) { p.jpegQuality = 'Z'; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.jpegQuality, 'Z'); }},
        RecordRow{"SubChoice0x10", [](PREFERENCES &p) { p.subChoice = 0x10; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.subChoice, 2); }},
        RecordRow{"SubChoice32", [](PREFERENCES &p) { p.subChoice = 32; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.subChoice, 32); }},
        // The choice check resets the camera levels, not value B.
        RecordRow{"Choice0", [](PREFERENCES &p) { p.choice = 0; },
                  [](const PREFERENCES &p) {
                      // A choice of 0 is replaced by 1, and the stored levels 4, 3, 2 and 1 go
                      // back to -1 along with it.
                      EXPECT_EQ(p.choice, 1);
                      EXPECT_EQ(p.propertyA, -1);
                      EXPECT_EQ(p.propertyB, 7);
                      EXPECT_EQ(p.propertyC, -1);
                      EXPECT_EQ(p.propertyD, -1);
                      EXPECT_EQ(p.propertyE, -1);
                  }},
        RecordRow{"Choice0x40", [](PREFERENCES &p) { p.choice = 0x40; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.choice, 1); }},
        RecordRow{"Container5", [](PREFERENCES &p) { p.container = 5; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.container, CONTAINER_MP4); }},
        RecordRow{"Container3gp", [](PREFERENCES &p) { p.container = CONTAINER_3GP; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.container, CONTAINER_3GP); }},
        RecordRow{"Limit0", [](PREFERENCES &p) { p.sizeLimitKb = 0; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.sizeLimitKb, 95); }},
        RecordRow{"LimitNegative", [](PREFERENCES &p) { p.sizeLimitKb = -3; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.sizeLimitKb, 95); }},
        RecordRow{"Counters0", [](PREFERENCES &p) { p.photoCounter = p.clipCounter = 0; },
                  [](const PREFERENCES &p) {
                      EXPECT_EQ(p.photoCounter, 1u);
                      EXPECT_EQ(p.clipCounter, 1u);
                  }},
        // Six-digit or negative numbers would make names the search never probes.
        RecordRow{"Counters100000", [](PREFERENCES &p) { p.photoCounter = p.clipCounter = 100000; },
                  [](const PREFERENCES &p) {
                      EXPECT_EQ(p.photoCounter, 1u);
                      EXPECT_EQ(p.clipCounter, 1u);
                  }},
        RecordRow{"CounterTopBit", [](PREFERENCES &p) { p.photoCounter = 0x80000005u; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.photoCounter, 1u); }},
        RecordRow{"Counter99999", [](PREFERENCES &p) { p.photoCounter = p.clipCounter = 99999; },
                  [](const PREFERENCES &p) {
                      // 99999 is the upper limit and is itself accepted; 100000 in the row above
                      // falls back to 1.
                      EXPECT_EQ(p.photoCounter, 99999u);
                      EXPECT_EQ(p.clipCounter, 99999u);
                  }},
        RecordRow{"EveryStartResets",
                  [](PREFERENCES &p) {
                      p.zoomLevel = 7;
                      p.audioRate = 44100;
                      p.sampleBits = 8;
                      // With returns a new word with one field replaced, so the three assignments
                      // build on each other.
                      p.selection = SEL_CHANNELS.With(p.selection, 2);
                      p.selection = SEL_PROFILE.With(p.selection, 5);
                      p.selection = SEL_VIDEO_SIZE.With(p.selection, 5);
                  },
                  [](const PREFERENCES &p) {
                      // These values were legal when stored; they are dropped because a start does
                      // not carry them over, not because a check failed.
                      EXPECT_EQ(p.zoomLevel, 1);
                      EXPECT_EQ(p.audioRate, 8000u);
                      EXPECT_EQ(p.sampleBits, 16);
                      EXPECT_EQ(SEL_CHANNELS.Get(p.selection), 1u);
                      EXPECT_EQ(SEL_PROFILE.Get(p.selection), 0u);
                      // The stored size 5 becomes 1, whereas the next row shows that 0 is left
                      // alone, so this field is checked rather than reset.
                      EXPECT_EQ(SEL_VIDEO_SIZE.Get(p.selection), 1u);
                  }},
        RecordRow{"VideoSize0Stays", [](PREFERENCES &p) { p.selection = SEL_VIDEO_SIZE.With(p.selection, 0); },
                  [](const PREFERENCES &p) { EXPECT_EQ(SEL_VIDEO_SIZE.Get(p.selection), 0u); }},
        // Frames in main memory keep bit 3 (automatic anti-flicker allowed).
        RecordRow{"FramesInMemoryKeepAutoFlicker",
                  [](PREFERENCES &p) { p.frameStorage = FRAME_STORAGE_AUTO_FLICKER | 5; },
                  [](const PREFERENCES &p) { EXPECT_EQ(p.frameStorage, FRAME_STORAGE_AUTO_FLICKER); }}),
    [](const testing::TestParamInfo<RecordRow> &info) { return std::string(info.param.name); });

// The two sizes lie one byte below and one byte above the 68 bytes of the record. The load must
// insist on the exact length, not just on enough or not too many bytes.
TEST_F(SettingsTest, ARecordOfAnotherSizeCountsAsMissing)
{
    for (DWORD size : {67u, 69u}) {
        FreshDevice();
        BYTE bytes[69];
        PREFERENCES record = ValidRecord();
        // Gives the one byte beyond the record a defined value in the 69-byte case.
        std::memset(bytes, 0x55, sizeof bytes);
        // Copies the smaller of the two lengths: 67 bytes cut off the record's last byte, while
        // for 69 the full 68 are copied and the filler byte stays at the end.
        std::memcpy(bytes, &record, sizeof record < size ? sizeof record : size);
        ASSERT_TRUE(WriteBinary(HKEY_CURRENT_USER, kPreferencesKey, u"Values", bytes, size));
        auto app = LoadedApp();
        SCOPED_TRACE(size);
        // The bytes held 42, K and AVI at their proper offsets, so seeing the first-start values
        // proves that no part of the record was used.
        EXPECT_EQ(app->prefs.photoCounter, 1u);
        EXPECT_EQ(app->prefs.jpegQuality, 'U');
        EXPECT_EQ(app->prefs.container, CONTAINER_MP4);
    }
}

// ---- Strings -------------------------------------------------------------

TEST_F(SettingsTest, StringsComeFromTheUserKeyAndAnEmptyFrameIsTheBuiltInOne)
{
    // The key is spelled out in full instead of being built from the shared constant, which pins
    // the actual registry path the program reads.
    Seed({"[HKEY_CURRENT_USER\\Software\\Yx Forge\\Yx Shutter for Smartphone(Smartphone)\\2.55\\Strings]",
          "\"Image Prefix\"=\"PIC\"", "\"Video Prefix\"=\"\"", "\"Frame File\"=\"\""});
    auto app = LoadedApp();
    // The seeded prefix replaces IMAGE, the name used when nothing is stored.
    EXPECT_EQ(std::u16string(app->imagePrefix), u"PIC");
    EXPECT_EQ(std::u16string(app->videoPrefix), u"");
    EXPECT_EQ(std::u16string(app->frameFile), u"<Built-in frame>");
}

TEST_F(SettingsTest, WithoutAUserKeyNothingIsReadOrWritten)
{
    // Constructed directly instead of through LoadedApp, so the object has no user key yet. Reads
    // must then hand back the caller's fallback or fail, and writes must report failure.
    CCameraApp app;
    EXPECT_EQ(std::u16string(app.UserReadString(u"Strings", u"Image Prefix", u"fallback")), u"fallback");
    EXPECT_FALSE(app.UserWriteString(u"Strings", u"Image Prefix", u"x"));
    PREFERENCES record{};
    EXPECT_FALSE(app.UserWriteBinary(u"Preferences", u"Values", &record, sizeof record));
    EXPECT_FALSE(app.UserReadBinary(u"Preferences", u"Values", &record, sizeof record));
    // Looks into the registry as well, since a write could report failure and still have left a
    // value behind.
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kStringsKey, u"Image Prefix"));
}

// ---- Saving ----------------------------------------------------------------

// The bytes of a binary value as the device's hive file holds them.
std::vector<BYTE> HexValueInHive(const std::string &root, const std::string &key, const std::string &value)
{
    // Reads the hive file itself, bypassing the registry calls, so that an error shared by writing
    // and reading cannot hide. If the file, key or value is missing, the result is an empty
    // vector, which the caller's comparison then rejects.
    std::ifstream file(root + "/.handset/registry.reg");
    std::string line;
    bool inKey = false;
    std::string hex;
    bool collecting = false;
    while (std::getline(file, line)) {
        if (collecting) {
            hex += line;
        } else if (!line.empty() && line[0] == '[') {
            // Reassigned at each header line, so a value of the same name under another key is
            // passed over. The comparison is exact, including upper and lower case.
            inKey = line == "[" + key + "]";
        } else if (inKey && line.rfind("\"" + value + "\"=hex:", 0) == 0) {
            // The 7 counts the two quotes and the five characters of =hex: around the name. For
            // Values that is 6 + 7 = 13, the position of the first digit.
            hex = line.substr(value.size() + 7);
            collecting = true;
        }
        if (collecting) {
            // A backslash at the end means that the value goes on in the next line. It is removed
            // before that line is appended; the first line without one ends the value.
            if (!hex.empty() && hex.back() == '\\') {
                hex.pop_back();
                continue;
            }
            break;
        }
    }
    std::vector<BYTE> bytes;
    std::stringstream parts(hex);
    std::string part;
    while (std::getline(parts, part, ',')) {
        // Skips the indentation that a continued line brings into the joined text. Parts with
        // nothing but blanks, such as one after a trailing comma, yield no byte.
        size_t start = part.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        bytes.push_back(static_cast<BYTE>(std::stoul(part.substr(start), nullptr, 16)));
    }
    return bytes;
}

// Verifies a save three ways: the raw hive text, the registry calls, and a second start that loads
// the result.
TEST_F(SettingsTest, ASaveWritesTheRecordByteForByteAndTheStrings)
{
    StoreRecord(ValidRecord());
    auto app = LoadedApp();
    // The number is 74565, inside the allowed counter range, and its three low bytes all differ,
    // so a wrong byte order would show up below.
    app->prefs.photoCounter = 0x12345;
    app->prefs.folderDate = 20991231;
    app->prefs.propertyB = -2;
    app->imagePrefix = u"PHOTO";
    app->frameFile = u"\\My Documents\\Frames\\gold.gif";
    app->SaveSettings();

    // Taken from the live object, since the save is meant to write the structure exactly as it
    // stands in memory.
    std::vector<BYTE> expected(sizeof(PREFERENCES));
    std::memcpy(expected.data(), &app->prefs, sizeof(PREFERENCES));
    std::string key = "HKEY_CURRENT_USER\\" + handset::text::ToUtf8(kUserKey) + "\\Preferences";
    EXPECT_EQ(HexValueInHive(Root(), key, "Values"), expected);

    std::vector<BYTE> stored;
    ASSERT_TRUE(ReadBinary(HKEY_CURRENT_USER, kPreferencesKey, u"Values", &stored));
    EXPECT_EQ(stored, expected);
    // Offsets of a few fields in the stored bytes.
    EXPECT_EQ(stored[32], CONTAINER_AVI);
    EXPECT_EQ(stored[35], 'K');
    // Puts the number together from its lowest byte upwards: 0x45, then 0x23 shifted by 8, then
    // 0x01 shifted by 16, which gives 0x12345.
    EXPECT_EQ(stored[40] | stored[41] << 8 | stored[42] << 16, 0x12345);

    std::u16string text;
    ASSERT_TRUE(ReadString(HKEY_CURRENT_USER, kStringsKey, u"Image Prefix", &text));
    EXPECT_EQ(text, u"PHOTO");
    ASSERT_TRUE(ReadString(HKEY_CURRENT_USER, kStringsKey, u"Video Prefix", &text));
    // This prefix was not changed by the test, so the save writes untouched strings too.
    EXPECT_EQ(text, u"VIDEO");
    ASSERT_TRUE(ReadString(HKEY_CURRENT_USER, kStringsKey, u"Frame File", &text));
    EXPECT_EQ(text, u"\\My Documents\\Frames\\gold.gif");

    // What the next start reads back.
    auto next = LoadedApp();
    EXPECT_EQ(next->prefs.folderDate, 20991231u);
    EXPECT_EQ(std::u16string(next->imagePrefix), u"PHOTO");
}

// When the program itself lives on the card and the card is out, a save must leave the registry
// alone. The same object saves normally once the card is back.
TEST_F(SettingsTest, AProgramOnAPulledCardWritesNothing)
{
    ASSERT_TRUE(handset::device::WriteSetting("programs.on-card", "1"));
    WCHAR path[MAX_PATH + 1];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH + 1), 0u);
    // Finding the text at position 0 means the path starts with it. This stops the test if the
    // setting had no effect, because the rest would then prove nothing.
    ASSERT_EQ(std::u16string(path).rfind(u"\\Storage Card\\", 0), 0u);
    // The running program's entry stands on the card while the card is in.
    ASSERT_TRUE(Exists(path));

    using Save = void (CCameraApp::*)();
    // Both ways of saving are run through the same steps by way of a member function pointer.
    for (Save save : {&CCameraApp::SaveSettings, &CCameraApp::SaveSettingsOnExit}) {
        ASSERT_TRUE(handset::test::SetCard(false));
        auto app = LoadedApp();
        (app.get()->*save)();
        EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kPreferencesKey, u"Values"));
        EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kStringsKey, u"Image Prefix"));
        // The path is still known with the card out; the save is withheld because of the absent
        // card, not because of a missing name.
        EXPECT_EQ(std::u16string(app->moduleFileName), std::u16string(path));

        // The app is not loaded again, so the card's presence has to be looked up at the time of
        // the save, not remembered from the start.
        ASSERT_TRUE(handset::test::SetCard(true));
        (app.get()->*save)();
        EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, kPreferencesKey, u"Values"));
        // Removes the user key with what the save put below it; otherwise the next round would
        // find these values and its check for absence would fail.
        ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, kUserKey), ERROR_SUCCESS);
    }
}

// ---- The frames folder ---------------------------------------------------------

TEST_F(SettingsTest, TheFramesFolderLiesOnTheCardOnlyWhileOneIsIn)
{
    PREFERENCES record = ValidRecord();
    // One number carries two things: the place of the frames and, in bit 3, the permission for
    // automatic anti-flicker.
    record.frameStorage = FRAME_STORAGE_AUTO_FLICKER | STORAGE_CARD;
    StoreRecord(record);

    auto onCard = LoadedApp();
    EXPECT_EQ(std::u16string(onCard->framesFolder), u"\\Storage Card\\My Documents\\Frames");
    EXPECT_TRUE(IsFolder(u"\\Storage Card\\My Documents\\Frames"));
    EXPECT_EQ(onCard->prefs.frameStorage, FRAME_STORAGE_AUTO_FLICKER | STORAGE_CARD);

    // The stored record still asks for the card, as nothing was saved in between. Only the card's
    // absence changes the outcome of the second start.
    ASSERT_TRUE(handset::test::SetCard(false));
    auto inMemory = LoadedApp();
    EXPECT_EQ(std::u16string(inMemory->framesFolder), u"\\My Documents\\Frames");
    EXPECT_TRUE(IsFolder(u"\\My Documents\\Frames"));
    // The storage part falls back to main memory, which is 0, while the permission bit has to
    // survive.
    EXPECT_EQ(inMemory->prefs.frameStorage, FRAME_STORAGE_AUTO_FLICKER);
}

// ---- The sound level --------------------------------------------------------

TEST_F(SettingsTest, TheSoundLevelIsThreeTimesInitVolAndFitsFourBits)
{
    struct Row {
        // The low 16 bits are the left channel and the high 16 bits the right, so 0x8000 is half
        // volume on the left and silence on the right, which still counts as audible.
        DWORD waveVolume;
        const char *initVol;   // nullptr: missing
        BOOL result;
        DWORD level;
    };
    const Row rows[] = {
        {0xFFFFFFFF, "00000003", TRUE, 9},  {0, "00000003", FALSE, 9},   {0x8000, nullptr, FALSE, 0},
        {0x8000, "00000000", FALSE, 0},     {0x8000, "00000005", TRUE, 15}, {0x8000, "00000006", TRUE, 15},
        {0x8000, "ffffffff", TRUE, 15},
    };
    for (const Row &row : rows) {
        FreshDevice();
        if (row.initVol)
            Seed({"[HKEY_CURRENT_USER\\ControlPanel\\SoundCategories\\System]",
                  std::string("\"InitVol\"=dword:") + row.initVol});
        ASSERT_EQ(waveOutSetVolume(nullptr, row.waveVolume), MMSYSERR_NOERROR);
        // A bare object is enough, because the sound level does not depend on the settings having
        // been loaded.
        CCameraApp app;
        SCOPED_TRACE(row.initVol ? row.initVol : "missing");
        EXPECT_EQ(app.GetSoundVolume(), row.result);
        // Checked even where the call returns FALSE: with the wave volume at 0 and InitVol 3, the
        // level is still set to 9.
        EXPECT_EQ(app.soundVolume, row.level);
    }
}

} // namespace
} // namespace camdeck_test
