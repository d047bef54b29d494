#include "engine/animation.h"

#include <cmath>

namespace engine {

int AnimatorController::stateIndex(const std::string& n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::parameterIndex(const std::string& n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n)
            return static_cast<int>(i);
    return -1;
}

Animator::Value* Animator::find(const std::string& n) {
    for (auto& v : values_)
        if (v.name == n)
            return &v;
    return nullptr;
}

const Animator::Value* Animator::find(const std::string& n) const {
    for (auto& v : values_)
        if (v.name == n)
            return &v;
    return nullptr;
}

void Animator::SetBool(const std::string& n, bool value) {
    if (Value* v = find(n); v && v->kind == AnimatorController::ParamKind::Bool)
        v->value = value ? 1 : 0;
}

bool Animator::GetBool(const std::string& n) const {
    const Value* v = find(n);
    return v && v->kind == AnimatorController::ParamKind::Bool && v->value != 0;
}

void Animator::SetFloat(const std::string& n, float value) {
    if (Value* v = find(n); v && v->kind == AnimatorController::ParamKind::Float)
        v->value = value;
}

float Animator::GetFloat(const std::string& n) const {
    const Value* v = find(n);
    return v && v->kind == AnimatorController::ParamKind::Float ? v->value : 0;
}

void Animator::SetTrigger(const std::string& n) {
    if (Value* v = find(n); v && v->kind == AnimatorController::ParamKind::Trigger)
        v->value = 1;
}

void Animator::ResetTrigger(const std::string& n) {
    if (Value* v = find(n); v && v->kind == AnimatorController::ParamKind::Trigger)
        v->value = 0;
}

bool Animator::GetTrigger(const std::string& n) const {
    const Value* v = find(n);
    return v && v->kind == AnimatorController::ParamKind::Trigger && v->value != 0;
}

void Animator::setController(ControllerPtr controller) {
    std::vector<Value> old = std::move(values_);
    controller_ = std::move(controller);
    values_.clear();
    state_ = -1;
    if (!controller_)
        return;
    for (auto& p : controller_->parameters) {
        Value v{p.name, p.kind, p.defaultValue};
        for (auto& o : old)
            if (o.name == p.name && o.kind == p.kind)
                v.value = o.value;
        values_.push_back(v);
    }
    if (!controller_->states.empty())
        enter(controller_->defaultState);
}

const std::string& Animator::currentState() const {
    static const std::string none;
    return controller_ && state_ >= 0 ? controller_->states[state_].name : none;
}

void Animator::Awake() {
    if (controller_ && values_.empty())
        setController(controller_);
}

void Animator::OnEnable() {
    scene().enlist(scene().animators, this);
    if (controller_ && !controller_->states.empty())
        enter(controller_->defaultState);
}

void Animator::OnDisable() {
    if (scene().tearingDown())
        return;  // the list goes with the scene
    scene().delist(scene().animators, this);
}

void Animator::enter(int state) {
    state_ = state;
    stateTime_ = 0;
    show();
    const auto& s = controller_->states[state];
    if (s.onEnter)
        s.onEnter(gameObject());
}

void Animator::show() {
    if (!controller_ || state_ < 0)
        return;
    const AnimationClip& clip = controller_->states[state_].clip;
    if (clip.frames.empty())
        return;
    size_t frame = static_cast<size_t>(std::floor(stateTime_ * clip.fps));
    frame = clip.loop ? frame % clip.frames.size() : std::min(frame, clip.frames.size() - 1);
    // The renderer is looked up once; a copied animator starts without one and finds its own.
    if (!renderer_.ptr)
        renderer_.ptr = gameObject().GetComponent<SpriteRenderer>();
    if (renderer_.ptr)
        renderer_.ptr->sprite = clip.frames[frame];
}

void Animator::advance(float dt) {
    if (!controller_ || state_ < 0)
        return;
    const auto& st = controller_->states[state_];
    float rate = speed * (st.speedParameter.empty() ? 1 : GetFloat(st.speedParameter));
    stateTime_ += dt * rate;
    float length = st.clip.frames.empty() || st.clip.fps <= 0
                       ? 0
                       : static_cast<float>(st.clip.frames.size()) / st.clip.fps;
    float progress = length > 0 ? stateTime_ / length : 1;
    for (const auto& t : controller_->transitions) {
        if (t.from >= 0 && t.from != state_)
            continue;
        if (t.from < 0 && t.to == state_)
            continue;
        if (t.exitTime >= 0 && progress < t.exitTime)
            continue;
        bool ok = true;
        for (const auto& c : t.conditions) {
            const Value* v = find(c.parameter);
            if (!v) {
                ok = false;
                break;
            }
            switch (c.test) {
                case AnimatorController::Test::IfTrue:
                    ok = v->value != 0;
                    break;
                case AnimatorController::Test::IfFalse:
                    ok = v->value == 0;
                    break;
                case AnimatorController::Test::Greater:
                    ok = v->value > c.threshold;
                    break;
                case AnimatorController::Test::Less:
                    ok = v->value < c.threshold;
                    break;
                case AnimatorController::Test::Trigger:
                    ok = v->value != 0;
                    break;
            }
            if (!ok)
                break;
        }
        if (!ok)
            continue;
        // A transition taken uses up the triggers it tested.
        for (const auto& c : t.conditions)
            if (c.test == AnimatorController::Test::Trigger)
                ResetTrigger(c.parameter);
        enter(t.to);
        return;
    }
    show();
}

}  // namespace engine
