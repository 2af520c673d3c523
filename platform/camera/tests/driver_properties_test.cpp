// The driver's properties: allowed values, refusals, defaults, the reset's
// presets, and what they do to the picture.
#include "camera_test_support.h"

namespace camera_test {
namespace {

// Drives the property requests on an open, initialised device and checks which values are taken,
// what INIT and the reset restore, and how a setting shows in the frames. SetUp adds INIT to the
// base fixture's work because SETPROPERTY and GETPROPERTY answer ERROR_NOT_READY before it.
// CAMERA_PROP_SELECT2 loads the four levels besides storing its own value, so a test that needs
// known levels calls Init again after touching it.
class DriverPropertyTest : public CameraDriverTest {
protected:
    void SetUp() override
    {
        CameraDriverTest::SetUp();
        ASSERT_TRUE(Init());
    }
};

struct Range {
    DWORD id;
    // Kept in ascending order, because the sweep takes back() as the largest value. A list may
    // have gaps: 3 is not a flicker value.
    std::vector<DWORD> allowed;
    DWORD defaultValue;
};

const Range kRanges[] = {
    {CAMERA_PROP_FLICKER, {1, 2, 4}, 1},
    {CAMERA_PROP_SELECT2, {1, 2, 4, 8}, 1},
    {CAMERA_PROP_LEVEL5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 10},
    {CAMERA_PROP_LEVEL6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 5},
    {CAMERA_PROP_LEVEL7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 5},
    {CAMERA_PROP_LEVEL8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5},
    {CAMERA_PROP_SELECT10, {1, 2, 4, 8, 32}, 1},
};

TEST_F(DriverPropertyTest, EveryValueOfEveryId)
{
    for (const Range &range : kRanges) {
        ASSERT_TRUE(Init());  // the presets of CAMERA_PROP_SELECT2 move the levels
        DWORD value = 0;
        ASSERT_TRUE(GetProperty(range.id, &value));
        EXPECT_EQ(value, range.defaultValue) << "id " << range.id;
        // Every value up to one past the largest, and the extremes of a DWORD.
        std::vector<DWORD> tried;
        // For flicker this tries 0 to 5, so 1, 2 and 4 must be taken and 0, 3 and 5 refused.
        for (DWORD v = 0; v <= range.allowed.back() + 1; ++v) tried.push_back(v);
        tried.push_back(64);
        tried.push_back(0x7FFFFFFFu);
        tried.push_back(0xFFFFFFFFu);
        for (DWORD v : tried) {
            SCOPED_TRACE("id " + std::to_string(range.id) + " value " + std::to_string(v));
            const bool allowed = std::find(range.allowed.begin(), range.allowed.end(), v) != range.allowed.end();
            // 0xABCD is in no list, so a GetProperty that succeeds without writing is caught.
            DWORD before = 0, after = 0xABCD;
            ASSERT_TRUE(GetProperty(range.id, &before));
            EXPECT_EQ(SetProperty(range.id, v) != FALSE, allowed);
            if (!allowed) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            }
            ASSERT_TRUE(GetProperty(range.id, &after));
            // A refusal leaves the last accepted value: flicker takes 2, refuses 3 and must still
            // read 2.
            EXPECT_EQ(after, allowed ? v : before) << "a refused value was stored or clamped";
        }
    }
}

TEST_F(DriverPropertyTest, UnknownIdsAreRefusedAndNothingIsWritten)
{
    for (DWORD id : {0u, 3u, 4u, 9u, 11u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        // 1 is allowed for every id in kRanges, so only the id can cause the refusal.
        EXPECT_FALSE(SetProperty(id, 1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        DWORD value = 0xC0FFEE, written = 7;
        // Sent with Request to see the byte count as well: value must keep its marker and written
        // must drop from 7 to 0.
        EXPECT_FALSE(Request(IOCTL_CAMERA_GETPROPERTY, &id, 4, &value, 4, &written));
        EXPECT_EQ(value, 0xC0FFEEu);
        EXPECT_EQ(written, 0u);
    }
}

TEST_F(DriverPropertyTest, InitAndTheResetRestoreTheDefaults)
{
    const DWORD levels[] = {CAMERA_PROP_LEVEL5, CAMERA_PROP_LEVEL6, CAMERA_PROP_LEVEL7, CAMERA_PROP_LEVEL8};
    const DWORD defaults[] = {10, 5, 5, 5};
    // levels and defaults pair up by index. A failed ASSERT in here leaves only the lambda, and
    // the test goes on.
    auto expectLevels = [&](const char *when) {
        for (int i = 0; i < 4; ++i) {
            DWORD value = 0;
            ASSERT_TRUE(GetProperty(levels[i], &value));
            EXPECT_EQ(value, defaults[i]) << when << ", id " << levels[i];
        }
    };
    // 0 lies in all four ranges and is no level's default, so a level that INIT fails to reload
    // shows up.
    for (DWORD id : levels) ASSERT_TRUE(SetProperty(id, 0));
    ASSERT_TRUE(SetProperty(CAMERA_PROP_FLICKER, 4));
    ASSERT_TRUE(SetProperty(CAMERA_PROP_SELECT10, 32));
    ASSERT_TRUE(Init()) << "INIT when ready loads the defaults again";
    expectLevels("after INIT");
    DWORD value = 0;
    ASSERT_TRUE(GetProperty(CAMERA_PROP_FLICKER, &value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(GetProperty(CAMERA_PROP_SELECT10, &value));
    EXPECT_EQ(value, 1u);

    // Each preset loads levels inside their ranges; 1 loads the defaults.
    for (DWORD preset : {2u, 4u, 8u}) {
        for (DWORD id : levels) ASSERT_TRUE(SetProperty(id, 0));
        ASSERT_TRUE(SetProperty(CAMERA_PROP_SELECT2, preset));
        for (const Range &range : kRanges) {
            ASSERT_TRUE(GetProperty(range.id, &value));
            EXPECT_TRUE(std::find(range.allowed.begin(), range.allowed.end(), value) != range.allowed.end());
        }
        // No INIT comes between the preset and this, so the reset alone has to bring the defaults
        // back.
        ASSERT_TRUE(SetProperty(CAMERA_PROP_SELECT2, 1));
        expectLevels("after the reset");
    }
}

TEST_F(DriverPropertyTest, LevelsAndEffectsChangeThePictureAndTheCounterSurvives)
{
    const CAMERASTREAMRECORD record = FullMode(176, 144);
    std::vector<BYTE> plain = OneFrame(record);
    struct Row {
        DWORD id, value;
    };
    const Row rows[] = {{CAMERA_PROP_LEVEL5, 0},  {CAMERA_PROP_LEVEL5, 20},   {CAMERA_PROP_LEVEL6, 0},
                        {CAMERA_PROP_LEVEL6, 9},  {CAMERA_PROP_LEVEL7, 1},    {CAMERA_PROP_LEVEL7, 9},
                        {CAMERA_PROP_LEVEL8, 0},  {CAMERA_PROP_LEVEL8, 10},   {CAMERA_PROP_SELECT10, 2},
                        {CAMERA_PROP_SELECT10, 4}, {CAMERA_PROP_SELECT10, 8}, {CAMERA_PROP_SELECT10, 32},
                        {CAMERA_PROP_SELECT2, 2}, {CAMERA_PROP_SELECT2, 8}};
    // Each new frame is compared with all the earlier ones, not just the plain one, so two
    // settings that give the same picture fail too.
    std::vector<std::vector<BYTE>> seen{plain};
    for (const Row &row : rows) {
        SCOPED_TRACE("id " + std::to_string(row.id) + " value " + std::to_string(row.value));
        ASSERT_TRUE(Init());  // from the defaults
        ASSERT_TRUE(SetProperty(row.id, row.value));
        std::vector<BYTE> frame = OneFrame(record);
        DWORD counter = 0;
        ASSERT_TRUE(hooks::DecodeCounter(frame.data(), 176, 144, &counter));
        // The counter is 1 for each row, so a difference between two frames cannot come from the
        // frame number.
        EXPECT_EQ(counter, 1u);
        EXPECT_TRUE(std::find(seen.begin(), seen.end(), frame) == seen.end()) << "looks like another setting";
        seen.push_back(frame);
    }
    // Flicker is only stored; the reset brings the source's bytes back.
    ASSERT_TRUE(Init());
    ASSERT_TRUE(SetProperty(CAMERA_PROP_FLICKER, 2));
    EXPECT_EQ(OneFrame(record), plain);
    ASSERT_TRUE(SetProperty(CAMERA_PROP_LEVEL7, 1));
    ASSERT_TRUE(SetProperty(CAMERA_PROP_SELECT2, 1));
    EXPECT_EQ(OneFrame(record), plain);
}

TEST_F(DriverPropertyTest, ChangesTakeEffectFromTheNextFrame)
{
    // Stepped frames come only when released, which puts the property change between two known
    // frames.
    hooks::SetStepped();
    ASSERT_TRUE(Begin(FullMode(176, 144)));
    hooks::ReleaseFrames(1);
    BYTE *frame = GetFrame();
    ASSERT_NE(frame, nullptr);
    // Row 100 at two bytes a pixel starts at 100 * 352 = 35200, so this is byte 35203. The int
    // copy keeps the last comparison valid even if the second frame lands in the same buffer.
    const int before = frame[100 * 176 * 2 + 3];
    ASSERT_TRUE(SetProperty(CAMERA_PROP_LEVEL5, 20));
    EXPECT_EQ(frame[100 * 176 * 2 + 3], before) << "a delivered frame changed";
    hooks::ReleaseFrames(1);
    frame = GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(frame[100 * 176 * 2 + 3], before);
}

} // namespace
} // namespace camera_test
