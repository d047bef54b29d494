/*
 * Drives the game one frame at a time and owns the scene in play. frame() takes the platform's
 * time and events, turns them into input and clock values, then runs the scene's starts, physics,
 * updates, routines, animation and cameras in a fixed order before it paints. The steps share
 * state through time_, input_ and scene_, so moving one changes what the later ones see. A scene
 * swap requested in mid-frame waits in pendingScene_ until the frame's work is done, and pushed
 * events wait in injected_ for the next input step.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>

#include "engine/animation.h"
#include "engine/cameras.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/routine.h"
#include "engine/timeline.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace engine {

Engine::Engine(Platform& platform, Prefs& prefs, AdService& ads, uint64_t seed)
    : platform_(platform), prefs_(prefs), ads_(ads), random_(seed) {
    textures_.keepPixels(!platform.headless());
}

Engine::~Engine() {
    // Ends the scene while all members are alive. Left to the default order, those declared after
    // scene_, such as audioLog_, would be destroyed before it.
    scene_.reset();
}

void Engine::registerScene(const std::string& name, SceneBuilder builder) {
    builders_[name] = std::move(builder);
}

void Engine::loadScene(const std::string& name) {
    assert(hasScene(name) && "no scene registered under that name");
    pendingScene_ = name;
    if (!scene_)
        replaceScene();
}

const std::string& Engine::activeSceneName() const {
    static const std::string none;
    return scene_ ? scene_->name() : none;
}

// This and the next four accessors dereference scene_ unchecked: a scene must be loaded, and the
// references should not be kept across a scene change.
Physics2D& Engine::physics() {
    return scene_->physics();
}
RoutineScheduler& Engine::routines() {
    return scene_->routines();
}
Tweens& Engine::tweens() {
    return scene_->tweens();
}
CameraBrain& Engine::cameras() {
    return scene_->cameras();
}
UiSystem& Engine::ui() {
    return scene_->ui();
}

void Engine::recordAudio(AudioEvent e) {
    // The recent calls only: a long run must not grow its memory with them.
    if (audioLog_.size() >= 4096)
        audioLog_.erase(audioLog_.begin(), audioLog_.begin() + 2048);
    audioLog_.push_back(std::move(e));
}

void Engine::pushPointer(PlatformEvent::Type type, int fingerId, Vec2 canvasPoint) {
    PlatformEvent e;
    e.type = type;
    e.fingerId = fingerId;
    e.position = canvasPoint;
    injected_.push_back(e);
}

void Engine::pushWindowEvent(PlatformEvent::Type type) {
    PlatformEvent e;
    e.type = type;
    injected_.push_back(e);
}

void Engine::pushKey(Key key, bool down) {
    PlatformEvent e;
    e.type = down ? PlatformEvent::Type::KeyDown : PlatformEvent::Type::KeyUp;
    e.key = key;
    injected_.push_back(e);
}

void Engine::requestScreenshot(const std::string& path) {
    screenshots_.push_back(path);
}

void Engine::applyEvent(const PlatformEvent& e, bool fromWindow) {
    UiSystem& ui = scene_->ui();
    Vec2 p = fromWindow ? ui.toCanvas(e.position) : e.position;
    if (onInput) {
        PlatformEvent applied = e;
        applied.position = p;
        onInput(applied);
    }
    switch (e.type) {
        case PlatformEvent::Type::Quit:
            quit_ = true;
            break;
        case PlatformEvent::Type::PointerDown:
            input_.fingerDown(e.fingerId, p);
            break;
        case PlatformEvent::Type::PointerMove:
            input_.fingerMove(e.fingerId, p);
            break;
        case PlatformEvent::Type::PointerUp:
            input_.fingerUp(e.fingerId, p);
            break;
        case PlatformEvent::Type::KeyDown:
            input_.keyPress(e.key);
            // A jump key is a finger that touches no control, unless controls are on show to
            // take it (the focus ring's). A jump hides the ring: a jump pressed as the runner
            // falls then only shows it on the panel that comes up, pressing nothing there.
            if (isJumpKey(e.key) && keysAreFinger()) {
                input_.keyFingerDown(e.key);
                scene_->ui().showRing(false);
            }
            break;
        case PlatformEvent::Type::KeyUp:
            input_.keyRelease(e.key);
            break;
        case PlatformEvent::Type::ControllerRemoved:
            controllerLost_ = true;
            break;
        case PlatformEvent::Type::FocusLost:
            focused_ = false;
            // A release may never reach a window without focus, so keys and fingers held now are
            // dropped instead of staying down.
            input_.clear();
            break;
        case PlatformEvent::Type::FocusGained:
            focused_ = true;
            break;
        case PlatformEvent::Type::Hidden:
            visible_ = false;
            break;
        case PlatformEvent::Type::Shown:
            visible_ = true;
            break;
        case PlatformEvent::Type::Resized:
            break;
    }
}

void Engine::frame() {
    assert(scene_ && "load a scene before running frames");
    double real = platform_.nextFrame(targetFrameRate());
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    Clock::duration painting{};
    ads_.advance(real);
    platform_.audio().advance(real);

    // An ad on screen holds the game's clock, music and sounds until it goes.
    bool frozen = ads_.videoShowing();
    // `frozen` is read once and holds for the whole frame: an ad that starts in a callback below
    // freezes the game from the next frame. Audio is told only when the state changes.
    if (frozen != frozen_) {
        if (frozen) {
            platform_.audio().pauseAll();
        } else {
            platform_.audio().resumeAll();
        }
        frozen_ = frozen;
    }

    // 1. Input.
    scene_->ui().setWindow(platform_.width(), platform_.height());
    // Must come before the events: it ages last frame's touches and clears the key presses, and
    // would wipe new ones if it ran later.
    input_.beginFrame();
    keysAreFinger_.reset();
    controllerLost_ = false;
    events_.clear();
    platform_.pollEvents(events_);
    if (beforeInput)
        beforeInput(*this);
    for (const auto& e : events_)
        applyEvent(e, true);
    for (const auto& e : injected_)
        applyEvent(e, false);
    injected_.clear();
    // Events were still applied, so quit, focus and visibility are up to date, but presses made
    // under the ad must not reach the game.
    if (frozen)
        input_.clear();

    time_.unscaledDeltaTime = static_cast<float>(real);
    time_.deltaTime = frozen ? 0 : static_cast<float>(real) * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    scene_->clock().time = time_.time;
    scene_->clock().frame = time_.frameCount;

    if (!frozen) {
        scene_->ui().dispatch(input_);
        // dispatch may already have changed which controls are on show, so navigate gets the
        // answer found at the frame's first jump key, or false when there was none.
        scene_->ui().navigate(input_, keysAreFinger_.value_or(false));
    }
    // 2. Advertising callbacks.
    ads_.deliver();

    if (!frozen) {
        // 3. Starts.
        scene_->runStarts();
        // 4. Fixed steps.
        float frameDelta = time_.deltaTime;
        // With a step of 0.02, 0.01 left over plus a frame of 0.035 gives 0.045: two steps run,
        // 0.005 remains, and interpolate gets 0.25.
        accumulator_ += frameDelta;
        const float step = time_.fixedDeltaTime;
        // The tolerance lets a step run when rounding leaves the sum a hair short of it; the
        // remainder can then fall below zero, hence the clamp after the loop.
        while (accumulator_ + 1e-6 >= step) {
            accumulator_ -= step;
            // Code that reads deltaTime in a fixed update sees the step; the frame's own value is
            // put back before Update.
            time_.deltaTime = step;
            scene_->runFixedUpdates();
            scene_->physics().step(step);
        }
        if (accumulator_ < 0)
            accumulator_ = 0;
        scene_->physics().interpolate(static_cast<float>(std::min(1.0, accumulator_ / step)));
        time_.deltaTime = frameDelta;
        // 5. Frame steps.
        scene_->runUpdates();
        // 6. Timed routines.
        scene_->routines().resumeDue();
        // 7. Tweens, timelines, animators, cameras.
        scene_->tweens().advance(frameDelta);
        // An index and a fresh size each pass survive a timeline whose advance changes the list;
        // iterators might not.
        for (size_t i = 0; i < scene_->timelines.size(); ++i) {
            Timeline* t = scene_->timelines[i];
            if (t->gameObject().activeInHierarchy())
                t->advance(frameDelta);
        }
        // The clocks go first: an animator switched on by another's state change below starts
        // next frame, as it does in the list.
        scene_->animatorIndex().tick(frameDelta);
        // An animator's state change may switch objects on or off: walk a copy.
        animating_ = scene_->animators;
        for (Animator* a : animating_)
            if (a->isActiveAndEnabled())
                a->advance(frameDelta);
        // Comes after physics, updates and animation have moved the targets, and before the step
        // below, which needs the new view.
        scene_->cameras().update(time_.time, frameDelta, platform_.width(), platform_.height());
        showClockedNearView();
    }

    // 8. Draw.
    if (!platform_.headless() || !screenshots_.empty()) {
        buildDrawList(drawList_);
        const Clock::time_point paintStart = Clock::now();
        for (const auto& path : screenshots_) {
            std::string error;
            if (!platform_.screenshot(drawList_, textures_, path, error)) {
                screenshotError_ = path + ": " + error;
                log::warn("screenshot failed: " + screenshotError_);
            }
        }
        screenshots_.clear();
        if (!platform_.headless())
            platform_.present(drawList_, textures_);
        painting = Clock::now() - paintStart;
    }

    // 9. End of frame.
    scene_->sweep(time_.time);
    // Replaced only here, when no call into the old scene is under way.
    if (!pendingScene_.empty())
        replaceScene();
    frameCost_ = std::chrono::duration<double>(Clock::now() - begun - painting).count();
    paintCost_ = std::chrono::duration<double>(painting).count();
    if (afterFrame)
        afterFrame(*this);
}

bool Engine::keysAreFinger() {
    // Kept for the frame because a jump can change what is on show: a second jump key and navigate
    // must get the first key's answer.
    if (!keysAreFinger_)
        keysAreFinger_ = scene_->ui().focusTargets().empty();
    return *keysAreFinger_;
}

void Engine::replaceScene() {
    std::string name = std::move(pendingScene_);
    // Cleared before the builder runs, so a loadScene made while building stays pending for the
    // end of the next frame. A moved-from string's content is unspecified, so the move alone is
    // not enough.
    pendingScene_.clear();
    // A player on the keys goes on with the ring in the next scene.
    const bool ring = scene_ && scene_->ui().ringShown();
    // The old scene ends completely (objects, routines, tweens) before the new one is built.
    scene_.reset();
    // Time left over from the old scene must not run fixed steps in the new one.
    accumulator_ = 0;
    // A scene load is a moment where a stall cannot be seen: write the journal back now.
    prefs_.checkpoint();
    scene_ = std::make_unique<Scene>(*this, name);
    scene_->ui().setWindow(platform_.width(), platform_.height());
    scene_->ui().showRing(ring);
    builders_.at(name)(*scene_);
    scene_->finishLoading();
    if (onSceneLoaded)
        onSceneLoaded(*scene_);
}

void Engine::showClockedNearView() {
    // The span of the world that drawWorld looks at.
    CameraBrain& cam = scene_->cameras();
    // Must match the span in drawWorld, or a sprite at the edge could show an old frame. 1600
    // pixels at 100 per metre give 8 m to each side.
    const float halfWidth = platform_.width() / (2 * cam.pixelsPerMetre(platform_.height()));
    const float centre = cam.position().x;
    scene_->animatorIndex().showNear(centre - halfWidth, centre + halfWidth);
}

void Engine::drawWorld(DrawList& list) {
    CameraBrain& cam = scene_->cameras();
    int w = list.width, h = list.height;
    float ppm = cam.pixelsPerMetre(h);
    // Most renderers of a run are off screen (the course behind and ahead): cull them before
    // anything is built or sorted.
    struct Seen {
        SpriteRenderer* renderer;
        Rect dst;
    };
    std::vector<Seen> seen;
    const float halfWidth = w / (2 * ppm);
    const float centre = cam.position().x;
    near_.clear();
    scene_->rendererIndex().near(centre - halfWidth, centre + halfWidth, near_);
    for (SpriteRenderer* r : near_) {
        if (!r->visible || !r->gameObject().activeInHierarchy())
            continue;
        GameObject& o = r->gameObject();
        // The size ignores the sign of the scale; a mirrored object shows through flipX below.
        Vec2 sizeM{std::fabs(o.localScale.x) * r->size.x, std::fabs(o.localScale.y) * r->size.y};
        Vec2 pivot{0.5f, 0.5f};
        if (r->shape == SpriteRenderer::Shape::Sprite) {
            const Bitmap* b = textures_.measure(r->sprite.texture);
            if (!b)
                continue;
            // A source width or height of 0 stands for the whole picture's. 200 pixels at 100 per
            // unit and a scale of 1.5 come to 3 m.
            float sw = r->sprite.source.w > 0 ? r->sprite.source.w : b->width;
            float sh = r->sprite.source.h > 0 ? r->sprite.source.h : b->height;
            sizeM = {sw / r->sprite.pixelsPerUnit * sizeM.x,
                     sh / r->sprite.pixelsPerUnit * sizeM.y};
            pivot = r->sprite.pivot;
        }
        Vec3 p = o.drawnPosition();
        Vec2 at = cam.toScreen({p.x + r->offset.x, p.y + r->offset.y}, w, h);
        // Pivot y counts up from the bottom and screen y counts down, hence 1 - pivot.y: with
        // pivot y 0 the rectangle's bottom edge sits on the point.
        Rect dst{at.x - pivot.x * sizeM.x * ppm, at.y - (1 - pivot.y) * sizeM.y * ppm,
                 sizeM.x * ppm, sizeM.y * ppm};
        if (dst.x > w || dst.y > h || dst.x + dst.w < 0 || dst.y + dst.h < 0)
            continue;
        seen.push_back({r, dst});
    }
    // Lower orders first; equal orders in creation order.
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
        if (a.renderer->sortingOrder != b.renderer->sortingOrder)
            return a.renderer->sortingOrder < b.renderer->sortingOrder;
        // std::sort is not stable, so without this tie-break equal orders could swap from frame to
        // frame.
        return a.renderer->creationIndex() < b.renderer->creationIndex();
    });
    for (const Seen& s : seen) {
        SpriteRenderer* r = s.renderer;
        GameObject& o = r->gameObject();
        DrawCommand cmd;
        cmd.dst = s.dst;
        cmd.color = r->color;
        cmd.rotation = o.drawnRotation();
        // Two mirrorings cancel: a flipped sprite under a negative x scale is drawn unflipped.
        cmd.flipX = r->flipX != (o.localScale.x < 0);
        if (r->shape == SpriteRenderer::Shape::Sprite) {
            cmd.kind = DrawCommand::Kind::Texture;
            cmd.texture = r->sprite.texture;
            cmd.source = r->sprite.source;
            cmd.uvOffset = r->material().mainTextureOffset;
            cmd.uvScale = r->material().mainTextureScale;
        } else {
            cmd.kind = r->shape == SpriteRenderer::Shape::Rect ? DrawCommand::Kind::FillRect
                                                               : DrawCommand::Kind::FillCircle;
        }
        list.commands.push_back(std::move(cmd));
    }
}

void Engine::buildDrawList(DrawList& list) {
    list.width = platform_.width();
    list.height = platform_.height();
    list.commands.clear();
    list.clear = scene_->background;
    // List order is paint order: UI over the world, ads over both, debug drawing on top.
    drawWorld(list);
    scene_->ui().draw(list);
    ads_.draw(list);
    if (onDraw)
        onDraw(list);
}

}  // namespace engine
