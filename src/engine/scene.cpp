/*
 * Keeps a scene's tree of objects, derives their world positions and rotations, and takes their
 * components from Awake to OnDestroy. Each object owns its components and children, while the
 * scene also keeps plain pointers to them, which forget() must clear before an object is freed. A
 * component is registered, woken and enabled, then queued; runStarts() calls Start and goLive()
 * puts it in the step lists. While a scene loads, only activity flags change, and finishLoading()
 * runs the hooks held back. destroy() just queues an object, and sweep() takes it apart later, so
 * pointers stay valid through the hooks and steps in between.
 */
#include "engine/scene.h"

#include <algorithm>
#include <cmath>

#include "engine/animation.h"
#include "engine/cameras.h"
#include "engine/engine.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "engine/routine.h"
#include "engine/timeline.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace engine {

// ---- Component ----

Component::Component(const Component&) {}

// Needs owner_, which attach() or copyTree() sets, so a component's constructor cannot call this
// or engine().
Scene& Component::scene() const {
    return owner_->scene();
}
Engine& Component::engine() const {
    return owner_->scene().engine();
}

// The routine belongs to the object, not to this component: becameInactive() ends it along with
// the routines of the object's other components.
void Component::StartRoutine(Routine routine) {
    scene().routines().start(owner_, std::move(routine));
}

// Answers from the object alone and does not read enabled_. A component not yet attached to an
// object gives false.
bool Component::isActiveAndEnabled() const {
    return owner_ && owner_->activeInHierarchy();
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene) {}

// Frees components and children without running any hook; sweep() and ~Scene() call OnDisable and
// OnDestroy before they let objects go.
GameObject::~GameObject() = default;

GameObject* GameObject::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// Walks down one name at a time, inactive children included. "a/b" takes the first child named "a"
// and looks for "b" only there, so a second child named "a" is not tried. An empty path gives this
// object.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : at->children_) {
            if (c->name == part) {
                next = c.get();
                break;
            }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

// Compares from the last name upwards, so a path may begin at any ancestor: an object with path
// "a/b/c" matches "c", "b/c" and "a/b/c", but not "a/c". A path with more names than there are
// ancestors runs off the root and fails.
bool GameObject::matches(std::string_view nameOrPath) const {
    // The last name is this object's, the one before it its parent's, and so on.
    for (const GameObject* o = this; o; o = o->parent_) {
        size_t slash = nameOrPath.rfind('/');
        std::string_view last =
            slash == std::string_view::npos ? nameOrPath : nameOrPath.substr(slash + 1);
        if (o->name != last)
            return false;
        if (slash == std::string_view::npos)
            return true;
        nameOrPath = nameOrPath.substr(0, slash);
    }
    return false;
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name : name;
}

// Moves ownership from the old parent's list to the end of the new one. With keepWorldPosition
// only the position is kept: the local rotation stays as it was, so the world rotation follows the
// new parent. newParent must not be this object or one below it, or the tree would own itself in a
// ring.
void GameObject::setParent(GameObject* newParent, bool keepWorldPosition) {
    if (newParent == parent_)
        return;
    // Read before parent_ changes, since afterwards the same local position would mean another
    // place.
    Vec3 world = position();
    std::unique_ptr<GameObject> self;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    }
    // A template's root is held in templates_, in neither of the lists searched here, so it cannot
    // be given a parent this way.
    assert(self && "object not found under its parent");
    parent_ = newParent;
    markWorldDirty();
    (newParent ? newParent->children_ : scene_->roots_).push_back(std::move(self));
    // setPosition() tells the listeners itself; the other branch has to do so because the world
    // position changed while the local one did not.
    if (keepWorldPosition) {
        setPosition(world);
    } else {
        transformChanged();
    }
    if (!template_ && !scene_->loading_)
        refreshHierarchy(!parent_ || parent_->activeInHierarchy_);
}

// The cached world values are marked stale before the listeners hear of the move, so a listener
// that asks for position() gets the new one.
void GameObject::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markWorldDirty();
    transformChanged();
}

// Stops at a child that is already dirty: updateWorld() brings the parent up to date before the
// child, so nothing clean is left below a dirty object.
void GameObject::markWorldDirty() {
    worldDirty_ = true;
    for (auto& ch : children_)
        if (!ch->worldDirty_)
            ch->markWorldDirty();
}

// Turns the local position by the parent's rotation, then adds the parent's position. With the
// parent at (10, 0) turned 90 degrees, a local (2, 0) becomes (10, 2). Scale takes no part, and z
// is only added.
void GameObject::updateWorld() const {
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
    } else {
        Vec3 base = parent_->position();
        float r = parent_->rotation();
        if (r == 0) {
            worldPosition_ = base + localPosition_;
        } else {
            float rad = r * 3.14159265358979f / 180.0f;
            float c = std::cos(rad), s = std::sin(rad);
            worldPosition_ = {base.x + c * localPosition_.x - s * localPosition_.y,
                              base.y + s * localPosition_.x + c * localPosition_.y,
                              base.z + localPosition_.z};
        }
        worldRotation_ = r + localRotation_;
    }
    worldDirty_ = false;
}

Vec3 GameObject::position() const {
    if (worldDirty_)
        updateWorld();
    return worldPosition_;
}

// Undoes updateWorld(): subtracts the parent's position, then turns by the opposite angle. For a
// parent at (10, 0) turned 90 degrees, world (10, 2) gives the difference (0, 2) and so local (2,
// 0).
void GameObject::setPosition(Vec3 p) {
    if (!parent_) {
        setLocalPosition(p);
        return;
    }
    Vec3 base = parent_->position();
    float r = parent_->rotation();
    Vec3 d = p - base;
    if (r != 0) {
        float rad = -r * 3.14159265358979f / 180.0f;
        float c = std::cos(rad), s = std::sin(rad);
        d = {c * d.x - s * d.y, s * d.x + c * d.y, d.z};
    }
    setLocalPosition(d);
}

void GameObject::setLocalRotation(float degrees) {
    localRotation_ = degrees;
    markWorldDirty();
    transformChanged();
}

float GameObject::rotation() const {
    if (worldDirty_)
        updateWorld();
    return worldRotation_;
}

// Affects only the drawn position and rotation; position() and the listeners see no change.
// Passing zeros does not undo it: the object stays an anchor and still hides an anchor higher up
// from everything below it.
void GameObject::setDrawOffset(Vec2 shift, float turn) {
    drawShift_ = shift;
    drawTurn_ = turn;
    hasDrawOffset_ = true;
}

// The nearest anchor wins, this object included, so offsets set at several levels do not add up.
const GameObject* GameObject::drawAnchor() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o->hasDrawOffset_)
            return o;
    return nullptr;
}

// With the anchor at (5, 0), a shift of (0, 1) and a turn of 90 degrees, an object at (7, 0) is
// drawn at (5, 3): its distance (2, 0) turns into (0, 2), then the shift is added.
Vec3 GameObject::drawnPosition() const {
    const GameObject* a = drawAnchor();
    Vec3 p = position();
    if (!a || (a->drawShift_.x == 0 && a->drawShift_.y == 0 && a->drawTurn_ == 0))
        return p;
    // Everything below the anchor turns about it and moves with it.
    Vec3 pivot = a->position();
    Vec2 d = (p - pivot).xy();
    if (a->drawTurn_ != 0) {
        float rad = a->drawTurn_ * 3.14159265358979f / 180.0f;
        float c = std::cos(rad), s = std::sin(rad);
        d = {c * d.x - s * d.y, s * d.x + c * d.y};
    }
    return {pivot.x + a->drawShift_.x + d.x, pivot.y + a->drawShift_.y + d.y, p.z};
}

float GameObject::drawnRotation() const {
    const GameObject* a = drawAnchor();
    return rotation() + (a ? a->drawTurn_ : 0);
}

// The whole subtree is told, as each world position below depends on this one. The loops hold
// iterators, so a listener must not add or remove components or children.
void GameObject::transformChanged() {
    if (template_)
        return;
    for (auto& c : components_)
        if (auto* l = c->transformListener())
            l->onTransformChanged();
    for (auto& ch : children_)
        ch->transformChanged();
}

// Meant for roots, whose local position is their world position; children keep their local values
// and move along. Listeners get onOriginShifted instead of onTransformChanged, so they can tell a
// moved origin from a moved object.
void GameObject::shiftBy(Vec2 by) {
    localPosition_ = {localPosition_.x + by.x, localPosition_.y + by.y, localPosition_.z};
    markWorldDirty();
    originShifted(by);
}

void GameObject::originShifted(Vec2 by) {
    for (auto& c : components_)
        if (auto* l = c->transformListener())
            l->onOriginShifted(by);
    for (auto& ch : children_)
        ch->originShifted(by);
}

// Takes ownership. On a template that is all; on an inactive object or during loading the
// component is only registered, and becameActive() or finishLoading() wakes it later.
void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    if (template_)
        return;
    scene_->registerComponent(raw);
    if (activeInHierarchy_ && !scene_->loading_) {
        raw->awake_ = true;
        raw->Awake();
        // Awake may have switched the object off, or off and on again, in which case
        // becameActive() has already enabled this component.
        if (activeInHierarchy_ && !raw->enabled_) {
            raw->enabled_ = true;
            raw->OnEnable();
        }
        scene_->queueStart(raw);
    }
}

// active_ is the object's own switch, activeInHierarchy_ the result with its ancestors. Under an
// inactive parent only the switch changes, and no hook runs until the parent comes on.
void GameObject::SetActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    if (template_)
        return;
    refreshHierarchy(!parent_ || parent_->activeInHierarchy_);
}

// Returns as soon as the result is unchanged, which leaves the subtree alone, since children
// depend only on this result and their own switch. The object's own hooks run before its
// children's, both on the way in and on the way out.
void GameObject::refreshHierarchy(bool parentActive) {
    bool now = parentActive && active_;
    if (now == activeInHierarchy_)
        return;
    activeInHierarchy_ = now;
    if (now) {
        if (!scene_->loading_)
            becameActive();
        // Walked by index because a hook may add children, which would invalidate iterators.
        for (size_t i = 0; i < children_.size(); ++i) {
            // A hook above may have switched this object off again; children follow what is true
            // now.
            children_[i]->refreshHierarchy(activeInHierarchy_);
        }
    } else {
        if (!scene_->loading_)
            becameInactive();
        for (size_t i = 0; i < children_.size(); ++i)
            children_[i]->refreshHierarchy(false);
    }
}

// Awake runs once in a component's life, OnEnable at each activation. activeInHierarchy_ is read
// again after each hook, because a hook that switches the object off has already run
// becameInactive() inside this loop.
void GameObject::becameActive() {
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
        Component* c = components_[i].get();
        if (!c->awake_) {
            c->awake_ = true;
            c->Awake();
        }
        if (activeInHierarchy_ && !c->enabled_) {
            c->enabled_ = true;
            c->OnEnable();
        }
        scene_->queueStart(c);
        // Takes effect only on a later activation: goLive() ignores a component that has not
        // started, and runStarts() makes that one live.
        if (activeInHierarchy_)
            scene_->goLive(c);
    }
}

void GameObject::becameInactive() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        scene_->leaveLive(c);
        if (c->enabled_) {
            c->enabled_ = false;
            c->OnDisable();
        }
    }
    // Comes after the OnDisable hooks so that a routine started by one of them ends too.
    scene_->routines().killOwnedBy(this);
}

void GameObject::SendMessage(std::string_view message) {
    if (!activeInHierarchy_)
        return;
    for (size_t i = 0; i < components_.size(); ++i)
        components_[i]->OnMessage(message);
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->SendMessage(message);
}

// ---- Scene ----

Scene::Scene(Engine& engine, std::string name)
    : engine_(engine),
      name_(std::move(name)),
      clock_(std::make_unique<RoutineClock>()),
      physics_(std::make_unique<Physics2D>()),
      routines_(std::make_unique<RoutineScheduler>(*clock_)),
      tweens_(std::make_unique<Tweens>()),
      cameras_(std::make_unique<CameraBrain>(*this)),
      ui_(std::make_unique<UiSystem>(*this)),
      rendererIndex_(std::make_unique<RendererIndex>(engine.textures())),
      animatorIndex_(std::make_unique<AnimatorIndex>(engine.textures())) {}

// Every component is disabled before any gets OnDestroy, and objects are freed only after both, so
// hooks can still reach other objects. The loops hold iterators into components_, so these hooks
// must not add components.
Scene::~Scene() {
    // Set first because OnDisable reads it: SpriteRenderer then skips taking itself off the
    // scene's lists.
    tearingDown_ = true;
    routines_->killAll();
    tweens_->clear();
    for (Component* c : components_) {
        if (c && c->enabled_) {
            c->enabled_ = false;
            c->OnDisable();
        }
    }
    for (Component* c : components_)
        if (c)
            c->OnDestroy();
    // Ends the routines that the hooks above may have started.
    routines_->killAll();
    // Freed here, not with the members, so that the scene's physics, tweens and other systems
    // still exist while components are destroyed.
    roots_.clear();
    templates_.clear();
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *o;
    ++objectCount_;
    if (parent) {
        // A child of a template is a template too, so it is never activated and its components are
        // not registered.
        ref.parent_ = parent;
        ref.template_ = parent->template_;
        parent->children_.push_back(std::move(o));
    } else {
        roots_.push_back(std::move(o));
    }
    if (!ref.template_) {
        bool parentActive = !parent || parent->activeInHierarchy_;
        ref.activeInHierarchy_ = false;
        ref.refreshHierarchy(parentActive);
    }
    return ref;
}

// Kept outside roots_, so findObject() and shiftOrigin() do not reach it. It serves as an original
// for instantiate().
GameObject& Scene::createTemplate(std::string name) {
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    o->template_ = true;
    GameObject& ref = *o;
    templates_.push_back(std::move(o));
    return ref;
}

// Copies the tree without registering or waking anything, and notes in map which copy stands for
// which original, for remap() to use once the whole tree exists.
void Scene::copyTree(const GameObject& from, GameObject& to, CloneMap& map) {
    map.objects[&from] = &to;
    to.tag = from.tag;
    to.active_ = from.active_;
    to.localPosition_ = from.localPosition_;
    to.localRotation_ = from.localRotation_;
    to.localScale = from.localScale;
    for (auto& c : from.components_) {
        auto copy = c->clone();
        // Set by hand because Component's copy constructor carries over none of the base's fields.
        copy->owner_ = &to;
        map.components[c.get()] = copy.get();
        to.components_.push_back(std::move(copy));
    }
    for (auto& ch : from.children_) {
        auto o = std::make_unique<GameObject>(*this, ch->name);
        o->parent_ = &to;
        GameObject& ref = *o;
        ++objectCount_;
        to.children_.push_back(std::move(o));
        copyTree(*ch, ref, map);
    }
}

GameObject& Scene::instantiate(const GameObject& original, GameObject* parent) {
    return instantiate(original, original.localPosition_, original.localRotation_, parent);
}

// position is in the world, while rotation is relative to the parent. The copy is linked, turned
// and placed before it is activated, so Awake and OnEnable already see it where it belongs.
GameObject& Scene::instantiate(const GameObject& original, Vec3 position, float rotation,
                               GameObject* parent) {
    auto root = std::make_unique<GameObject>(*this, original.name);
    GameObject& ref = *root;
    ++objectCount_;
    CloneMap map;
    copyTree(original, ref, map);
    // Register in depth-first order so the copy's creation order follows its tree.
    std::vector<GameObject*> stack{&ref};
    std::vector<GameObject*> order;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        // Pushed in reverse so that the first child is popped first: for A with children B and C,
        // and D under B, the order is A, B, D, C.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    for (GameObject* o : order) {
        o->template_ = false;
        o->activeInHierarchy_ = false;
        for (auto& c : o->components_) {
            // Must wait until the whole tree is copied, as a component may refer to an object that
            // comes later in it.
            c->remap(map);
            registerComponent(c.get());
        }
    }
    ref.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(std::move(root));
    ref.localRotation_ = rotation;
    ref.markWorldDirty();
    // Tells transform listeners before activation, so they must cope with onTransformChanged ahead
    // of their first Awake.
    ref.setPosition(position);
    ref.refreshHierarchy(!parent || parent->activeInHierarchy_);
    return ref;
}

// Only queues: the object stays active until sweep() finds it due. A negative delay counts as
// zero. Repeated calls add further entries; the earliest takes effect and sweep() drops the rest.
void Scene::destroy(GameObject& object, float delaySeconds) {
    if (object.template_ || object.destroyed_)
        return;
    pendingDestroy_.push_back({&object, engine_.time().time + std::max(0.0f, delaySeconds)});
}

// Components get OnOriginShift last, when physics, objects and cameras have all moved. components_
// is walked by index and may hold nulls left by forget().
void Scene::shiftOrigin(Vec2 by) {
    physics_->shiftOrigin(by);
    for (auto& root : roots_)
        root->shiftBy(by);
    cameras_->shiftOrigin(by);
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i])
            components_[i]->OnOriginShift(by);
}

GameObject* Scene::findObject(std::string_view nameOrPath) const {
    // Depth-first over active objects.
    std::vector<const GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        // Skips the subtree too, since nothing below an inactive object is active.
        if (!o->activeInHierarchy_)
            continue;
        if (o->matches(nameOrPath))
            return const_cast<GameObject*>(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

// seq_ records creation order, which runStarts() sorts by. Timelines, cameras and canvases are
// listed here whether active or not, whereas renderers enlist themselves in OnEnable.
void Scene::registerComponent(Component* c) {
    c->seq_ = nextSeq_++;
    components_.push_back(c);
    if (auto* t = dynamic_cast<Timeline*>(c))
        timelines.push_back(t);
    if (auto* v = dynamic_cast<VirtualCamera*>(c))
        virtualCameras.push_back(v);
    if (auto* k = dynamic_cast<Canvas*>(c))
        canvases.push_back(k);
}

// A component starts once in its life; the queued flag keeps it from entering the queue twice when
// its object goes off and on before runStarts().
void Scene::queueStart(Component* c) {
    if (c->started_ || c->queuedForStart_)
        return;
    c->queuedForStart_ = true;
    startQueue_.push_back(c);
}

void Scene::finishLoading() {
    // Cleared before any hook runs, so that objects created or switched on by an Awake get their
    // own hooks at once.
    loading_ = false;
    // Every component active at load wakes, in creation order, before any of them starts.
    std::vector<Component*> order;
    for (Component* c : components_)
        if (c && c->owner_->activeInHierarchy_)
            order.push_back(c);
    for (Component* c : order) {
        // An earlier hook may have switched this object off; a later activation will then wake the
        // component.
        if (!c->owner_->activeInHierarchy_)
            continue;
        if (!c->awake_) {
            c->awake_ = true;
            c->Awake();
        }
        if (c->owner_->activeInHierarchy_ && !c->enabled_) {
            c->enabled_ = true;
            c->OnEnable();
        }
        queueStart(c);
    }
}

void Scene::runStarts() {
    std::stable_sort(startQueue_.begin(), startQueue_.end(),
                     [](Component* a, Component* b) { return a->seq_ < b->seq_; });
    // Components activated by a Start join the end of the queue and start in this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // forget() leaves null for a component destroyed while it was queued.
        if (!c)
            continue;
        // Cleared even when the object is inactive, or the component could not be queued again at
        // the next activation and would never start.
        c->queuedForStart_ = false;
        if (c->started_ || !c->owner_->activeInHierarchy_)
            continue;
        // Set before Start so that if Start switches the object off and on, becameActive() does
        // not queue the component again.
        c->started_ = true;
        c->Start();
        if (c->owner_->activeInHierarchy())
            goLive(c);
    }
    startQueue_.clear();
}

// Puts the component in the lists its steps_ flags ask for. leaveLive() reads the same flags to
// take it out, so they must not change while it is live.
void Scene::goLive(Component* c) {
    if (c->live_ || !c->started_)
        return;
    c->live_ = true;
    if (c->steps_ & Component::kFixedStep)
        enlist(fixedLive_, c);
    if (c->steps_ & Component::kFrameStep)
        enlist(frameLive_, c);
}

void Scene::leaveLive(Component* c) {
    if (!c->live_)
        return;
    c->live_ = false;
    if (c->steps_ & Component::kFixedStep)
        delist(fixedLive_, c);
    if (c->steps_ & Component::kFrameStep)
        delist(frameLive_, c);
}

// stepping_ is shared with runUpdates(), so a step must not call either function. sweep() must not
// run during the walk either, as the copy would keep pointers to freed components. What goes live
// meanwhile waits for the next step.
void Scene::runFixedUpdates() {
    // A step may switch objects on or off: walk a copy, and skip what left meanwhile.
    stepping_ = fixedLive_;
    for (Component* c : stepping_)
        if (c->live_ && c->owner_->activeInHierarchy_)
            c->FixedUpdate();
}

void Scene::runUpdates() {
    stepping_ = frameLive_;
    for (Component* c : stepping_)
        if (c->live_ && c->owner_->activeInHierarchy_)
            c->Update();
}

// Clears the scene's pointers to a subtree, children first. It does not touch the renderer index,
// which SpriteRenderer leaves in OnDisable, so the object must be switched off beforehand.
void Scene::forget(GameObject& o) {
    for (auto& ch : o.children_)
        forget(*ch);
    for (auto& c : o.components_) {
        Component* raw = c.get();
        auto drop = [raw](auto& list) {
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [raw](auto* p) { return static_cast<Component*>(p) == raw; }),
                       list.end());
        };
        drop(animators);
        drop(timelines);
        drop(virtualCameras);
        drop(renderers);
        drop(canvases);
        leaveLive(raw);
        // Replaced by null, not erased, so that walks by index keep their place; sweep() closes
        // the gaps in components_ and runStarts() empties the queue.
        std::replace(components_.begin(), components_.end(), raw, static_cast<Component*>(nullptr));
        std::replace(startQueue_.begin(), startQueue_.end(), raw, static_cast<Component*>(nullptr));
        tweens_->forget(raw);
    }
    o.destroyed_ = true;
    --objectCount_;
}

// The small tolerance absorbs rounding in summed time: ten steps of 0.1 add up to
// 0.9999999999999999, which still counts as reaching 1.
void Scene::sweep(double now) {
    // Most frames have destroys pending (landing dust) but none due yet.
    if (std::none_of(pendingDestroy_.begin(), pendingDestroy_.end(),
                     [now](const PendingDestroy& p) { return p.at <= now + 1e-9; }))
        return;
    std::vector<GameObject*> due;
    std::vector<PendingDestroy> keep;
    for (auto& p : pendingDestroy_) {
        if (p.at <= now + 1e-9) {
            due.push_back(p.object);
        } else {
            keep.push_back(p);
        }
    }
    // Split off before any hook runs, so a destroy() called from OnDestroy is queued for a later
    // sweep and does not disturb this one.
    pendingDestroy_ = std::move(keep);
    auto within = [](const GameObject* o, const GameObject* root) {
        for (; o; o = o->parent_)
            if (o == root)
                return true;
        return false;
    };
    for (size_t i = 0; i < due.size(); ++i) {
        GameObject* o = due[i];
        if (!o)
            continue;
        // Runs OnDisable throughout the subtree and ends its routines while every object in it
        // still exists.
        o->SetActive(false);
        std::vector<Component*> all;
        o->collect<Component>(all, true);
        for (Component* c : all)
            c->OnDestroy();
        routines_->killOwnedBy(o);
        forget(*o);
        // Other destroys of this object or of objects below it must not touch it again.
        for (size_t j = i + 1; j < due.size(); ++j)
            if (due[j] && within(due[j], o))
                due[j] = nullptr;
        // When a parent is due now and its child in two seconds, the child's entry goes here, or a
        // later sweep would follow a pointer to a freed object.
        for (auto& p : pendingDestroy_)
            if (p.object && within(p.object, o))
                p.object = nullptr;
        pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                             [](const PendingDestroy& p) { return !p.object; }),
                              pendingDestroy_.end());
        // Looked up after the hooks, which may have given the object another parent. The erase
        // frees the object and everything below it.
        auto& list = o->parent_ ? o->parent_->children_ : roots_;
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [o](const std::unique_ptr<GameObject>& p) { return p.get() == o; }),
            list.end());
    }
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                      components_.end());
}

}  // namespace engine
