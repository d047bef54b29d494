// Animation state machines: bool, float and trigger parameters, states that show sprite frames,
// transitions on conditions. A skin swaps the controller; parameter values carry over by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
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

class Animator : public ComponentOf<Animator> {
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
    float speed = 1;

    // --- Driven by the engine (step 7) ---
    void advance(float dt);
    void Awake() override;
    // Switched on again, an animator starts over from its default state.
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Value {
        std::string name;
        AnimatorController::ParamKind kind;
        float value;
    };
    Value* find(const std::string& name);
    const Value* find(const std::string& name) const;
    void enter(int state);
    void show();
    // Set on first use; a copy starts empty.
    struct RendererRef {
        SpriteRenderer* ptr = nullptr;
        RendererRef() = default;
        RendererRef(const RendererRef&) {}
        RendererRef& operator=(const RendererRef&) { return *this; }
    };
    RendererRef renderer_;
    ControllerPtr controller_;
    std::vector<Value> values_;
    int state_ = -1;
    float stateTime_ = 0;
};

}  // namespace engine
