// The engine: owns the active scene and the process-wide services, and runs the main loop.
//
// One frame:
//  1. input: the backend's events (and scripted ones) into this frame's input; UI presses/clicks,
//     then the focus ring's moves and presses from the keys
//  2. queued advertising callbacks
//  3. Start of components queued for it, in creation order
//  4. fixed steps (0.02 s) due: FixedUpdate, one Box2D step, then its reports; then the drawn
//     pose of interpolated bodies, by the share of a step left over
//  5. Update, in creation order
//  6. timed routines whose wait is over
//  7. tweens, timelines, animators, cameras
//  8. draw (the window every frame; headless only for a screenshot)
//  9. destroy objects whose time came; a requested scene load replaces the scene
// 10. the afterFrame hook (debug displays), which sees the frame's cost
// While a video ad covers the screen, the game's clock stands still and steps 3 to 7 are skipped.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads.h"
#include "engine/audio.h"
#include "engine/calendar.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

class Physics2D;
class RoutineScheduler;
class Tweens;
class CameraBrain;
class UiSystem;

class Engine {
public:
    Engine(Platform& platform, Prefs& prefs, AdService& ads, uint64_t seed);
    ~Engine();
    Engine(const Engine&) = delete;

    // Scenes are built by code, registered by name.
    using SceneBuilder = std::function<void(Scene&)>;
    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(const std::string& name) const { return builders_.count(name) > 0; }
    // Replaces the scene at the end of this frame (at once when no scene is loaded yet).
    // An unknown name is a programmer error.
    void loadScene(const std::string& name);
    const std::string& activeSceneName() const;
    bool hasActiveScene() const { return scene_ != nullptr; }
    Scene& scene() { return *scene_; }
    // Called with each new scene right after it is built and woken.
    std::function<void(Scene&)> onSceneLoaded;

    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // The frame rate chosen outside the game (the command line's --hz), which the game's own
    // choice does not change; 0 leaves it to the game.
    void fixFrameRate(int fps) { fixedFrameRate_ = fps; }
    int targetFrameRate() const { return fixedFrameRate_ > 0 ? fixedFrameRate_ : targetFrameRate_; }

    // One pass of the main loop.
    void frame();

    // Process-wide services.
    Time& time() { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Prefs& prefs() { return prefs_; }
    Calendar& calendar() { return calendar_; }
    AdSdk& ads() { return ads_; }
    TextureStore& textures() { return textures_; }
    Platform& platform() { return platform_; }
    // Every audio call of the process, in order (bounded; the oldest are dropped).
    const std::vector<AudioEvent>& audioLog() const { return audioLog_; }
    void recordAudio(AudioEvent e);
    void clearAudioLog() { audioLog_.clear(); }

    // Services of the active scene.
    Physics2D& physics();
    RoutineScheduler& routines();
    Tweens& tweens();
    CameraBrain& cameras();
    UiSystem& ui();

    // Input from outside the backend (scripts), in canvas units; applied in the next frame.
    void pushPointer(PlatformEvent::Type type, int fingerId, Vec2 canvasPoint);
    void pushKey(Key key, bool down);
    // A window event (focus, hidden, shown) as the backend would report it.
    void pushWindowEvent(PlatformEvent::Type type);
    // Called at the start of every frame before the events are applied (scripts push here).
    std::function<void(Engine&)> beforeInput;
    // Called with every event as it is applied to this frame's input, its position in canvas
    // units, the backend's and pushed ones alike (a replay records these).
    std::function<void(const PlatformEvent&)> onInput;
    // Called after the game's drawing is in the list, before it is painted (debug overlays).
    std::function<void(DrawList&)> onDraw;
    // Called at the very end of every frame (debug overlays, statistics). Not for the game: it
    // may read anything, and must change nothing.
    std::function<void(Engine&)> afterFrame;
    // Game events: the game telling whoever runs it (the program, a tool) that something
    // happened, such as that a run has ended. The engine knows none of them: a name the two sides
    // agree on, passed at once, inside the game's call, to onGameEvent (nothing when it is not
    // set). A listener should only take note and act after the frame, between the game's steps.
    void raiseGameEvent(std::string_view name) {
        if (onGameEvent)
            onGameEvent(name);
    }
    std::function<void(std::string_view name)> onGameEvent;
    // Wall-clock seconds of the last frame's own work: everything after the wait for the frame,
    // except the backend's painting and showing (which may wait for the display).
    double lastFrameCost() const { return frameCost_; }
    // Wall-clock seconds the backend took to paint and show the last frame (with vsync this
    // includes the wait for the display); 0 for a headless frame without a screenshot.
    double lastPaintCost() const { return paintCost_; }

    // Saves the frame drawn this frame (the next draw) as PNG.
    void requestScreenshot(const std::string& path);
    // A screenshot that failed, with why; empty when all went well.
    const std::string& screenshotError() const { return screenshotError_; }
    // Builds what this frame shows.
    void buildDrawList(DrawList& list);
    const DrawList& lastDrawList() const { return drawList_; }

    // True while the window has no focus or is hidden (the game pauses itself on it).
    bool focused() const { return focused_; }
    bool visible() const { return visible_; }
    bool videoShowing() const { return ads_.videoShowing(); }
    // True in the frame a game controller was unplugged (the run pauses as on a focus loss).
    bool controllerLost() const { return controllerLost_; }

private:
    void applyEvent(const PlatformEvent& e, bool fromWindow);
    // Whether this frame's jump keys are the finger: no control is on show for the focus ring.
    // Decided once a frame, at its first jump key.
    bool keysAreFinger();
    void replaceScene();
    // Shows the frames of the clocked animators that may be drawn this frame.
    void showClockedNearView();
    void drawWorld(DrawList& list);

    Platform& platform_;
    Prefs& prefs_;
    AdService& ads_;
    Time time_;
    Input input_;
    Random random_;
    Calendar calendar_;
    TextureStore textures_;
    std::map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Scene> scene_;
    std::string pendingScene_;
    std::vector<AudioEvent> audioLog_;
    std::vector<PlatformEvent> events_;
    std::vector<PlatformEvent> injected_;
    DrawList drawList_;
    std::vector<Animator*> animating_;   // the animators of this frame's step
    std::vector<SpriteRenderer*> near_;  // the renderers near the view this frame
    std::vector<std::string> screenshots_;
    std::string screenshotError_;
    double accumulator_ = 0;
    double frameCost_ = 0;
    double paintCost_ = 0;
    int targetFrameRate_ = 60;
    int fixedFrameRate_ = 0;
    bool quit_ = false;
    bool frozen_ = false;
    bool focused_ = true;
    bool visible_ = true;
    bool controllerLost_ = false;
    std::optional<bool> keysAreFinger_;
};

}  // namespace engine
