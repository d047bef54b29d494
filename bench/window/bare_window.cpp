// The floor under the game's window: a window on the game's present path (SDL's software
// renderer on the window's own surface, no GL texture behind it) that only clears and presents,
// paced to absolute 1/60 s deadlines as the game paces itself. tools/window-cost.sh measures
// the game against it.
//
//   underrun_bare_window [--window WxH] [--seconds S]
//
// Ends after S seconds (default: when closed or sent SIGTERM) and prints the frames shown.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    int width = 1280, height = 720;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc &&
            std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            ++i;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--window WxH] [--seconds S]\n", argv[0]);
            return 2;
        }
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / 60;
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 deadline = start;
    long frames = 0;
    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            running &= e.type != SDL_QUIT;
        // A colour that changes, so nothing could tell one frame from the last.
        SDL_SetRenderDrawColor(renderer, 40, 80, Uint8(frames), 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        ++frames;
        deadline += period;
        Uint64 now = SDL_GetPerformanceCounter();
        if (seconds > 0 && double(now - start) / double(frequency) >= seconds)
            break;
        if (now > deadline + period)
            deadline = now;  // more than a frame behind: start again from now
        else if (now < deadline)
            SDL_Delay(Uint32((deadline - now) * 1000 / frequency));
    }
    std::printf("bare_window: %ld frames in %.1f s\n", frames,
                double(SDL_GetPerformanceCounter() - start) / double(frequency));
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
