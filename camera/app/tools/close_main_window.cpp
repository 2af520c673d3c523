// camdeck_close: asks the Camdeck running in the device (HANDSET_ROOT) to
// close, as the user would: WM_CLOSE to its main window, so its exit save
// runs. Waits (at most the given seconds, default 10) for the window to go.
//   camdeck_close [SECONDS]
// Exit status: 0 closed, 1 no Camdeck running, 2 still there after the wait.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "handset/handset.h"

int main(int argc, char **argv)
{
    int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    HWND main = FindWindowW(u"VOKRA20_Main", nullptr);
    if (main == nullptr) {
        std::fprintf(stderr, "camdeck_close: no Camdeck runs in the device\n");
        return 1;
    }
    if (!PostMessageW(main, WM_CLOSE, 0, 0)) {
        std::fprintf(stderr, "camdeck_close: the main window took no message (error %u)\n",
                     static_cast<unsigned>(GetLastError()));
        return 2;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (IsWindow(main)) {
        if (std::chrono::steady_clock::now() > until) {
            std::fprintf(stderr, "camdeck_close: Camdeck is still running\n");
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}
