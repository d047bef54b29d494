/*
 * Plays sprite clips on scene objects in one of two ways. An animator that is not clocked sits in
 * the scene's list, where advance sums its own time, tests the transitions and shows a frame. A
 * clocked one holds the id of a clock instead: tick moves the clocks on, and showNear copies their
 * time into the animators near the view before they pick a frame. join and leave put an animator
 * into the place that suits its controller and take it out again, and slot_.clock tells which
 * place that is. Both ways end in show, which writes the frame to the renderer.
 */
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Searches in order, so the first of two states with the same name is found. The result is -1 when
// there is none and must be checked before it is used as an index.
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

// The kind must match as well as the name: SetBool on a float parameter changes nothing.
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

// An unknown name or another kind reads as 0. Since advance multiplies by this value, a state
// whose speedParameter names no float parameter stands still.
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
    // The old values are set aside so that a parameter with the same name and kind keeps its
    // value; the others start at the new controller's defaults.
    std::vector<Value> old = std::move(values_);
    // The kind may change with the controller: where the animator is kept changes with it.
    if (slot_.joined)
        leave();
    controller_ = std::move(controller);
    values_.clear();
    state_ = -1;
    if (controller_) {
        for (auto& p : controller_->parameters) {
            Value v{p.name, p.kind, p.defaultValue};
            for (auto& o : old)
                if (o.name == p.name && o.kind == p.kind)
                    v.value = o.value;
            values_.push_back(v);
        }
    }
    if (slot_.joined)
        join();
    // Comes last, when values and place are ready. Setting a controller, even the same one again,
    // therefore restarts at the default state.
    if (controller_ && !controller_->states.empty())
        enter(controller_->defaultState);
}

void Animator::setSpeed(float speed) {
    speed_ = speed;
    // A clock may be shared, so its rate cannot be changed in place. An animator in the list needs
    // nothing here, as advance reads speed_ each time, and one that is switched off hands speed_
    // to its clock on joining.
    if (slot_.clock >= 0) {
        AnimatorIndex& index = scene().animatorIndex();
        slot_.clock = index.fork(slot_.clock, speed);
    }
}

bool Animator::clocked() const {
    // Without transitions the default state is never left through advance, so its speed parameter
    // is the only one that matters.
    return controller_ && !controller_->states.empty() && controller_->transitions.empty() &&
           controller_->states[controller_->defaultState].speedParameter.empty();
}

void Animator::join() {
    if (clocked()) {
        AnimatorIndex& index = scene().animatorIndex();
        slot_.clock = index.join(speed_);
        index.add(this);
    } else {
        scene().enlist(scene().animators, this);
    }
}

void Animator::leave() {
    // Goes by the clock it holds, not by clocked(), so it finds the place that was actually
    // joined.
    if (slot_.clock >= 0) {
        AnimatorIndex& index = scene().animatorIndex();
        index.remove(this);
        index.leave(slot_.clock);
        slot_.clock = -1;
    } else {
        scene().delist(scene().animators, this);
    }
}

const std::string& Animator::currentState() const {
    // Returned by reference, so the empty name has to outlive the call.
    static const std::string none;
    return controller_ && state_ >= 0 ? controller_->states[state_].name : none;
}

void Animator::Awake() {
    // Builds the values for a controller that was assigned without them. Values already there are
    // kept.
    if (controller_ && values_.empty())
        setController(controller_);
}

void Animator::OnEnable() {
    // While this is set, setController also moves the animator between the list and the index;
    // before that it only swaps the controller.
    slot_.joined = true;
    join();
    if (controller_ && !controller_->states.empty())
        enter(controller_->defaultState);
}

void Animator::OnDisable() {
    if (scene().tearingDown())
        return;  // the list and the index go with the scene
    leave();
    slot_.joined = false;
}

void Animator::onTransformChanged() {
    scene().animatorIndex().moved(this);
}

void Animator::enter(int state) {
    state_ = state;
    stateTime_ = 0;
    // The first frame is on the renderer before onEnter runs, so the callback can still change it.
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
    // At 10 fps a time of 0.75 gives frame 7. In a clip of 5 frames that becomes frame 2 when it
    // loops, and the last one, 4, when it does not.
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
    float rate = speed_ * (st.speedParameter.empty() ? 1 : GetFloat(st.speedParameter));
    stateTime_ += dt * rate;
    float length = st.clip.frames.empty() || st.clip.fps <= 0
                       ? 0
                       : static_cast<float>(st.clip.frames.size()) / st.clip.fps;
    // Progress is not wrapped: 5 frames at 10 fps last 0.5 s, so at 1.25 s a looping clip stands
    // at 2.5. A clip with no length counts as played once, which lets an exitTime of up to 1 pass.
    float progress = length > 0 ? stateTime_ / length : 1;
    // The order of the transitions is their priority: the first that passes is taken, and at most
    // one per call.
    for (const auto& t : controller_->transitions) {
        if (t.from >= 0 && t.from != state_)
            continue;
        // A transition from any state does not re-enter its own target; otherwise a bool that
        // stays true would restart the clip on each call.
        if (t.from < 0 && t.to == state_)
            continue;
        if (t.exitTime >= 0 && progress < t.exitTime)
            continue;
        bool ok = true;
        for (const auto& c : t.conditions) {
            const Value* v = find(c.parameter);
            // A condition on a parameter that does not exist blocks its transition.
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
                // Tested like IfTrue; the difference is that the value is cleared below, and only
                // if the whole transition is taken. A trigger that meets another failing condition
                // stays set for a later call.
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

// ---- AnimatorIndex ----

void AnimatorIndex::tick(float dt) {
    for (Clock& c : clocks_)
        if (c.users > 0)
            c.time += dt * c.rate;
    // From here on these clocks are past 0, so an animator switched on later must get a new one.
    fresh_.clear();
}

void AnimatorIndex::showNear(float left, float right) {
    cells_.refile([this](Animator* a) { place(a); });
    // A filed animator's picture reaches less than a cell from its object; one more cell each
    // side covers a drawn pose a step ahead of the stepped one.
    cells_.near(left, right, 2, [this](Animator* a) {
        // Animators out of view keep an old stateTime_. Nothing is lost, because the clock holds
        // the full sum and the right frame appears as soon as they come near.
        a->stateTime_ = clocks_[a->slot_.clock].time;
        a->show();
    });
}

// Reuses a spare id if there is one, so ids stay below the largest number of clocks in use at
// once. The caller counts as the first user.
int AnimatorIndex::make(float time, float rate) {
    int id;
    if (spare_.empty()) {
        id = static_cast<int>(clocks_.size());
        clocks_.push_back({});
    } else {
        id = spare_.back();
        spare_.pop_back();
    }
    clocks_[id] = {time, rate, 1};
    return id;
}

int AnimatorIndex::join(float rate) {
    // Only clocks that have not ticked yet are shared, and only at exactly the same rate.
    for (int id : fresh_) {
        if (clocks_[id].rate == rate) {
            ++clocks_[id].users;
            return id;
        }
    }
    int id = make(0, rate);
    fresh_.push_back(id);
    return id;
}

int AnimatorIndex::fork(int clock, float rate) {
    // Read before leave: if this was the last user, its id goes to spare_ and make hands the same
    // one out again, overwriting the time. With other users left, they keep the old clock and this
    // animator gets another.
    const float time = clocks_[clock].time;
    leave(clock);
    return make(time, rate);
}

void AnimatorIndex::leave(int clock) {
    if (--clocks_[clock].users > 0)
        return;
    // A spare clock left in fresh_ could be joined while make also hands it out, and two unrelated
    // animators would share one time.
    if (auto it = std::find(fresh_.begin(), fresh_.end(), clock); it != fresh_.end())
        fresh_.erase(it);
    spare_.push_back(clock);
}

void AnimatorIndex::add(Animator* a) {
    if (!cells_.placed(a))
        place(a);
}

void AnimatorIndex::place(Animator* a) {
    const GameObject& o = a->gameObject();
    if (!a->renderer_.ptr)
        a->renderer_.ptr = o.GetComponent<SpriteRenderer>();
    const SpriteRenderer* r = a->renderer_.ptr;
    // How far from its object the largest frame of its clip can reach, turned any way; without
    // a renderer, or with a picture not yet made, it is looked at always.
    bool known = r != nullptr;
    float reach = 0;
    if (r) {
        // Absolute values, as a mirrored object has a negative scale but reaches just as far.
        Vec2 scale{std::fabs(o.localScale.x) * r->size.x, std::fabs(o.localScale.y) * r->size.y};
        float picture = std::hypot(scale.x, scale.y);
        if (r->shape == SpriteRenderer::Shape::Sprite) {
            picture = 0;
            const AnimationClip& clip = a->controller_->states[a->controller_->defaultState].clip;
            for (const Sprite& f : clip.frames) {
                const Bitmap* b = textures_.measure(f.texture);
                if (!b) {
                    known = false;
                    break;
                }
                // A source rectangle without a size stands for the whole bitmap.
                float sw = f.source.w > 0 ? f.source.w : b->width;
                float sh = f.source.h > 0 ? f.source.h : b->height;
                // The full diagonal of the frame: 64 by 32 pixels at 32 per unit and scale 1 is 2
                // by 1 units, so about 2.24. The largest frame counts, so the reach holds for the
                // whole clip.
                picture = std::max(picture, std::hypot(sw / f.pixelsPerUnit * scale.x,
                                                       sh / f.pixelsPerUnit * scale.y));
            }
        }
        reach = std::hypot(r->offset.x, r->offset.y) + picture;
    }
    cells_.file(a, o.position().x, reach, known);
}

}  // namespace engine
