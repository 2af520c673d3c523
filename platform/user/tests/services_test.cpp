// The device services: power and memory from the device's settings, beeps,
// the wave-out volume, sounds from WAVE resources and the idle timer, all as
// the test-control interface records them.
#include <gtest/gtest.h>

#include <cstring>

#include "handset/device.h"
#include "handset/handset.h"
#include "handset/test/clock.h"
#include "handset/test/control.h"
#include "handset/test/device.h"

namespace {

// Checks the device services against a temporary device that is made for each test and removed
// after it. A test writes a setting or calls a platform function, then compares the answer, or
// what the test-control interface recorded, with the expected values. The records are cleared on
// both sides of a test, so that counts and lists hold just its own calls.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = handset::test::MakeTemporaryDevice();
        handset::test::ClearServiceRecords();
    }
    void TearDown() override
    {
        handset::test::ClearServiceRecords();
        handset::test::RemoveTemporaryDevice(root_);
    }
    std::string root_;
};

// One battery setting and the answer expected for it. A result of 0 means the call fails, and the
// last three fields are then not compared.
struct PowerCase {
    const char *battery;
    const char *charging;
    DWORD result;
    BYTE flag;
    BYTE percent;
    BYTE line;
};

class PowerTest : public ServicesTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerTest, TheBatteryIsWhatTheDeviceSettingsSay)
{
    const PowerCase c = GetParam();
    ASSERT_TRUE(handset::device::WriteSetting("battery", c.battery));
    ASSERT_TRUE(handset::device::WriteSetting("battery.charging", c.charging));
    SYSTEM_POWER_STATUS_EX2 status;
    // Filled with a pattern so that a field the call leaves untouched cannot pass for a right
    // answer: 0xAB is 171, which no row expects as a percentage.
    std::memset(&status, 0xAB, sizeof status);
    // On success the call returns the length it was given, here 56, not just a true value.
    EXPECT_EQ(GetSystemPowerStatusEx2(&status, 56, TRUE), c.result);
    if (c.result) {
        EXPECT_EQ(status.BatteryFlag, c.flag);
        EXPECT_EQ(status.BatteryLifePercent, c.percent);
        EXPECT_EQ(status.ACLineStatus, c.line);
    }
}

// The level picks one of high, low or critical, and charging adds its own flag and turns the line
// online: 4 percent on the charger is critical and charging at once. With no battery the call
// returns 0.
INSTANTIATE_TEST_SUITE_P(
    Settings, PowerTest,
    ::testing::Values(PowerCase{"80", "0", 56, BATTERY_FLAG_HIGH, 80, AC_LINE_OFFLINE},
                      PowerCase{"40", "0", 56, BATTERY_FLAG_LOW, 40, AC_LINE_OFFLINE},
                      PowerCase{"4", "0", 56, BATTERY_FLAG_CRITICAL, 4, AC_LINE_OFFLINE},
                      PowerCase{"4", "1", 56, BATTERY_FLAG_CRITICAL | BATTERY_FLAG_CHARGING, 4, AC_LINE_ONLINE},
                      PowerCase{"none", "0", 0, 0, 0, 0}));

TEST_F(ServicesTest, FreeMemoryIsTheDeviceSetting)
{
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    ASSERT_TRUE(handset::test::SetAvailableMemory(300000));
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwAvailPhys, 300000u);
    EXPECT_GE(status.dwTotalPhys, status.dwAvailPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
}

TEST_F(ServicesTest, BothLanguageCallsAnswerTheDeviceSetting)
{
    struct Row {
        const char *setting;
        LANGID id;
    } rows[] = {{"", 0x0409}, {"0407", 0x0407}, {"40C", 0x040C}, {"x1", 0x0409}, {"10000", 0x0409}};
    for (const Row &row : rows) {
        ASSERT_TRUE(handset::device::WriteSetting("language", row.setting));
        EXPECT_EQ(GetSystemDefaultLangID(), row.id) << row.setting;
        EXPECT_EQ(GetUserDefaultLangID(), row.id) << row.setting;
    }
}

TEST_F(ServicesTest, BeepsVolumeAndIdleResetsAreRecorded)
{
    MessageBeep(MB_OK);
    MessageBeep(MB_ICONEXCLAMATION);
    DWORD volume = 0;
    EXPECT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
    // Until it is set the volume is full: each 16-bit half, one per channel, is 0xFFFF.
    EXPECT_EQ(volume, 0xFFFFFFFFu);
    EXPECT_EQ(waveOutSetVolume(nullptr, 0x40004000u), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x40004000u);
    SHIdleTimerReset();
    SHIdleTimerReset();
    EXPECT_EQ(handset::test::Beeps(), (std::vector<UINT>{MB_OK, MB_ICONEXCLAMATION}));
    // Only the set is recorded, not the two reads around it.
    EXPECT_EQ(handset::test::VolumeChanges(), (std::vector<DWORD>{0x40004000u}));
    EXPECT_EQ(handset::test::IdleTimerResets(), 2);
}

TEST_F(ServicesTest, SoundsFromWaveResourcesAreRecordedWithTheirLength)
{
    handset::test::VirtualClock clock;
    HMODULE self = GetModuleHandleW(nullptr);
    waveOutSetVolume(nullptr, 0x11112222u);
    DWORD before = GetTickCount();
    // 0x42006: resource, no wait, no default; synchronous, so it takes its
    // length. A thread of the layer plays it, so settling waits for it.
    struct Play {
        HMODULE module;
        BOOL played = FALSE;
        DWORD took = 0;
    } play{self};
    // The synchronous call returns only when the clock has moved on by the sound's length, and the
    // test thread is the one that moves it, so it cannot make the call itself.
    HANDLE player = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        auto *play = static_cast<Play *>(p);
        DWORD start = GetTickCount();
        play->played = PlaySoundW(MAKEINTRESOURCEW(101), play->module, 0x42006);
        play->took = GetTickCount() - start;
        return 0;
    }, &play, 0, nullptr);
    ASSERT_TRUE(handset::test::AdvanceClockAndSettle(300));
    WaitForSingleObject(player, INFINITE);
    CloseHandle(player);
    EXPECT_TRUE(play.played);
    // The clock goes 300 ms forward, but the player wakes at the end of the sound and so measures
    // 250.
    EXPECT_EQ(play.took, 250u);
    EXPECT_GE(GetTickCount() - before, 250u);
    EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(102), self, 0x42007));  // asynchronous: at once
    EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));                   // stop
    // Its data chunk claims a million bytes: what it really holds plays.
    EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(103), self, 0x42007));
    EXPECT_FALSE(PlaySoundW(MAKEINTRESOURCEW(104), self, 0x42007)); // missing
    auto sounds = handset::test::PlayedSounds();
    // The loop below indexes the five rows by the number of sounds, so another count must stop the
    // test here.
    ASSERT_EQ(sounds.size(), 5u);
    struct Row {
        WORD id;
        DWORD flags;
        DWORD ms;
    };
    // In call order. The stop is recorded too, as resource 0, and so is the missing resource, with
    // no length.
    const Row rows[] = {{101, 0x42006, 250}, {102, 0x42007, 100}, {0, 0, 0}, {103, 0x42007, 20}, {104, 0x42007, 0}};
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(sounds[i].resource, rows[i].id) << i;
        EXPECT_EQ(sounds[i].flags, rows[i].flags) << i;
        EXPECT_EQ(sounds[i].milliseconds, rows[i].ms) << i;
        EXPECT_EQ(sounds[i].volume, 0x11112222u) << i;
    }
}

} // namespace
