// Animation state machines: bool, float and trigger parameters, states that show sprite frames,
// transitions on conditions. A skin swaps the controller; parameter values carry over by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render.h"
#include "engine/scene.h"

namespace engine {

struct AnimationClip {
    std::vector<Sprite> frames;
    float fps = 10;
    bool loop = true;
};

struct AnimatorController {
    enum class ParamKind { Bool, Float, Trigger };
    struct Param {
        std::string name;
        ParamKind kind = ParamKind::Bool;
        float defaultValue = 0;
    };
    struct State {
        std::string name;
        AnimationClip clip;
        std::string speedParameter;  // a float parameter multiplying the clip's speed, or ""
        // Called on the animated object when the state is entered (UI panels slide, fade).
        std::function<void(GameObject&)> onEnter;
    };
    enum class Test { IfTrue, IfFalse, Greater, Less, Trigger };
    struct Condition {
        std::string parameter;
        Test test = Test::IfTrue;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  // -1: from any state
        int to = 0;
        std::vector<Condition> conditions;
        float exitTime = -1;  // >= 0: only once the clip has played this share of its length
    };

    std::string name;
    std::vector<Param> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = 0;

    int stateIndex(const std::string& name) const;
    int parameterIndex(const std::string& name) const;
};
using ControllerPtr = std::shared_ptr<const AnimatorController>;

class Animator : public ComponentOf<Animator>, public TransformListener {
public:
    // Unknown parameter names are ignored, as a typo must not crash a run.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetTrigger(const std::string& name) const;

    const ControllerPtr& controller() const { return controller_; }
    void setController(ControllerPtr controller);
    const std::string& currentState() const;
    float speed() const { return speed_; }
    void setSpeed(float speed);

    // A controller with no transitions and no speed parameter plays one clip whatever is set:
    // where it is comes from time alone, so the engine keeps its time on a clock shared with the
    // others switched on at the same moment and shows its frame only near the view.
    bool clocked() const;

    // --- Driven by the engine (step 7) ---
    // Advances an animator that follows its parameters (the engine's list `Scene::animators`).
    void advance(float dt);
    void Awake() override;
    // Switched on again, an animator starts over from its default state.
    void OnEnable() override;
    void OnDisable() override;
    void onTransformChanged() override;
    TransformListener* transformListener() override { return this; }

private:
    friend class AnimatorIndex;
    struct Value {
        std::string name;
        AnimatorController::ParamKind kind;
        float value;
    };
    Value* find(const std::string& name);
    const Value* find(const std::string& name) const;
    void enter(int state);
    void show();
    // Into the engine's list or onto a clock and into the index, by kind; and out again.
    void join();
    void leave();
    // Set on first use; a copy starts empty.
    struct RendererRef {
        SpriteRenderer* ptr = nullptr;
        RendererRef() = default;
        RendererRef(const RendererRef&) {}
        RendererRef& operator=(const RendererRef&) { return *this; }
    };
    // Where the scene keeps it while it is switched on; a copy starts outside.
    struct Slot {
        bool joined = false;  // between OnEnable and OnDisable
        int clock = -1;       // its clock in the AnimatorIndex, or -1 when it is in the list
        CellSlot cells;       // where the AnimatorIndex files it along x
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    };
    friend CellSlot& cellSlot(Animator* a) { return a->slot_.cells; }
    RendererRef renderer_;
    Slot slot_;
    ControllerPtr controller_;
    std::vector<Value> values_;
    int state_ = -1;
    float stateTime_ = 0;
    float speed_ = 1;
};

// The clocked animators of a scene: their clocks, and where they stand along x (XCells, like the
// renderers) so that only those near the view are shown: a long run's pooled copies hold most of
// them, off screen. A clock counts the time of every animator that joined it before its first
// tick, exactly as each animator's own sum of frame steps would.
class AnimatorIndex {
public:
    explicit AnimatorIndex(const TextureStore& textures) : textures_(textures) {}
    // Every clock on by one frame's time.
    void tick(float dt);
    // Shows the frame of every clocked animator that may show between these world x.
    void showNear(float left, float right);

    // A clock starting at 0 at this rate, shared by every animator joining before the next tick.
    int join(float rate);
    // A clock of its own going on from time at a new rate.
    int fork(int clock, float rate);
    void leave(int clock);

    void add(Animator* a);
    void remove(Animator* a) { cells_.remove(a); }
    void moved(Animator* a) { cells_.moved(a); }

private:
    struct Clock {
        float time = 0;
        float rate = 1;
        int users = 0;
    };
    void place(Animator* a);
    int make(float time, float rate);
    const TextureStore& textures_;
    std::vector<Clock> clocks_;
    std::vector<int> spare_;  // clocks nobody uses
    std::vector<int> fresh_;  // clocks made since the last tick
    XCells<Animator> cells_;
};

}  // namespace engine
