// What a backend gives the engine: the clock, the window's events, painting a draw list,
// screenshots and the sound output. Two backends: sdl/ (a real window) and headless/; both paint
// with paint/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/render.h"

namespace engine {

struct PlatformEvent {
    enum class Type {
        Quit,
        PointerDown,  // a finger or the left mouse button
        PointerMove,
        PointerUp,
        KeyDown,
        KeyUp,
        FocusLost,
        FocusGained,
        Hidden,
        Shown,
        Resized,
    };
    Type type = Type::Quit;
    int fingerId = 0;  // kMouseFinger for the mouse
    Vec2 position;     // window pixels
    Key key = Key::Escape;
};

// Window sizes the game accepts: up to 8K UHD (beyond it a frame takes seconds to draw and the
// back buffers alone take gigabytes).
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowWidth = 7680, kMaxWindowHeight = 4320;

// Where the window is on the desktop. width, height and x, y are the window's when it is not
// full screen (kept while it is, for coming back); without a position it opens centred.
struct WindowPlacement {
    int width = 1280;
    int height = 720;
    bool positioned = false;
    int x = 0, y = 0;
    bool fullscreen = false;  // full screen at the display's own size

    bool operator==(const WindowPlacement&) const = default;
};

// How the window opens.
// Which of SDL's renderers draws the window.
enum class RendererChoice {
    // SDL_RENDER_DRIVER when it is set; else an accelerated renderer when there is a GPU, and
    // SDL's software renderer otherwise or when the accelerated one is drawn by the CPU.
    Auto,
    // SDL's software renderer on the window's own surface.
    Software,
    // SDL's accelerated renderer, even when its OpenGL is drawn by the CPU (Mesa's llvmpipe).
    Gpu,
};

struct WindowSetup {
    WindowPlacement placement;
    std::string title;
    std::string className;  // what a task bar groups it by (X11's WM_CLASS); empty: SDL's
    Bitmap icon;            // empty: none
    RendererChoice renderer = RendererChoice::Auto;
    // Called when the connection to the display is lost (on X11: the X server gone), from inside
    // the window system's library, which ends the process with exit code 1 when it returns: it
    // should end the game there and then. Empty: the window system's own ending.
    std::function<void()> onDisplayLost;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual bool headless() const = 0;
    // Waits for the next frame (the SDL backend paces to the target rate unless the display
    // does, with vsync) and returns the real seconds it took, capped at 0.1. The headless
    // backend returns exactly 1/targetFrameRate at once.
    virtual double nextFrame(int targetFrameRate) = 0;
    virtual void pollEvents(std::vector<PlatformEvent>& out) = 0;
    virtual int width() const = 0;  // window pixels
    virtual int height() const = 0;
    // Paints the frame and shows it. The headless backend paints nothing.
    virtual void present(const DrawList& list, const TextureStore& textures) = 0;
    // Paints the frame through the real drawing code and saves it as PNG. Returns false with
    // `error` set when it cannot.
    virtual bool screenshot(const DrawList& list, const TextureStore& textures,
                            const std::string& path, std::string& error) = 0;
    virtual AudioOutput& audio() = 0;

    // Wall-clock moments of the last frame, in seconds since the backend started: when its wait
    // ended (the work began) and when it was shown. Both 0 where nothing is shown (headless).
    struct FrameTimes {
        double begun = 0;
        double ready = 0;  // painted, before waiting for the moment it is shown
        double shown = 0;
    };
    virtual FrameTimes lastFrameTimes() const { return {}; }

    // The window's placement now; none headless. F11 and Alt+Enter switch the SDL backend's
    // window between full screen and a window by themselves.
    virtual std::optional<WindowPlacement> windowPlacement() const { return std::nullopt; }
    // Whether the window is full screen now: cheap enough to ask every frame.
    virtual bool fullscreen() const { return false; }
    // SDL's name for the renderer that draws the window ("software", "opengl", ...); empty
    // headless.
    virtual std::string rendererName() const { return {}; }
};

// Backends. Each throws std::runtime_error with a clear message when it cannot start.
std::unique_ptr<Platform> makeHeadlessPlatform(int width, int height);
// A window placed as `setup` says; a position off every display is taken as none.
std::unique_ptr<Platform> makeSdlPlatform(const WindowSetup& setup);
// True when a window can be opened here (a display is reachable). The connection it made is then
// left open for the next makeSdlPlatform, whose window's life it shares, so the window's class
// (X11's WM_CLASS; empty: SDL's) is given here.
bool displayAvailable(std::string& error, const std::string& className = "");
// A message box with one OK button, for an error that ends the game before its window opens;
// waits until it is dismissed. Does nothing when no box can be shown.
void showErrorBox(const std::string& title, const std::string& text);
// The per-user data folder (SDL's, made when missing unless make is false), ending in '/', for
// either backend. Empty, with `error` set, when there is none or its base folder (XDG_DATA_HOME, or
// HOME without it) is empty or not absolute: a relative base would follow the current folder.
std::string userDataFolder(std::string& error, bool make = true);
// The folder SDL makes from those two variables (null when unset), with the same checks.
std::string dataFolderFrom(const char* xdgDataHome, const char* home, std::string& error);

}  // namespace engine
