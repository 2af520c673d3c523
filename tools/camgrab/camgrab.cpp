// camgrab: grabs frames from the simulated camera through Camlink and writes
// them as PNG, YUYV or the camera's own bytes.
//
//   camgrab --count 5 --format png --out frame-%02d.png
//   camgrab --source file:clip.mp4 --mode 640x480 --crop 80,60,559,419 --format yuyv
#include <cstdio>
#include <mutex>
#include <vector>

#include "camlink/camlink.h"
#include "handset/errors.h"
#include "handset/kernel.h"
#include "handset/test/camera.h"
#include "tools/camgrab/camgrab_options.h"
#include "tools/camgrab/frame_files.h"

namespace {

namespace hooks = handset::test::camera;

// OnFrame fills this while main waits, and main reads it afterwards. The lock guards frames, ticks
// and seen; wanted, skip and done are set before Camera_Begin and then only read. frames and ticks
// grow together, so ticks[i] is the arrival time of frames[i].
struct Grab {
    std::mutex lock;
    std::vector<std::vector<BYTE>> frames;
    std::vector<DWORD> ticks;
    DWORD wanted = 0;
    DWORD skip = 0;
    DWORD seen = 0;
    HANDLE done = nullptr;
};
Grab g_grab;

// Copies each frame at once: the driver's memory is only lent.
void OnFrame(BYTE *frame, DWORD frameBytes, DWORD *handled)
{
    std::lock_guard<std::mutex> guard(g_grab.lock);
    *handled = 1;
    // seen goes up on every call, even once enough frames are held. With skip 2 the calls that
    // find 0 and 1 are dropped and the third frame is the first one kept. Surplus frames are still
    // reported as handled.
    if (g_grab.seen++ < g_grab.skip || g_grab.frames.size() >= g_grab.wanted) return;
    g_grab.frames.emplace_back(frame, frame + frameBytes);
    g_grab.ticks.push_back(GetTickCount());
    // Equality holds only at the push that completes the set, so the event is set once.
    if (g_grab.frames.size() == g_grab.wanted) SetEvent(g_grab.done);
}

int Refused(const char *call)
{
    // Read before printing, since the output call may change the last error.
    const DWORD error = GetLastError();
    std::fprintf(stderr, "camgrab: %s failed, last error %u\n", call, error);
    return 1;
}

// Without --source the driver takes the device's camera settings.
void ChooseSource(const std::string &source)
{
    if (source.empty()) return;
    // Both prefixes, "v4l2:" and "file:", are five characters long, so "file:clip.mp4" becomes
    // "clip.mp4". The last branch takes whatever is left as a file, which relies on ParseOptions
    // having refused every other form.
    if (source == "synthetic") hooks::UseSource(hooks::Source::Synthetic);
    else if (source == "v4l2") hooks::UseSource(hooks::Source::V4l2, "video0");
    else if (source.rfind("v4l2:", 0) == 0) hooks::UseSource(hooks::Source::V4l2, source.substr(5));
    else hooks::UseSource(hooks::Source::File, source.substr(5));
}

} // namespace

int main(int argc, char **argv)
{
    camgrab::Options options;
    std::string error;
    if (!camgrab::ParseOptions(argc, argv, &options, &error)) {
        // An empty message means help was asked for: the usage goes to stdout with exit code 0. A
        // bad command line sends it to stderr with 2.
        if (!error.empty()) std::fprintf(stderr, "camgrab: %s\n", error.c_str());
        std::fputs(camgrab::Usage(), error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 2;
    }
    ChooseSource(options.source);
    g_grab.wanted = options.count;
    g_grab.skip = options.skip;
    // Manual reset, so the event stays set if the last frame arrives before main starts to wait.
    g_grab.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    DWORD status = 1;
    if (!Camera_Init(&status)) return Refused("Camera_Init");
    for (const auto &[id, value] : options.properties) {
        if (!Camera_SetProperty(id, value)) {
            std::fprintf(stderr, "camgrab: Camera_SetProperty(%u, %u) failed, last error %u\n", id, value,
                         GetLastError());
            Camera_Deinit();
            return 1;
        }
    }
    STREAMCONFIG config{};
    config.kind = options.kind;
    config.width = options.modeWidth;
    config.height = options.modeHeight;
    config.cropLeft = options.crop[0];
    config.cropTop = options.crop[1];
    config.cropRight = options.crop[2];
    config.cropBottom = options.crop[3];
    config.driverParam0 = 32;
    config.driverParam1 = 32;
    config.driverParam2 = 64;
    config.callback = OnFrame;
    config.outputMode = 2;
    // The crop's edges are inclusive, so these are last coordinates and not sizes: a crop from 80
    // to 559 gives 479 here, and 480 for the width computed below.
    config.outputRight = options.crop[2] - options.crop[0];
    config.outputBottom = options.crop[3] - options.crop[1];
    if (!Camera_Begin(&config)) {
        // Refused runs before the clean-up calls, which could replace the last error it reports.
        const int result = Refused("Camera_Begin");
        Camera_End();
        Camera_Deinit();
        return result;
    }
    // Generous: a slow file or camera still delivers within this.
    const DWORD timeout = 10000 + (options.count + options.skip) * 1000;
    // Five frames without skipping get 15000 ms. A time-out does not end the run here: the frames
    // that did arrive are still written, and the shortfall is reported at the end with exit code
    // 1.
    const bool complete = WaitForSingleObject(g_grab.done, timeout) == WAIT_OBJECT_0;
    const hooks::FrameCounts counts = hooks::Frames();
    if (!Camera_End()) return Refused("Camera_End");
    if (!Camera_Deinit()) return Refused("Camera_Deinit");

    std::lock_guard<std::mutex> guard(g_grab.lock);
    const DWORD width = static_cast<DWORD>(options.crop[2] - options.crop[0] + 1);
    const DWORD height = static_cast<DWORD>(options.crop[3] - options.crop[1] + 1);
    int result = 0;
    for (size_t i = 0; i < g_grab.frames.size(); ++i) {
        const std::string path = camgrab::FrameFileName(options.out, static_cast<DWORD>(i + 1));
        const BYTE *frame = g_grab.frames[i].data();
        bool written = options.format == "png"    ? camgrab::WritePng(path, frame, width, height, &error)
                       : options.format == "yuyv" ? camgrab::WriteYuyv(path, frame, width, height, &error)
                                                  : camgrab::WriteRaw(path, frame, width, height, &error);
        if (!written) {
            std::fprintf(stderr, "camgrab: %s\n", error.c_str());
            result = 1;
            // One failed file sets the exit code but does not keep the remaining frames from being
            // written.
            continue;
        }
        DWORD counter = 0;
        if ((options.source.empty() || options.source == "synthetic") &&
            hooks::DecodeCounter(frame, width, height, &counter))
            std::printf("%s: frame %u\n", path.c_str(), counter);
        else
            std::printf("%s\n", path.c_str());
    }
    if (g_grab.ticks.size() >= 2) {
        // Unsigned subtraction stays right when the tick count wraps between the two readings.
        // Five frames span four intervals, so 200 ms gives 20.0 frames per second; equal ticks
        // print 0.0 instead of dividing by zero.
        const DWORD elapsed = g_grab.ticks.back() - g_grab.ticks.front();
        std::printf("rate: %.1f frames per second over %u ms\n",
                    elapsed ? (g_grab.ticks.size() - 1) * 1000.0 / elapsed : 0.0, elapsed);
    }
    std::printf("frames skipped by the driver: %llu\n", static_cast<unsigned long long>(counts.skipped));
    if (!complete) {
        std::fprintf(stderr, "camgrab: only %zu of %u frames arrived\n", g_grab.frames.size(), options.count);
        return 1;
    }
    return result;
}
