// The cost per frame of the simulated camera: the driver's GETFRAME for each
// source, the YUYV packing, and Camlink's hand-off from driver to callback.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "camlink/camlink.h"
#include "handset/devio.h"
#include "handset/kernel.h"
#include "handset/test/camera.h"
#include "platform/camera/camera_protocol.h"
#include "platform/camera/frame_packing.h"

namespace {

namespace hooks = handset::test::camera;

struct Size {
    DWORD width, height;
};
// Benchmark arguments index this table, so DenseRange(0, 2) and the first ArgsProduct list must
// change along with its length.
constexpr Size kSizes[] = {{176, 144}, {320, 240}, {640, 480}};

// The right and bottom edges are inclusive, so a 176 x 144 mode gets cropRight 175 and cropBottom
// 143. The left and top edges stay 0 from the empty initializer, which makes crop and output cover
// the whole picture.
CAMERASTREAMRECORD FullMode(DWORD width, DWORD height)
{
    CAMERASTREAMRECORD r{};
    r.kind = CAMERA_STREAM_PREVIEW;
    r.width = width;
    r.height = height;
    r.cropRight = static_cast<LONG>(width) - 1;
    r.cropBottom = static_cast<LONG>(height) - 1;
    r.outputMode = 2;
    r.outputRight = r.cropRight;
    r.outputBottom = r.cropBottom;
    return r;
}

// An unlimited stream of one source: every GETFRAME makes a new frame.
class DriverStream {
public:
    // Chooses the source and lifts the pacing before the device is opened, then runs INIT, the
    // optional property and BEGIN in that order. Once a step fails, the && chain and the if skip
    // the later ones, and ok_ stays false for RunStream to report.
    DriverStream(hooks::Source source, const std::string &detail, Size size, bool propertyPass)
    {
        hooks::Reset();
        hooks::UseSource(source, detail);
        hooks::SetUnlimited();
        device_ = hooks::OpenDevice(u"CAM1:", 0x80000000u, 0, 3, 0);
        DWORD status = 1;
        ok_ = device_ != INVALID_HANDLE_VALUE &&
              DeviceIoControl(device_, IOCTL_CAMERA_INIT, nullptr, 0, &status, 4, nullptr, nullptr);
        if (ok_ && propertyPass) {
            // A property id followed by its value: the driver gets both as one 8-byte buffer,
            // before BEGIN starts the stream.
            DWORD level[2] = {CAMERA_PROP_LEVEL6, 7};
            ok_ = DeviceIoControl(device_, IOCTL_CAMERA_SETPROPERTY, level, 8, nullptr, 0, nullptr, nullptr);
        }
        CAMERASTREAMRECORD record = FullMode(size.width, size.height);
        ok_ = ok_ && DeviceIoControl(device_, IOCTL_CAMERA_BEGIN, &record, sizeof record, nullptr, 0, nullptr, nullptr);
    }
    ~DriverStream()
    {
        // The handle is closed only if the open succeeded. Reset comes after it, so that the next
        // benchmark does not inherit this source or the unlimited pacing.
        if (device_ != INVALID_HANDLE_VALUE) CloseHandle(device_);
        hooks::Reset();
    }
    bool Ok() const { return ok_; }
    BYTE *Frame()
    {
        // GETFRAME delivers a pointer to the frame rather than the pixels, hence the output size
        // of one pointer. If the call writes nothing, the result is null.
        BYTE *frame = nullptr;
        DeviceIoControl(device_, IOCTL_CAMERA_GETFRAME, nullptr, 0, &frame, sizeof frame, nullptr, nullptr);
        return frame;
    }

private:
    HANDLE device_ = INVALID_HANDLE_VALUE;
    bool ok_ = false;
};

// range(0) must be the same kSizes index the stream was built with, because the byte count and the
// label are taken from it. Opening and starting the device happened in the stream's constructor,
// outside the timed loop.
void RunStream(benchmark::State &state, DriverStream &stream)
{
    if (!stream.Ok()) {
        state.SkipWithError("the camera did not start");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(stream.Frame());
    const Size size = kSizes[state.range(0)];
    // Two bytes per pixel: a 176 x 144 frame counts as 50,688 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size.width * size.height * 2);
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}

void BM_SyntheticFrame(benchmark::State &state)
{
    DriverStream stream(hooks::Source::Synthetic, {}, kSizes[state.range(0)], false);
    RunStream(state, stream);
}
BENCHMARK(BM_SyntheticFrame)->DenseRange(0, 2);

void BM_SyntheticFrameWithPropertyPass(benchmark::State &state)
{
    // Differs from BM_SyntheticFrame only in the property set before BEGIN, so the gap between the
    // two results is what that setting costs per frame.
    DriverStream stream(hooks::Source::Synthetic, {}, kSizes[state.range(0)], true);
    RunStream(state, stream);
}
BENCHMARK(BM_SyntheticFrameWithPropertyPass)->DenseRange(0, 2);

// The test clip: 64x48 frames decoded, scaled to cover the mode and packed.
void BM_FileFrame(benchmark::State &state)
{
    DriverStream stream(hooks::Source::File, CAMERA_TEST_DATA "/four_colours.mkv", kSizes[state.range(0)], false);
    RunStream(state, stream);
}
BENCHMARK(BM_FileFrame)->DenseRange(0, 2);

// Packing a YUYV picture into the camera's order, at an even and an odd column.
void BM_PackYuyv(benchmark::State &state)
{
    const Size size = kSizes[state.range(0)];
    const DWORD odd = static_cast<DWORD>(state.range(1));
    // Two spare columns keep a window that starts at column 1 inside each row. At width 176 a row
    // has 178 pixels, or 356 bytes, and the odd window ends at column 176.
    std::vector<BYTE> picture((size.width + 2) * size.height * 2, 0x80);
    std::vector<BYTE> frame(size.width * size.height * 2);
    for (auto _ : state) {
        handset::camera::PackYuyvWindow(picture.data(), (size.width + 2) * 2, odd, 0, size.width, size.height,
                                        frame.data());
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * frame.size());
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height) + (odd ? " odd column" : ""));
}
BENCHMARK(BM_PackYuyv)->ArgsProduct({{0, 1, 2}, {0, 1}});

// Raised by the callback and read by the benchmark's loop. It is not set back between runs, so
// each run compares against a count it reads itself.
std::atomic<std::uint64_t> g_callbacks{0};
void EmptyCallback(BYTE *, DWORD, DWORD *handled)
{
    *handled = 1;
    g_callbacks.fetch_add(1, std::memory_order_release);
}

// Camlink's worker against an unlimited stream: time per callback.
void BM_CamlinkHandOff(benchmark::State &state)
{
    const Size size = kSizes[state.range(0)];
    hooks::Reset();
    hooks::SetUnlimited();
    DWORD status = 1;
    if (!Camera_Init(&status)) {
        state.SkipWithError("Camera_Init failed");
        return;
    }
    STREAMCONFIG config{};
    config.kind = STREAM_PREVIEW;
    config.width = size.width;
    config.height = size.height;
    config.cropRight = static_cast<LONG>(size.width) - 1;
    config.cropBottom = static_cast<LONG>(size.height) - 1;
    config.callback = EmptyCallback;
    config.outputMode = 2;
    config.outputRight = config.cropRight;
    config.outputBottom = config.cropBottom;
    Camera_Begin(&config);
    std::uint64_t seen = g_callbacks.load();
    // An iteration ends when the count moves away from the last one seen. The latest count is then
    // taken, so the next iteration waits for a callback that comes after it.
    for (auto _ : state) {
        while (g_callbacks.load(std::memory_order_acquire) == seen) std::this_thread::yield();
        seen = g_callbacks.load();
    }
    Camera_End();
    Camera_Deinit();
    hooks::Reset();
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}
// Wall-clock time is measured because the awaited work is done by another thread, not by the one
// that runs this loop.
BENCHMARK(BM_CamlinkHandOff)->DenseRange(0, 2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
