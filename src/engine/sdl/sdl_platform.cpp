// The SDL backend: a real window on the desktop (and a phone's screen).
//
// Supports:
// - A resizable window; the renderer chosen (RendererChoice): by default SDL_RENDER_DRIVER when
//   it is set, else an accelerated renderer with vsync when there is one and SDL's software
//   renderer otherwise (an OpenGL drawn by the CPU counts as none: SDL's software renderer is
//   faster and far smaller). A renderer that cannot be made falls back to the software one
//   with a warning.
// - Frame pacing: with vsync that waits for the display, the display paces the frames; without
//   it the backend paces to the target frame rate. Real time is measured with the
//   performance counter, the step capped at 0.1 s; when each frame's work began and when it was
//   shown, for --stats.
// - A frame whose draw list and pictures are those on show is neither painted nor presented
//   (until a window event may have spoilt the picture); the frame is paced as usual.
// - Painting by the painter for the renderer (makeWindowPainter): on SDL's software one pictures
//   are kept scaled to the window and rows that paint as before are left as they are.
// - Input and window events: the mouse, touches, keys, focus and visibility, mapped by
//   SdlEventMapper (sdl_events.h).
// - Screenshots of the painted frame as PNG (SDL2_image).
// - Sound mixed by the engine's mixer and played on SDL's audio device; without one the
//   mixer runs on the frame clock, unheard but still recordable.
// - The per-user data folder for the saved state (SDL_GetPrefPath), for either backend.
// - The window's title, icon and class name; its size and place as asked, a place off every
//   display taken as none; F11 and Alt+Enter switch it between a window and full screen at the
//   display's own size, and its placement is there to be remembered.
// Not supported: more than one window.
#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/paint/painter.h"
#include "engine/platform.h"
#include "engine/sdl/display_lost.h"
#include "engine/sdl/mixer_audio.h"
#include "engine/sdl/sdl_events.h"

namespace engine {
namespace {

constexpr double kMaxStep = 0.1;
// How long after a frame begins it is shown, when the game paces the frames itself: frames
// that take up to this long are shown exactly on the beat, and one that takes up to this plus
// half a frame more still comes before the next beat.
constexpr double kShowLead = 0.006;
// Vsync is judged on this many frames: it works when their median interval is the display's
// refresh period, give or take this share of it.
constexpr size_t kVsyncJudged = 30;
constexpr double kRefreshSlack = 0.15;

// The video and event subsystems, for as long as the platform lives.
struct SdlVideo {
    SdlVideo() {
        // displayAvailable() leaves the video it found running: taken over, not started again.
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_WasInit(SDL_INIT_EVENTS))
            return;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            throw std::runtime_error(fmt::format("cannot start SDL video: {}", SDL_GetError()));
        }
    }
    ~SdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// An OpenGL renderer drawn by the CPU (Mesa's llvmpipe and softpipe, as under Xvfb or without a
// GPU driver): slower than SDL's own software renderer for what the game draws, and the LLVM it
// loads costs some 60 MB of memory.
bool onSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 ||
        std::string_view(info.name).find("opengl") == std::string_view::npos)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name)
        return false;
    std::string_view n(reinterpret_cast<const char*>(name));
    return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos ||
           n.find("Software Rasterizer") != n.npos;
}

// On Linux a GPU driver needs a device node; without one any OpenGL is drawn by the CPU, and
// just loading it to find that out maps the LLVM library for good.
bool gpuDeviceMissing() {
#ifdef __linux__
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidiactl", ec))
        return false;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0)
            return false;
    }
    return true;
#else
    return false;
#endif
}

// SDL's index of the render driver of that name (compared as SDL compares SDL_RENDER_DRIVER,
// without case), or -1 when this SDL has none.
int renderDriverIndex(std::string_view name) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcasecmp(info.name, name.data()) == 0)
            return i;
    }
    return -1;
}

std::string rendererNameOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
}

// The driver at `index` (-1: SDL's first that can), with vsync when it gives it. Asked for by
// index, SDL makes exactly that driver: SDL_RENDER_DRIVER only weighs in on index -1.
SDL_Renderer* makeRenderer(SDL_Window* window, int index, Uint32 flags) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window, index, flags | SDL_RENDERER_PRESENTVSYNC))
        return r;
    return SDL_CreateRenderer(window, index, flags);
}

// SDL's software renderer on the window's own surface, without a GL texture behind it.
SDL_Renderer* makeSoftwareRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, renderDriverIndex("software"), SDL_RENDERER_SOFTWARE);
}

// The first accelerated driver that can be made, whatever draws its OpenGL.
SDL_Renderer* makeAcceleratedRenderer(SDL_Window* window) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED))
            continue;
        if (SDL_Renderer* r = makeRenderer(window, i, SDL_RENDERER_ACCELERATED))
            return r;
    }
    return nullptr;
}

// The renderer asked for could not be made: one warning naming both, and the software one.
SDL_Renderer* fallBackToSoftware(SDL_Window* window, const std::string& asked) {
    const std::string error = SDL_GetError();
    log::warn(
        fmt::format("the {} renderer cannot be made here ({}); drawing with the software "
                    "renderer instead",
                    asked, error.empty() ? "SDL gave no reason" : error));
    return makeSoftwareRenderer(window);
}

SDL_Renderer* openRenderer(SDL_Window* window, RendererChoice choice) {
    switch (choice) {
        case RendererChoice::Software:
            return makeSoftwareRenderer(window);
        case RendererChoice::Gpu:
            if (SDL_Renderer* r = makeAcceleratedRenderer(window))
                return r;
            return fallBackToSoftware(window, "accelerated");
        case RendererChoice::Auto:
            break;
    }
    // SDL_RENDER_DRIVER is the player's choice: whatever it gives plays, and nothing it uses is
    // unloaded.
    if (const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER); asked && *asked) {
        const int index = renderDriverIndex(asked);
        SDL_RendererInfo info;
        if (index < 0 || SDL_GetRenderDriverInfo(index, &info) != 0) {
            SDL_SetError("this SDL has no renderer of that name");
        } else if (std::string_view(info.name) == "software") {
            return makeSoftwareRenderer(window);
        } else if (SDL_Renderer* r = makeRenderer(window, index, 0)) {
            return r;
        }
        return fallBackToSoftware(window, fmt::format("\"{}\"", asked));
    }
    if (!gpuDeviceMissing()) {
        if (SDL_Renderer* r = makeAcceleratedRenderer(window)) {
            if (!onSoftwareGl(r))
                return r;
            SDL_DestroyRenderer(r);
            SDL_Renderer* software = makeSoftwareRenderer(window);
            // Nothing draws with OpenGL any more: let the LLVM it loaded go.
            if (software && rendererNameOf(software) == "software")
                SDL_GL_UnloadLibrary();
            return software;
        }
    }
    return makeSoftwareRenderer(window);
}

// Whether the window's top-left corner, a square of 64 pixels at x, y, lies on some display.
bool onSomeDisplay(const WindowPlacement& p) {
    constexpr int kCorner = 64;
    const SDL_Rect corner{p.x, p.y, kCorner, kCorner};
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_HasIntersection(&corner, &bounds))
            return true;
    }
    return false;
}

void setIcon(SDL_Window* window, const Bitmap& icon) {
    if (icon.width <= 0 || icon.height <= 0)
        return;
    // Bitmap pixels are r << 24 | g << 16 | b << 8 | a: SDL's packed RGBA8888. SDL copies them.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(icon.pixels.data()), icon.width, icon.height, 32, icon.width * 4,
        SDL_PIXELFORMAT_RGBA8888));
    if (surface)
        SDL_SetWindowIcon(window, surface.get());
}

class SdlPlatform : public Platform {
public:
    explicit SdlPlatform(const WindowSetup& setup) : windowed_(setup.placement) {
        const bool placed = windowed_.positioned && onSomeDisplay(windowed_);
        windowed_.positioned = placed;
        const int x = placed ? windowed_.x : int(SDL_WINDOWPOS_CENTERED);
        const int y = placed ? windowed_.y : int(SDL_WINDOWPOS_CENTERED);
        const Uint32 flags =
            SDL_WINDOW_RESIZABLE | (setup.placement.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window_.reset(
            SDL_CreateWindow(setup.title.c_str(), x, y, windowed_.width, windowed_.height, flags));
        if (!window_) {
            throw std::runtime_error(fmt::format("cannot open a window: {}", SDL_GetError()));
        }
        setIcon(window_.get(), setup.icon);
        if (const char* driver = SDL_GetCurrentVideoDriver();
            setup.onDisplayLost && driver && std::string_view(driver) == "x11")
            watchDisplayLoss(setup.onDisplayLost);
        renderer_.reset(openRenderer(window_.get(), setup.renderer));
        if (!renderer_) {
            throw std::runtime_error(fmt::format("cannot draw in the window: {}", SDL_GetError()));
        }
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_.get(), &info) == 0) {
            vsync_ = info.flags & SDL_RENDERER_PRESENTVSYNC;
            rendererName_ = info.name;
            log::info(fmt::format("renderer {}{}", info.name, vsync_ ? ", vsync" : ""));
        }
        painter_ = makeWindowPainter(renderer_.get());
        try {
            mixer_ = std::make_unique<Mixer>(Mixer::Clock::Device);
            device_ = std::make_unique<MixerDevice>(*mixer_);
        } catch (const std::runtime_error& e) {
            log::warn(fmt::format("{}; the game plays without sound", e.what()));
            mixer_ = std::make_unique<Mixer>(Mixer::Clock::Frames);
        }
        last_ = start_ = SDL_GetPerformanceCounter();
    }

    bool headless() const override { return false; }

    double nextFrame(int targetFrameRate) override {
        const double frequency = double(SDL_GetPerformanceFrequency());
        Uint64 now = SDL_GetPerformanceCounter();
        // A frame that was not presented did not wait for the display either.
        showAt_ = 0;
        Uint64 beat = now;  // when this frame was due
        if (targetFrameRate > 0 && (!vsync_ || !presented_)) {
            const Uint64 period = Uint64(frequency / targetFrameRate);
            const Uint64 deadline = last_ + period;
            sleepUntil(deadline);
            now = SDL_GetPerformanceCounter();
            // The next frame is due a period after this one was due, not after it woke: waking a
            // little late every frame would otherwise slow the game below the rate asked for. A
            // frame a whole period late starts the beat again.
            if (now - deadline < period)
                beat = deadline;
            else
                beat = now;
            // Shown a fixed lead after it was due, not as soon as it is painted: a frame that
            // costs more than the one before (a new text, a layer being made) is then still
            // shown on the beat, and motion sampled at the start is shown equally late each frame.
            // The first picture is shown as soon as it can be: there is no beat to keep yet.
            if (!vsync_ && times_.shown > 0)
                showAt_ = beat + std::min(period / 2, Uint64(kShowLead * frequency));
        }
        // The time between the moments two frames were due, so game time keeps to the clock.
        double step = double(beat - last_) / frequency;
        last_ = beat;
        times_.begun = secondsSinceStart(now);
        if (presented_)
            judgeVsync(step);
        return std::min(step, kMaxStep);
    }

    void pollEvents(std::vector<PlatformEvent>& out) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // The window shown again, uncovered or resized may have lost what it showed.
            if (e.type == SDL_WINDOWEVENT)
                stale_ = true;
            if (SdlEventMapper::togglesFullscreen(e))
                toggleFullscreen();
            else
                events_.translate(e, width(), height(), out);
        }
    }

    std::optional<WindowPlacement> windowPlacement() const override {
        if (!fullscreen())
            return windowedNow();
        WindowPlacement p = windowed_;
        p.fullscreen = true;
        return p;
    }

    int width() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_.get(), &w, &h);
        return w;
    }
    int height() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_.get(), &w, &h);
        return h;
    }

    void present(const DrawList& list, const TextureStore& textures) override {
        // The same list over the same pictures shows what the window shows already: a menu
        // standing still costs its frame steps and no painting.
        presented_ = stale_ || textures.changes() != shownChanges_ || list != shown_;
        if (stale_)
            painter_->forgetShown();  // and so paints every row again
        if (presented_)
            painter_->paint(list, textures);
        times_.ready = secondsSinceStart(SDL_GetPerformanceCounter());
        // A frame that shows what is on show already keeps the beat too: the next one is then
        // not shown a lead later than the frame before it was.
        sleepUntil(showAt_);
        if (presented_) {
            SDL_RenderPresent(renderer_.get());
            remember(list, textures);
        }
        times_.shown = secondsSinceStart(SDL_GetPerformanceCounter());
    }

    bool screenshot(const DrawList& list, const TextureStore& textures, const std::string& path,
                    std::string& error) override {
        if (stale_)
            painter_->forgetShown();
        painter_->paint(list, textures);
        bool saved = save(path, error);
        SDL_RenderPresent(renderer_.get());
        remember(list, textures);
        presented_ = true;
        times_.shown = secondsSinceStart(SDL_GetPerformanceCounter());
        return saved;
    }

    AudioOutput& audio() override { return *mixer_; }
    FrameTimes lastFrameTimes() const override { return times_; }
    bool fullscreen() const override {
        return SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    std::string rendererName() const override { return rendererName_; }

private:
    WindowPlacement windowedNow() const {
        WindowPlacement p;
        SDL_GetWindowSize(window_.get(), &p.width, &p.height);
        SDL_GetWindowPosition(window_.get(), &p.x, &p.y);
        // An X11 window manager puts the frame, not the window, where the window is asked to
        // go: the frame's corner is the place that opens the window here again.
        int top = 0, left = 0;
        if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11" &&
            SDL_GetWindowBordersSize(window_.get(), &top, &left, nullptr, nullptr) == 0) {
            p.x -= left;
            p.y -= top;
        }
        p.positioned = true;
        return p;
    }

    // The window's size and place are kept while full screen, for coming back and to remember.
    void toggleFullscreen() {
        const bool on = !fullscreen();
        if (on)
            windowed_ = windowedNow();
        if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            log::warn(
                fmt::format("cannot switch full screen {}: {}", on ? "on" : "off", SDL_GetError()));
    }

    void remember(const DrawList& list, const TextureStore& textures) {
        shown_ = list;
        shownChanges_ = textures.changes();
        stale_ = false;
    }

    // Some renderers grant vsync and do not wait for the display (SDL's software renderer, a
    // virtual screen): the frames would run as fast as they can. The first frames tell; when
    // they do not come at the display's refresh rate (or it is unknown), the backend paces them
    // itself from then on.
    // One sleep to the moment: the system's timers wake within a tenth of a millisecond, and
    // waiting out the last stretch awake would cost a core's share.
    static void sleepUntil(Uint64 moment) {
        const double frequency = double(SDL_GetPerformanceFrequency());
        for (Uint64 now = SDL_GetPerformanceCounter(); now < moment;
             now = SDL_GetPerformanceCounter())
            std::this_thread::sleep_for(
                std::chrono::duration<double>(double(moment - now) / frequency));
    }

    void judgeVsync(double step) {
        if (!vsync_ || judged_.size() >= kVsyncJudged)
            return;
        judged_.push_back(step);
        if (judged_.size() < kVsyncJudged)
            return;
        std::nth_element(judged_.begin(), judged_.begin() + kVsyncJudged / 2, judged_.end());
        const double median = judged_[kVsyncJudged / 2];
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window_.get());
        const double period =
            display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                ? 1.0 / mode.refresh_rate
                : 0;
        if (period == 0 || std::abs(median - period) > kRefreshSlack * period) {
            vsync_ = false;
            log::info(
                fmt::format("vsync does not pace the frames ({:.1f} ms apart, the display "
                            "{:.1f} ms); pacing to the target frame rate",
                            median * 1000, period * 1000));
        }
    }

    double secondsSinceStart(Uint64 counter) const {
        return double(counter - start_) / double(SDL_GetPerformanceFrequency());
    }

    // Reads back what was painted (before presenting: after it the back buffer is undefined).
    bool save(const std::string& path, std::string& error) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
        std::unique_ptr<SDL_Surface, SurfaceDeleter> shot(
            SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
        if (!shot || SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32,
                                          shot->pixels, shot->pitch) != 0) {
            error = fmt::format("cannot read the window's pixels: {}", SDL_GetError());
            return false;
        }
        if (IMG_SavePNG(shot.get(), path.c_str()) != 0) {
            error = fmt::format("cannot save {}: {}", path, IMG_GetError());
            return false;
        }
        return true;
    }

    SdlVideo video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<MixerDevice> device_;  // plays mixer_, so it goes first
    Uint64 last_ = 0;
    Uint64 showAt_ = 0;   // when the frame being made is presented; 0: as soon as it is painted
    bool vsync_ = false;  // the display paces the frames: presenting waits for it
    std::string rendererName_;
    std::vector<double> judged_;
    DrawList shown_;  // what the window shows
    long shownChanges_ = -1;
    bool stale_ = true;      // the window may no longer show shown_
    bool presented_ = true;  // the last frame was painted and presented
    SdlEventMapper events_;
    WindowPlacement windowed_;  // the window's own size and place, for when it is full screen
    Uint64 start_ = 0;
    FrameTimes times_;
};

}  // namespace

std::unique_ptr<Platform> makeSdlPlatform(const WindowSetup& setup) {
    // The phone's Back key arrives as a key instead of closing the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Read when the video subsystem starts (unless displayAvailable started it); a class the
    // player set stays.
    if (!setup.className.empty())
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", setup.className.c_str(), 0);
    return std::make_unique<SdlPlatform>(setup);
}

void showErrorBox(const std::string& title, const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

bool displayAvailable(std::string& error, const std::string& className) {
    // The class is read when the video subsystem starts, which this does for the window to come.
    if (!className.empty())
        SDL_setenv("SDL_VIDEO_X11_WMCLASS", className.c_str(), 0);
#if defined(__linux__) && !defined(__ANDROID__)
    // With no display server named there is nothing to ask; asking makes SDL's drivers print
    // their own complaints, and the player should see one line.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !(chosen && std::string(chosen) != "dummy" && std::string(chosen) != "offscreen")) {
        error = "no display (DISPLAY is not set)";
        return false;
    }
#endif
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    std::string sdlError = started ? "" : SDL_GetError();
    const char* current = started ? SDL_GetCurrentVideoDriver() : nullptr;
    std::string driver = current ? current : "";
    // A display that answers stays open for the window's platform: connecting twice (and
    // reading the input method's tables twice) is a good part of a start.
    if (started && driver != "dummy" && driver != "offscreen")
        return true;
    if (started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
#if defined(__linux__) && !defined(__ANDROID__)
    // SDL falls back to its offscreen driver when no display server answers.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "no display (DISPLAY is not set)";
        return false;
    }
#endif
    error = started ? fmt::format("no display (SDL's video driver is \"{}\")", driver)
                    : fmt::format("no display ({})", sdlError);
    return false;
}

std::string dataFolderFrom(const char* xdgDataHome, const char* home, std::string& error) {
    // SDL takes XDG_DATA_HOME whenever it is set, even empty, and HOME only without it.
    const char* name = xdgDataHome ? "XDG_DATA_HOME" : "HOME";
    const std::string base = xdgDataHome ? xdgDataHome : home ? home : "";
    if (!xdgDataHome && !home) {
        error = "neither XDG_DATA_HOME nor HOME is set";
        return "";
    }
    if (base.empty() || base[0] != '/') {
        error = fmt::format("{} is \"{}\", not an absolute folder", name, base);
        return "";
    }
    std::string folder = base.back() == '/' ? base : base + "/";
    if (!xdgDataHome)
        folder += ".local/share/";
    return folder + "Underrun/Underrun/";
}

std::string userDataFolder(std::string& error, bool make) {
    const std::string expected =
        dataFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), error);
    if (expected.empty() || !make)
        return expected;
    char* folder = SDL_GetPrefPath("Underrun", "Underrun");
    if (!folder) {
        error = SDL_GetError();
        return "";
    }
    std::string path = folder;
    SDL_free(folder);
    if (path.empty() || path[0] != '/') {
        error = fmt::format("SDL gave \"{}\", not an absolute folder", path);
        return "";
    }
    return path;
}

}  // namespace engine
