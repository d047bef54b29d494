// The SDL backend: a real window on the desktop (and a phone's screen).
//
// Supports:
// - A resizable window; an accelerated renderer with vsync when there is one, else SDL's
//   software renderer (SDL itself honours SDL_RENDER_DRIVER).
// - Frame pacing to the target frame rate, real time measured with the performance counter,
//   the step capped at 0.1 s; when each frame's work began and when it was shown, for --stats.
// - Input: the left mouse button as finger kMouseFinger (moves only while held); touches as
//   fingers 2, 3, ... by a small stable index per SDL finger; SDL's mouse events synthesized from
//   touches are dropped. Escape and the phone's Back key as Key::Escape, Space, F3; key repeats
//   dropped.
// - Window events: quit, focus lost and gained, hidden/minimized and shown/restored (and the
//   app going to and from the background on a phone), size changed.
// - Screenshots of the painted frame as PNG (SDL2_image).
// - Sound through SDL2_mixer; without a sound device, a silent output that keeps time.
// Not supported: other mouse buttons, the mouse wheel, text input, more than one window.
#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/headless/headless_audio.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/sdl/mixer_audio.h"
#include "engine/sdl/painter.h"

namespace engine {
namespace {

constexpr double kMaxStep = 0.1;

// The video and event subsystems, for as long as the platform lives.
struct SdlVideo {
    SdlVideo() {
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

SDL_Renderer* openRenderer(SDL_Window* window) {
    const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                            SDL_RENDERER_ACCELERATED, SDL_RENDERER_SOFTWARE};
    for (Uint32 flags : tries) {
        if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags))
            return r;
    }
    return nullptr;
}

bool keyOf(SDL_Scancode code, Key& key) {
    switch (code) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            key = Key::Escape;
            return true;
        case SDL_SCANCODE_SPACE:
            key = Key::Space;
            return true;
        case SDL_SCANCODE_F3:
            key = Key::F3;
            return true;
        default:
            return false;
    }
}

class SdlPlatform : public Platform {
public:
    SdlPlatform(int width, int height, const std::string& title) {
        window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, width, height,
                                       SDL_WINDOW_RESIZABLE));
        if (!window_) {
            throw std::runtime_error(fmt::format("cannot open a window: {}", SDL_GetError()));
        }
        renderer_.reset(openRenderer(window_.get()));
        if (!renderer_) {
            throw std::runtime_error(fmt::format("cannot draw in the window: {}", SDL_GetError()));
        }
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_.get(), &info) == 0) {
            log::info(fmt::format("renderer {}{}", info.name,
                                  info.flags & SDL_RENDERER_PRESENTVSYNC ? ", vsync" : ""));
        }
        painter_ = std::make_unique<Painter>(renderer_.get());
        try {
            audio_ = std::make_unique<MixerAudio>();
        } catch (const std::runtime_error& e) {
            log::warn(fmt::format("{}; the game plays without sound", e.what()));
            audio_ = std::make_unique<HeadlessAudio>();
        }
        last_ = start_ = SDL_GetPerformanceCounter();
    }

    bool headless() const override { return false; }

    double nextFrame(int targetFrameRate) override {
        const double frequency = double(SDL_GetPerformanceFrequency());
        Uint64 now = SDL_GetPerformanceCounter();
        if (targetFrameRate > 0) {
            Uint64 deadline = last_ + Uint64(frequency / targetFrameRate);
            // Sleep most of the wait; SDL_Delay may overshoot by a millisecond, so the last
            // stretch only yields.
            while (now < deadline) {
                double left = double(deadline - now) / frequency;
                SDL_Delay(left > 0.002 ? Uint32((left - 0.001) * 1000) : 0);
                now = SDL_GetPerformanceCounter();
            }
        }
        double step = double(now - last_) / frequency;
        last_ = now;
        times_.begun = secondsSinceStart(now);
        return std::min(step, kMaxStep);
    }

    void pollEvents(std::vector<PlatformEvent>& out) override {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            translate(e, out);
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
        painter_->paint(list, textures);
        SDL_RenderPresent(renderer_.get());
        times_.shown = secondsSinceStart(SDL_GetPerformanceCounter());
    }

    bool screenshot(const DrawList& list, const TextureStore& textures, const std::string& path,
                    std::string& error) override {
        painter_->paint(list, textures);
        bool saved = save(path, error);
        SDL_RenderPresent(renderer_.get());
        times_.shown = secondsSinceStart(SDL_GetPerformanceCounter());
        return saved;
    }

    AudioOutput& audio() override { return *audio_; }
    FrameTimes lastFrameTimes() const override { return times_; }

private:
    double secondsSinceStart(Uint64 counter) const {
        return double(counter - start_) / double(SDL_GetPerformanceFrequency());
    }

    struct FingerSlot {
        SDL_TouchID device = 0;
        SDL_FingerID finger = 0;
        bool used = false;
    };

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

    // The finger id for an SDL finger: 2 + the lowest slot free when it went down.
    int fingerIdOf(SDL_TouchID device, SDL_FingerID finger, bool claim) {
        for (size_t i = 0; i < fingers_.size(); ++i) {
            const FingerSlot& s = fingers_[i];
            if (s.used && s.device == device && s.finger == finger)
                return 2 + int(i);
        }
        if (!claim)
            return -1;
        auto free = std::find_if(fingers_.begin(), fingers_.end(),
                                 [](const FingerSlot& s) { return !s.used; });
        if (free == fingers_.end())
            free = fingers_.insert(fingers_.end(), FingerSlot{});
        *free = {device, finger, true};
        return 2 + int(free - fingers_.begin());
    }

    void translate(const SDL_Event& e, std::vector<PlatformEvent>& out) {
        using Type = PlatformEvent::Type;
        auto pointer = [&](Type type, int fingerId, float x, float y) {
            PlatformEvent p;
            p.type = type;
            p.fingerId = fingerId;
            p.position = {x, y};
            out.push_back(p);
        };
        auto plain = [&](Type type) {
            PlatformEvent p;
            p.type = type;
            out.push_back(p);
        };
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                plain(Type::Quit);
                break;
            case SDL_APP_DIDENTERBACKGROUND:
                plain(Type::Hidden);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                plain(Type::Shown);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                    break;
                }
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (down == mouseHeld_)
                    break;  // an up whose down went to another window
                mouseHeld_ = down;
                pointer(down ? Type::PointerDown : Type::PointerUp, kMouseFinger, float(e.button.x),
                        float(e.button.y));
                break;
            }
            case SDL_MOUSEMOTION:
                if (mouseHeld_ && e.motion.which != SDL_TOUCH_MOUSEID) {
                    pointer(Type::PointerMove, kMouseFinger, float(e.motion.x), float(e.motion.y));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int id =
                    fingerIdOf(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0)
                    break;  // moved or lifted without having gone down here
                Type type = e.type == SDL_FINGERDOWN ? Type::PointerDown
                            : e.type == SDL_FINGERUP ? Type::PointerUp
                                                     : Type::PointerMove;
                if (type == Type::PointerUp)
                    fingers_[size_t(id - 2)].used = false;
                pointer(type, id, e.tfinger.x * float(width()), e.tfinger.y * float(height()));
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Key key;
                if (e.key.repeat || !keyOf(e.key.keysym.scancode, key))
                    break;
                PlatformEvent k;
                k.type = e.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp;
                k.key = key;
                out.push_back(k);
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        plain(Type::FocusLost);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        plain(Type::FocusGained);
                        break;
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        plain(Type::Hidden);
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                        plain(Type::Shown);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        plain(Type::Resized);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }

    SdlVideo video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<AudioOutput> audio_;
    Uint64 last_ = 0;
    Uint64 start_ = 0;
    FrameTimes times_;
    bool mouseHeld_ = false;
    std::vector<FingerSlot> fingers_;
};

}  // namespace

std::unique_ptr<Platform> makeSdlPlatform(int width, int height, const std::string& title) {
    // The phone's Back key arrives as a key instead of closing the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    return std::make_unique<SdlPlatform>(width, height, title);
}

bool displayAvailable(std::string& why) {
#if defined(__linux__) && !defined(__ANDROID__)
    // With no display server named there is nothing to ask; asking makes SDL's drivers print
    // their own complaints, and the player should see one line.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !(chosen && std::string(chosen) != "dummy" && std::string(chosen) != "offscreen")) {
        why = "no display (DISPLAY is not set)";
        return false;
    }
#endif
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    std::string error = started ? "" : SDL_GetError();
    const char* current = started ? SDL_GetCurrentVideoDriver() : nullptr;
    std::string driver = current ? current : "";
    if (started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (started && driver != "dummy" && driver != "offscreen")
        return true;
#if defined(__linux__) && !defined(__ANDROID__)
    // SDL falls back to its offscreen driver when no display server answers.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        why = "no display (DISPLAY is not set)";
        return false;
    }
#endif
    why = started ? fmt::format("no display (SDL's video driver is \"{}\")", driver)
                  : fmt::format("no display ({})", error);
    return false;
}

}  // namespace engine
