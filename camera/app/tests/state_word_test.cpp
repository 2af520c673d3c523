// The state words under two threads at once: the frame thread sets and
// clears RUN_RENDERING and CF_FIRST_FRAME while the user-interface thread
// changes other bits and fields of the same words. No change may be lost.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "camera/app/state_bits.h"
#include "camera/app/state_word.h"

namespace {

constexpr int kRounds = 200000;

TEST(StateWord, TwoThreadsChangingOneWordLoseNoBit)
{
    CStateWord runState(RUN_IDLE);
    CStateWord captureFlags(0);
    std::atomic<bool> go{false};
    std::atomic<bool> uiDone{false};
    int renderingLost = 0;
    int otherLost = 0;

    std::thread frames([&] {
        while (!go.load()) {
        }
        // Until the other thread is through, so the two overlap all along.
        for (int i = 0; i < kRounds || !uiDone.load(); ++i) {
            runState.Set(RUN_RENDERING);
            if (!runState.Test(RUN_RENDERING)) ++renderingLost;
            runState.Clear(RUN_RENDERING);
            if (runState.Test(RUN_RENDERING)) ++renderingLost;
            captureFlags.Set(CF_FIRST_FRAME);
        }
    });

    go.store(true);
    for (int i = 0; i < kRounds; ++i) {
        runState.Set(RUN_DEFERRED_SWITCH);
        runState.Change(RUN_IDLE, RUN_PREVIEW);
        if (!runState.Test(RUN_DEFERRED_SWITCH) || !runState.Test(RUN_PREVIEW) || runState.Test(RUN_IDLE)) ++otherLost;
        runState.Clear(RUN_DEFERRED_SWITCH);
        runState.SetTo(RUN_GAPI_RESUME, i % 2);
        runState.Change(RUN_PREVIEW, RUN_IDLE);
        captureFlags.SetField(CF_TYPE, static_cast<DWORD>(i % 8));
        captureFlags.SetField(CF_OPTIONS, static_cast<DWORD>(i % 16));
        if (captureFlags.GetField(CF_TYPE) != static_cast<DWORD>(i % 8)) ++otherLost;
    }
    uiDone.store(true);
    frames.join();

    EXPECT_EQ(renderingLost, 0);
    EXPECT_EQ(otherLost, 0);
    // Each thread's bits end as that thread left them.
    EXPECT_EQ(runState.Get(), RUN_IDLE | RUN_GAPI_RESUME);
    EXPECT_EQ(captureFlags.Get(), CF_FIRST_FRAME | CF_TYPE.With(0, (kRounds - 1) % 8) | CF_OPTIONS.With(0, (kRounds - 1) % 16));
}

TEST(StateWord, FieldsKeepTheBitsAroundThem)
{
    struct Row {
        BitField field;
        DWORD before;
        DWORD value;
        DWORD after;
    };
    const Row rows[] = {
        {CF_TYPE, 0xFFFFFFFF, 0, 0xFFFFFF1F},
        {CF_TYPE, 0, 5, 5u << 5},
        {CF_TYPE, 0, 0xFF, 7u << 5},           // bits beyond the field are dropped
        {CF2_MAX_PHOTO_SIZE, 1, 3, 7},
        {CF2_PREVIEW_TOP, 0x80000001, 27, 0x80000001 | (27u << 25)},
        {BitField{0, 32}, 0x12345678, 0xCAFEF00D, 0xCAFEF00D},
    };
    for (const Row &row : rows) {
        CStateWord word(row.before);
        word.SetField(row.field, row.value);
        EXPECT_EQ(word.Get(), row.after) << row.field.shift << "/" << row.field.width;
        EXPECT_EQ(word.GetField(row.field), row.field.Get(row.after));
    }
}

} // namespace
