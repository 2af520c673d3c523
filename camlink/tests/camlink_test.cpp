// Camlink against the simulated driver: the requests it sends, the frames it
// hands to the callback, and its hand-shakes with the worker, also when a
// callback outlasts them.
#include <cstring>

#include "camlink_test_support.h"
#include "handset/test/threads.h"
#include "handset/text.h"
#include "platform/camera/camera_protocol.h"

namespace camlink_test {
namespace {

using hooks::CallKind;
using hooks::CallRecord;

// The worker polls while a stream runs, so the number of GETFRAME records depends on timing.
// Dropping them, with the rest kept in order, leaves a log that can be compared entry by entry.
std::vector<CallRecord> WithoutFramePolls(const std::vector<CallRecord> &log)
{
    std::vector<CallRecord> out;
    for (const CallRecord &r : log)
        if (!(r.kind == CallKind::Control && r.code == IOCTL_CAMERA_GETFRAME)) out.push_back(r);
    return out;
}

// Camlink's named events exist only between Init and Deinit.
void ExpectNoEventLeft()
{
    // CreateEventW on a name in use opens the existing event and reports it through the last error
    // alone, so the error is read before another call can change it. The probe's own handle is
    // closed at once, or it would itself keep the name alive.
    for (const char16_t *name : {u"CameraStartCallbackThread", u"CameraPauseCallbackThread", u"CameraEndCallbackThread"}) {
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name);
        EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS))
            << "an event is left: " << handset::text::ToUtf8(name);
        CloseHandle(event);
    }
}

// Copies the value's bytes as they lie in memory, so T must be named at the call to give the field
// its width. No bound is checked: offset plus sizeof(T) must stay within bytes.
template <class T>
void Put(std::vector<BYTE> &bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

TEST_F(CamlinkTest, SendsByteExactRequests)
{
    // The log starts empty here so that the device's Open is its first entry.
    hooks::ClearCallLog();
    // A start value that is neither 0 nor 1 shows that Init itself writes the 0.
    DWORD status = 7;
    ASSERT_TRUE(Camera_Init(&status));
    EXPECT_EQ(status, 0u);
    ASSERT_TRUE(Camera_SetProperty(CAMPROP_LEVEL5, 7));
    DWORD value = 0;
    ASSERT_TRUE(Camera_GetProperty(CAMPROP_LEVEL5, &value));
    EXPECT_EQ(value, 7u);
    // The crop corners are inclusive: 320 to 959 is 640 columns and 272 to 751 is 480 rows.
    // MakeConfig derives the output corner from them as 959 - 320 = 639 and 751 - 272 = 479, the
    // values expected at offsets 68 and 72.
    STREAMCONFIG config = MakeConfig(STREAM_STILL, 1280, 1024, 320, 272, 959, 751);
    // A value other than 0 proves that this byte is carried over and not cleared like padding.
    config.reserved51 = 0x5A;
    ASSERT_TRUE(Camera_Begin(&config));
    // Camera_End waits on virtual time, which stands still unless another thread moves it; hence
    // the helper.
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    ASSERT_TRUE(Camera_Deinit());

    // The driver's record, offset by offset, with the sensor mode as given.
    std::vector<BYTE> begin(76, 0);
    // The vector starts as zeros, so each byte not set below, padding included, is checked to be
    // 0.
    begin[0] = STREAM_STILL;
    Put<DWORD>(begin, 4, 1280);
    Put<DWORD>(begin, 8, 1024);
    Put<LONG>(begin, 12, 320);
    Put<LONG>(begin, 16, 272);
    Put<LONG>(begin, 20, 959);
    Put<LONG>(begin, 24, 751);
    begin[28] = 1;
    // MakeConfig's preview rectangle {0, 20, 176, 164}, stored as four LONGs from offset 32 to 47.
    Put<LONG>(begin, 32, 0);
    Put<LONG>(begin, 36, 20);
    Put<LONG>(begin, 40, 176);
    Put<LONG>(begin, 44, 164);
    begin[48] = 32;
    begin[49] = 32;
    begin[50] = 64;
    begin[51] = 0x5A;
    // 52: the callback slot stays 0.
    begin[56] = 2;
    Put<LONG>(begin, 68, 639);
    Put<LONG>(begin, 72, 479);

    struct Expected {
        CallKind kind;
        DWORD code;
        std::vector<BYTE> input;
        DWORD outputSize;
    };
    // A property request carries DWORDs in little-endian order: the write sends id 5 and value 7,
    // the read sends the id alone and leaves 4 bytes for the answer. Requests without an output
    // have size 0.
    const Expected expected[] = {
        {CallKind::Open, 0, {}, 0},
        {CallKind::Control, IOCTL_CAMERA_INIT, {}, 4},
        {CallKind::Control, IOCTL_CAMERA_SETPROPERTY, {5, 0, 0, 0, 7, 0, 0, 0}, 0},
        {CallKind::Control, IOCTL_CAMERA_GETPROPERTY, {5, 0, 0, 0}, 4},
        {CallKind::Control, IOCTL_CAMERA_BEGIN, begin, 0},
        {CallKind::Control, IOCTL_CAMERA_END, {}, 0},
        {CallKind::Control, IOCTL_CAMERA_DEINIT, {}, 0},
        {CallKind::Close, 0, {}, 0},
    };
    const std::vector<CallRecord> log = WithoutFramePolls(hooks::CallLog());
    // An ASSERT, because the loop below indexes expected by the log's length.
    ASSERT_EQ(log.size(), std::size(expected)) << hooks::DumpCallLog();
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].kind, expected[i].kind);
        EXPECT_EQ(log[i].code, expected[i].code);
        EXPECT_EQ(log[i].input, expected[i].input);
        EXPECT_EQ(log[i].outputSize, expected[i].outputSize);
        EXPECT_TRUE(log[i].result);
    }
}

TEST_F(CamlinkTest, EachReleasedFrameGivesOneCallbackOnTheWorker)
{
    DWORD status = 1;
    ASSERT_TRUE(Camera_Init(&status));
    // A 176 x 144 crop of 320 x 240: 50,688 bytes whatever width and height said.
    STREAMCONFIG config = MakeConfig(STREAM_PREVIEW, 320, 240, 0, 0, 175, 143);
    ASSERT_TRUE(Camera_Begin(&config));
    for (int i = 0; i < 4; ++i) {
        // One frame at a time, with the worker settled in between, makes the count exact after
        // each step; several at once would hide a frame delivered twice or late.
        hooks::ReleaseFrames(1);
        Settle();
        EXPECT_EQ(g_callbacks.Count(), static_cast<size_t>(i + 1));
    }
    // Time passes with no frame released, so a repeated delivery of the last frame would raise the
    // count above 4.
    Settle(200);
    const std::vector<CallbackCall> calls = g_callbacks.Calls();
    ASSERT_EQ(calls.size(), 4u);
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].thread, calls[0].thread) << "one worker";
        EXPECT_NE(calls[i].thread, GetCurrentThreadId());
        EXPECT_EQ(calls[i].bytes, 50688u);
        EXPECT_NE(calls[i].handled, nullptr);
        // The callback decodes the counter from the frame's pixels, using the 176 x 144 that SetUp
        // gave to g_callbacks. A wrong crop or a stale frame would therefore give another number.
        EXPECT_EQ(calls[i].counter, i + 1) << "the driver's frame, not a copy";
    }
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    // No callback starts after Camera_End has returned.
    hooks::ReleaseFrames(3);
    Settle(500);
    EXPECT_EQ(g_callbacks.Count(), 4u);
    // The next stream runs with its own size.
    g_callbacks.Reset(640, 480);
    // The callback log needs the new size before frames arrive, as it decodes with it: 959 - 320 +
    // 1 = 640 by 751 - 272 + 1 = 480.
    config = MakeConfig(STREAM_PREVIEW, 1280, 1024, 320, 272, 959, 751);
    ASSERT_TRUE(Camera_Begin(&config));
    hooks::ReleaseFrames(1);
    Settle();
    ASSERT_EQ(g_callbacks.Count(), 1u);
    EXPECT_EQ(g_callbacks.Calls()[0].bytes, 640u * 480 * 2);
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    EXPECT_TRUE(Camera_Deinit());
}

TEST_F(CamlinkTest, BeginWhileStreamingIsRefused)
{
    DWORD status = 1;
    ASSERT_TRUE(Camera_Init(&status));
    STREAMCONFIG config = MakeConfig(STREAM_PREVIEW, 320, 240, 72, 48, 247, 191);
    ASSERT_TRUE(Camera_Begin(&config));
    // Had this configuration taken hold, a frame would have 640 x 480 x 2 = 614,400 bytes. The
    // running crop, 72 to 247 by 48 to 191, is 176 x 144 and gives 50,688.
    STREAMCONFIG other = MakeConfig(STREAM_PREVIEW, 640, 480, 0, 0, 639, 479);
    EXPECT_FALSE(Camera_Begin(&other));
    hooks::ReleaseFrames(1);
    Settle();
    ASSERT_EQ(g_callbacks.Count(), 1u);
    EXPECT_EQ(g_callbacks.Calls()[0].bytes, 176u * 144 * 2) << "the refused Begin changed the frame size";
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    EXPECT_TRUE(Camera_Deinit());
}

TEST_F(CamlinkTest, LateCallbackOutlastsEndWithoutPollingAStoppedStream)
{
    DWORD status = 1;
    ASSERT_TRUE(Camera_Init(&status));
    STREAMCONFIG config = MakeConfig(STREAM_PREVIEW, 176, 144, 0, 0, 175, 143);
    ASSERT_TRUE(Camera_Begin(&config));
    // Longer than the 1000 ms that End waits at least, so End returns while the callback still
    // sleeps. The callback takes this value once, so later frames are not slowed.
    g_callbacks.sleepNext = 1500;
    hooks::ReleaseFrames(1);
    Settle();
    // The callback must be asleep inside the worker before End is called, or the case under test
    // does not arise.
    ASSERT_EQ(g_callbacks.running.load(), 1);
    const DWORD before = GetTickCount();
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    // End still reports success, but only after it has given the worker its full time to park.
    EXPECT_GE(GetTickCount() - before, 1000u);
    Settle(1000);  // the callback ends; the worker parks
    EXPECT_EQ(g_callbacks.finished.load(), 1);

    auto noPollAfterLastEnd = [] {
        const std::vector<CallRecord> log = hooks::CallLog();
        // Two passes, because the last END is known only once the whole log has been read.
        // Sequence numbers decide the order, since virtual ticks can be equal. Polls of an earlier
        // stream lie before the last END and do not count.
        std::uint64_t end = 0;
        for (const CallRecord &r : log)
            if (r.code == IOCTL_CAMERA_END) end = r.sequence;
        for (const CallRecord &r : log)
            if (r.code == IOCTL_CAMERA_GETFRAME && r.sequence > end) return false;
        return true;
    };
    EXPECT_TRUE(noPollAfterLastEnd()) << hooks::DumpCallLog();

    // The next stream streams, and its End waits for the worker's own park.
    ASSERT_TRUE(Camera_Begin(&config));
    hooks::ReleaseFrames(1);
    Settle();
    EXPECT_EQ(g_callbacks.finished.load(), 2);
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    // Time for a stray poll to show itself before the log is read again.
    Settle(200);
    EXPECT_TRUE(noPollAfterLastEnd()) << hooks::DumpCallLog();
    EXPECT_TRUE(Camera_Deinit());
}

TEST_F(CamlinkTest, DeinitWaitsForALateCallback)
{
    DWORD status = 1;
    ASSERT_TRUE(Camera_Init(&status));
    STREAMCONFIG config = MakeConfig(STREAM_VIDEO, 176, 144, 0, 0, 175, 143);
    ASSERT_TRUE(Camera_Begin(&config));
    // Well beyond End's hand-shake, so that a Deinit which waited only that long would return too
    // early.
    g_callbacks.sleepNext = 2500;
    hooks::ReleaseFrames(1);
    Settle();
    ASSERT_EQ(g_callbacks.running.load(), 1);
    // Cleared with the callback already asleep: from here the log holds what Deinit and the late
    // worker do.
    hooks::ClearCallLog();
    WithClock([] { EXPECT_TRUE(Camera_Deinit()); });
    EXPECT_EQ(g_callbacks.finished.load(), 1) << "Camera_Deinit returned before the callback ended";
    EXPECT_TRUE(ThreadsReturnTo(threadsBefore_)) << "a worker is left";
    // A worker that outlived Deinit would use this time to call the driver after Close, or on a
    // closed handle. The two checks below look for exactly these traces.
    Settle(1000);
    const std::vector<CallRecord> log = hooks::CallLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().kind, CallKind::Close) << hooks::DumpCallLog();
    for (const CallRecord &r : log) EXPECT_NE(r.lastError, static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // A new Init starts a fresh worker that streams.
    ASSERT_TRUE(Camera_Init(&status));
    // Drops the first stream's records, so that a count of 1 can come only from the new worker. No
    // callback runs between Init and Begin.
    g_callbacks.Reset(176, 144);
    ASSERT_TRUE(Camera_Begin(&config));
    hooks::ReleaseFrames(1);
    Settle();
    EXPECT_EQ(g_callbacks.Count(), 1u);
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    EXPECT_TRUE(Camera_Deinit());
}

TEST_F(CamlinkTest, FailedInitLeavesNothingBehind)
{
    struct Row {
        const char *name;
        std::function<void()> arrange;
        const char16_t *heldName;  // an event name a mutex holds, so its creation fails
    };
    // Each row makes a different step of Init fail, so what the earlier steps acquired has to be
    // given back each time.
    const Row rows[] = {
        {"absent device", [] { hooks::UseSource(hooks::Source::None); }, nullptr},
        {"driver refuses INIT", [] { hooks::FailCall(IOCTL_CAMERA_INIT, 1, ERROR_GEN_FAILURE); }, nullptr},
        {"source cannot open", [] { hooks::UseSource(hooks::Source::File, "/nonexistent/clip.mkv"); }, nullptr},
        {"worker cannot start", [] { handset::test::FailNextThreadStarts(1); }, nullptr},
        {"start event", [] {}, u"CameraStartCallbackThread"},
        {"pause event", [] {}, u"CameraPauseCallbackThread"},
        {"end event", [] {}, u"CameraEndCallbackThread"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes the driver setup of the row before; with the source still absent, for example,
        // the INIT row would fail for the wrong reason.
        hooks::Reset();
        row.arrange();
        // Named events and mutexes share one namespace, so CreateEventW fails on a name that a
        // mutex holds.
        HANDLE holder = row.heldName ? CreateMutexW(nullptr, FALSE, row.heldName) : nullptr;
        // Starts at the success value, so the 1 below must have been written by the failing Init.
        DWORD status = 0;
        EXPECT_FALSE(Camera_Init(&status));
        EXPECT_EQ(status, 1u);
        // Released before the event check: while a mutex holds the name, CreateEventW fails with
        // an error other than ERROR_ALREADY_EXISTS, and the check would prove nothing.
        if (holder) CloseHandle(holder);
        EXPECT_EQ(hooks::State(), hooks::DriverState::Absent) << "the device stayed open";
        EXPECT_TRUE(ThreadsReturnTo(threadsBefore_)) << "a worker is left: " << HostThreads() << " " << threadsBefore_;
        ExpectNoEventLeft();
    }
    hooks::Reset();
    hooks::SetStepped();
    DWORD status = 1;
    EXPECT_TRUE(Camera_Init(&status)) << "a failed Init stranded the camera";
    EXPECT_TRUE(Camera_Deinit());
}

TEST_F(CamlinkTest, SecondInitIsRefusedAndTheCameraStreamsOn)
{
    DWORD status = 1;
    ASSERT_TRUE(Camera_Init(&status));
    STREAMCONFIG config = MakeConfig(STREAM_PREVIEW, 176, 144, 0, 0, 175, 143);
    ASSERT_TRUE(Camera_Begin(&config));
    // Set back to 0 to show that the refused Init writes its own 1.
    status = 0;
    EXPECT_FALSE(Camera_Init(&status));
    EXPECT_EQ(status, 1u);
    hooks::ReleaseFrames(1);
    Settle();
    EXPECT_EQ(g_callbacks.Count(), 1u);
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    EXPECT_TRUE(Camera_Deinit());
    // Deinit is over only once the worker has let go of the events too.
    ExpectNoEventLeft();
    EXPECT_TRUE(ThreadsReturnTo(threadsBefore_)) << HostThreads() << " threads, " << threadsBefore_ << " before";
}

TEST_F(CamlinkTest, FailedBeginStillPollsUntilEnd)
{
    DWORD status = 1;
    ASSERT_TRUE(Camera_Init(&status));
    // The test counts the failed polls and measures the gaps between them, so it needs a record
    // for each one.
    hooks::SetFoldFailedFrames(false);
    hooks::ClearCallLog();
    // Kind 9 makes Begin fail, yet the worker is expected to poll until End stops it.
    STREAMCONFIG bad = MakeConfig(9, 176, 144, 0, 0, 175, 143);
    EXPECT_FALSE(Camera_Begin(&bad));
    Settle(200);
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    std::vector<DWORD> ticks;
    DWORD worker = 0;
    for (const CallRecord &r : hooks::CallLog())
        if (r.code == IOCTL_CAMERA_GETFRAME) {
            EXPECT_FALSE(r.result);
            ticks.push_back(r.tick);
            worker = r.thread;
        }
    // Polls 20 ms apart put about ten into the 200 ms above. Nine polls and gaps of 19 ms allow
    // for one poll and one tick at the edges.
    ASSERT_GE(ticks.size(), 9u) << hooks::DumpCallLog();
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 19u);
    EXPECT_TRUE(Camera_Deinit());

    // Deinit then Init: a fresh worker.
    ASSERT_TRUE(Camera_Init(&status));
    hooks::ClearCallLog();
    STREAMCONFIG good = MakeConfig(STREAM_PREVIEW, 176, 144, 0, 0, 175, 143);
    ASSERT_TRUE(Camera_Begin(&good));
    Settle(40);
    // No frame is released in this stream; the polls alone name the worker. 0 means that none was
    // logged.
    DWORD fresh = 0;
    for (const CallRecord &r : hooks::CallLog())
        if (r.code == IOCTL_CAMERA_GETFRAME) fresh = r.thread;
    EXPECT_NE(fresh, 0u);
    EXPECT_NE(fresh, worker);
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    EXPECT_TRUE(Camera_Deinit());
}

TEST_F(CamlinkTest, PropertiesPassThrough)
{
    DWORD status = 1;
    ASSERT_TRUE(Camera_Init(&status));
    struct Row {
        DWORD id, value;
        bool accepted;
    };
    // The rows share one open camera, so values carry over: after FLICKER is set to 2, the refused
    // 3 must read back as 2. SELECT10 takes 32 but not 16, so a plain upper limit does not
    // describe what is accepted.
    const Row rows[] = {{CAMPROP_FLICKER, 2, true}, {CAMPROP_FLICKER, 3, false}, {CAMPROP_SELECT2, 8, true},
                        {CAMPROP_LEVEL5, 20, true}, {CAMPROP_LEVEL5, 21, false}, {CAMPROP_LEVEL8, 10, true},
                        {CAMPROP_SELECT10, 32, true}, {CAMPROP_SELECT10, 16, false}, {3, 1, false}, {9, 0, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE("id " + std::to_string(row.id) + " value " + std::to_string(row.value));
        // A marker outside the values used here, to show whether a refused read wrote to its
        // output.
        DWORD before = 0xABCD, after = 0xABCD;
        const bool known = Camera_GetProperty(row.id, &before);
        EXPECT_EQ(Camera_SetProperty(row.id, row.value) != FALSE, row.accepted);
        if (known) {
            ASSERT_TRUE(Camera_GetProperty(row.id, &after));
            EXPECT_EQ(after, row.accepted ? row.value : before);
        } else {
            EXPECT_FALSE(Camera_GetProperty(row.id, &after));
            EXPECT_EQ(after, 0xABCDu) << "a refused read wrote *value";
        }
    }
    EXPECT_TRUE(Camera_Deinit());
}

TEST_F(CamlinkTest, BeginBeforeInitLeavesNoStreamBehind)
{
    STREAMCONFIG config = MakeConfig(STREAM_PREVIEW, 176, 144, 0, 0, 175, 143);
    EXPECT_FALSE(Camera_Begin(&config)) << "no camera open";
    DWORD status = 1;
    ASSERT_TRUE(Camera_Init(&status));
    // A Begin during a stream is refused, so success here proves that the earlier failure left no
    // stream marked as running.
    EXPECT_TRUE(Camera_Begin(&config)) << "the refused Begin still counts as a stream: " << GetLastError();
    hooks::ReleaseFrames(1);
    Settle();
    EXPECT_EQ(g_callbacks.Count(), 1u);
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    EXPECT_TRUE(Camera_Deinit());
}

TEST_F(CamlinkTest, CallsOutsideTheOrderFailHarmlessly)
{
    EXPECT_FALSE(Camera_Deinit()) << "no camera open";
    DWORD value = 0;
    EXPECT_FALSE(Camera_GetProperty(CAMPROP_LEVEL5, &value));
    DWORD status = 1;
    ASSERT_TRUE(Camera_Init(&status));
    // End with no stream waits the whole hand-shake, then END succeeds.
    const DWORD before = GetTickCount();
    // No stream is running that could answer, so the wait runs to its end; without the moving
    // clock it would not end.
    WithClock([] { EXPECT_TRUE(Camera_End()); });
    EXPECT_GE(GetTickCount() - before, 1000u);
    EXPECT_TRUE(Camera_Deinit());
    EXPECT_TRUE(ThreadsReturnTo(threadsBefore_)) << HostThreads() << " threads, " << threadsBefore_ << " before";
}

} // namespace
} // namespace camlink_test
