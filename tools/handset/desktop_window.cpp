/*
 * Mirrors the device's screen in an SDL window and feeds the desktop keyboard back as keypad keys.
 * One loop does both: it drains the waiting SDL events into key downs and ups, reads the screen,
 * and redraws only when the pixels differ from those last shown. The loop ends when the window is
 * closed or the watched program ends, and only closing the window also ends the device's programs.
 */
#include "tools/handset/desktop_window.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "handset/handset.h"
#include "handset/test/control.h"
#include "handset/test/programs.h"
#include "tools/handset/launcher.h"

namespace handset_tool {

namespace {

// Returns 0 for a key with no counterpart on the keypad; the event loop ignores those.
UINT KeypadKey(const SDL_Keysym &key)
{
    bool shift = (key.mod & KMOD_SHIFT) != 0;
    switch (key.sym) {
    case SDLK_F1: return VK_TSOFT1;
    case SDLK_F2: return VK_TSOFT2;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_TACTION;
    case SDLK_BACKSPACE:
    case SDLK_ESCAPE: return VK_TBACK;
    case SDLK_F12: return VK_TPOWER;
    case SDLK_ASTERISK:
    case SDLK_KP_MULTIPLY: return VK_TSTAR;
    case SDLK_HASH: return VK_TPOUND;
    default: break;
    }
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9) {
        // SDL names the key without its shift, so '*' and '#' typed as Shift+8 and Shift+3 arrive
        // as 8 and 3 and must be caught before the digits.
        if (shift && key.sym == SDLK_8) return VK_TSTAR;
        if (shift && key.sym == SDLK_3) return VK_TPOUND;
        return static_cast<UINT>('0' + (key.sym - SDLK_0));
    }
    // SDL numbers the number pad's keys from 1 to 9 with 0 after them, so 0 cannot be part of this
    // range and is handled apart.
    if (key.sym >= SDLK_KP_1 && key.sym <= SDLK_KP_9) return static_cast<UINT>('1' + (key.sym - SDLK_KP_1));
    if (key.sym == SDLK_KP_0) return '0';
    return 0;
}

} // namespace

bool RunDesktopWindow(int scale, DWORD program)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "handset run --window: no desktop window (%s)\n", SDL_GetError());
        return false;
    }
    handset::test::ScreenPicture screen = handset::test::ReadScreen();
    // A picture of width or height 0 has no size to offer, so the system metrics give it instead.
    // The size is then fixed for the life of the window.
    int width = screen.width ? screen.width : GetSystemMetrics(SM_CXSCREEN);
    int height = screen.height ? screen.height : GetSystemMetrics(SM_CYSCREEN);
    SDL_Window *window = SDL_CreateWindow("Handset", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                                          height * scale, 0);
    // The software renderer: a small picture scaled up needs no GPU, and no
    // driver's threads come with it.
    SDL_Renderer *renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture *texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height)
                 : nullptr;
    // Each object is created only if the one before it was, so a missing texture covers a failure
    // at any of the three stages.
    if (!texture) {
        std::fprintf(stderr, "handset run --window: no desktop window (%s)\n", SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return false;
    }
    std::vector<std::uint16_t> shown;
    bool closed = false;
    auto frame = std::chrono::milliseconds(16);  // at most 60 redraws a second
    while (!closed && !ProgramEnded(program)) {
        // Taken before the work, so the sleep below fills only what is left of the 16 ms and a
        // slow pass is not lengthened further.
        auto start = std::chrono::steady_clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) closed = true;
            if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && !event.key.repeat) {
                // A held key repeats on the device itself.
                if (UINT key = KeypadKey(event.key.keysym)) {
                    if (event.type == SDL_KEYDOWN)
                        handset::test::KeyDown(key);
                    else
                        handset::test::KeyUp(key);
                }
            }
        }
        screen = handset::test::ReadScreen();
        // The texture keeps its first size, so a picture of another size is not drawn. The pixel
        // list starts empty, which makes the first fitting picture differ and get drawn.
        if (screen.width == width && screen.height == height && screen.pixels != shown) {
            // The last argument is the bytes in a row: RGB565 takes two a pixel, so a width of 176
            // gives 352.
            SDL_UpdateTexture(texture, nullptr, screen.pixels.data(), width * 2);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            shown = std::move(screen.pixels);
        }
        std::this_thread::sleep_until(start + frame);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    if (closed) EndDevicePrograms();
    return true;
}

} // namespace handset_tool
