// Scene graph: objects with an active flag, a tag, a transform and children, the components they
// own, and the rules by which the engine calls those components.
//
// Lifecycle contract (the game depends on every line of it):
// - Becoming active in the hierarchy: each component that was never awake gets Awake, then
//   OnEnable; one that never started is queued to Start before its first frame step.
// - Becoming inactive: OnDisable, the object's timed routines end, its bodies leave the world.
// - A scene load builds every object first, then wakes every component active at load in
//   creation order, then starts them all before the first frame step.
// - instantiate() deep-copies a template; references inside the tree point into the copy; an
//   active copy is woken inside the call.
// - destroy() takes effect at the end of the frame (or after the delay).
#pragma once

#include <algorithm>
#include <cassert>
#include <coroutine>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/types.h"

namespace engine {

class Engine;
class GameObject;
class Physics2D;
class RoutineScheduler;
struct RoutineClock;
class Tweens;
class CameraBrain;
class UiSystem;
class Animator;
class Timeline;
class VirtualCamera;
class SpriteRenderer;
class Canvas;
class RendererIndex;
class AnimatorIndex;
class TransformListener;
class Scene;
class Routine;
struct CloneMap;

class Component {
public:
    Component() = default;
    Component(const Component&);  // copies settings only; the copy starts its own life
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Scene& scene() const;
    Engine& engine() const;

    // Engine hooks, in the order the engine calls them over a component's life.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void OnTriggerEnter2D(GameObject& /*other*/) {}
    virtual void OnCollisionEnter2D(GameObject& /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A named message sent to an object and everything below it; components answer the ones
    // they know and ignore the rest.
    virtual void OnMessage(std::string_view /*name*/) {}
    // The world's origin moved (Scene::shiftOrigin): every object in the world has moved by `by`.
    // A component that keeps world positions of its own moves them by as much.
    virtual void OnOriginShift(Vec2 /*by*/) {}

    // Copying for instantiate(): ComponentOf<T> gives clone(); a component holding pointers to
    // objects or components of its own tree overrides remap() to point them into the copy.
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual void remap(const CloneMap& /*map*/) {}
    // Components that follow their object's moves (bodies, colliders) return themselves; asked on
    // every move, so it is a virtual call rather than a cast.
    virtual TransformListener* transformListener() { return nullptr; }

    // Starts a timed routine owned by this component's object. It has already run up to its
    // first wait when this returns. It dies when the object is deactivated or destroyed.
    void StartRoutine(Routine routine);

    bool isAwake() const { return awake_; }
    bool isStarted() const { return started_; }
    uint64_t creationIndex() const { return seq_; }
    bool isActiveAndEnabled() const;

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    uint64_t seq_ = 0;
    bool awake_ = false;
    bool started_ = false;
    bool queuedForStart_ = false;
    bool enabled_ = false;  // OnEnable called and OnDisable not yet
    bool live_ = false;     // started and active: in the scene's lists of what gets frame steps

protected:
    // Which frame steps the component's type has its own code for; the scene only visits a
    // component in the steps it answers. Types that do not say answer both.
    enum Steps : uint8_t { kFixedStep = 1, kFrameStep = 2 };
    uint8_t steps_ = kFixedStep | kFrameStep;
};

// Gives a component type its copy operation, and tells the scene which frame steps the type
// overrides (a type derived from T that adds a step of its own must derive from ComponentOf
// itself, or override both).
template <class T>
class ComponentOf : public Component {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }

protected:
    ComponentOf() { steps_ = ownSteps(); }
    ComponentOf(const ComponentOf& o) : Component(o) { steps_ = ownSteps(); }

private:
    static uint8_t ownSteps() {
        using Hook = void (Component::*)();
        uint8_t steps = 0;
        if (!std::is_same_v<decltype(&T::FixedUpdate), Hook>)
            steps |= kFixedStep;
        if (!std::is_same_v<decltype(&T::Update), Hook>)
            steps |= kFrameStep;
        return steps;
    }
};

// Maps objects and components of a template to their copies during instantiate().
struct CloneMap {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;

    // Points p into the copy when it pointed into the template tree; leaves it otherwise.
    void fix(GameObject*& p) const {
        if (auto it = objects.find(p); it != objects.end())
            p = it->second;
    }
    template <class T>
    void fix(T*& p) const {
        if (auto it = components.find(p); it != components.end())
            p = static_cast<T*>(it->second);
    }
};

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag;

    // Active flags.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* child(size_t index) const;
    // Direct child by name, or a path of names separated by '/'.
    GameObject* find(std::string_view path) const;
    // Full path from the root, names joined with '/'.
    std::string path() const;
    // Whether this object has that name, or that path ends at it ("endPanel/BackToMenu").
    bool matches(std::string_view nameOrPath) const;
    void setParent(GameObject* parent, bool keepWorldPosition = true);

    // Transform: position (z only orders drawing), rotation about z in degrees.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Vec3 position() const;
    void setPosition(Vec3 p);
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees);
    float rotation() const;
    Vec2 localScale{1, 1};

    // Where the object is drawn: its pose carried along by the drawn pose of the nearest object
    // at or above it that has a draw offset (an interpolated body's object). Rules of play read
    // position() and rotation(), the stepped pose.
    Vec3 drawnPosition() const;
    float drawnRotation() const;
    // How far this object is drawn from its stepped pose; set by its interpolated body.
    void setDrawOffset(Vec2 shift, float turn);

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    // On this object or its nearest parent that has one.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    // On this object and every object below it, depth first; inactive ones only if asked.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls OnMessage(name) on every component of this object and of the active objects below.
    void SendMessage(std::string_view name);

    Scene& scene() const { return *scene_; }
    bool isTemplate() const { return template_; }
    bool isDestroyed() const { return destroyed_; }

private:
    friend class Scene;
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_)
            return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        for (auto& ch : children_)
            ch->collect<T>(out, includeInactive);
    }
    void attach(std::unique_ptr<Component> c);
    void refreshHierarchy(bool parentActive);
    void becameActive();
    void becameInactive();
    void transformChanged();
    // Moves this root and everything below it by `by` as part of an origin shift.
    void shiftBy(Vec2 by);
    void originShifted(Vec2 by);
    const GameObject* drawAnchor() const;

    Scene* scene_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_;
    float localRotation_ = 0;
    // The world pose, worked out when asked after a change here or above: drawing and physics
    // ask for thousands of positions a frame, most of which have not moved.
    void markWorldDirty();
    void updateWorld() const;
    mutable Vec3 worldPosition_;
    mutable float worldRotation_ = 0;
    mutable bool worldDirty_ = true;  // when set, it is set on everything below too
    Vec2 drawShift_;
    float drawTurn_ = 0;
    bool hasDrawOffset_ = false;
    bool active_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool destroyed_ = false;
};

// Receives word that an object's transform changed (physics bodies follow their objects). A
// component that is one also returns itself from Component::transformListener().
class TransformListener {
public:
    virtual ~TransformListener() = default;
    virtual void onTransformChanged() = 0;
    // The object moved with the whole world; by default the same as any move.
    virtual void onOriginShifted(Vec2 /*by*/) { onTransformChanged(); }
};

class Scene {
public:
    Scene(Engine& engine, std::string name);
    Scene(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    Engine& engine() const { return engine_; }

    // A new object at the root or under parent, active.
    GameObject& create(std::string name, GameObject* parent = nullptr);
    // A template: an object tree kept outside the scene's life, only ever copied.
    GameObject& createTemplate(std::string name);
    // Deep copy of a template (or of any object) at a world position and rotation.
    GameObject& instantiate(const GameObject& original, Vec3 position, float rotation,
                            GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Destroyed at the end of the frame in which `delaySeconds` of game time have passed.
    void destroy(GameObject& object, float delaySeconds = 0);

    // First component of the type on an active object, in creation order.
    template <class T>
    T* findFirst() const {
        for (Component* c : components_)
            if (c && c->owner_->activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c))
                    return t;
        return nullptr;
    }
    // First active object with this name, or this path ("endPanel/BackToMenu").
    GameObject* findObject(std::string_view nameOrPath) const;
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // --- Driven by the engine's main loop ---
    // Wakes every component active at load, in creation order; ends the load.
    void finishLoading();
    bool loading() const { return loading_; }
    // Runs Start of queued components in creation order; ones activated meanwhile follow.
    void runStarts();
    void runFixedUpdates();
    void runUpdates();
    // Destroys objects whose time came.
    void sweep(double now);
    // Moves the whole world by `by` in one go: every object, the physics world (contacts, sleep
    // and velocities untouched), the interpolation's poses, the cameras, and whatever components
    // hold of their own (Component::OnOriginShift). Nothing in the world moves against anything
    // else, so what is drawn does not change. Not from inside a physics step.
    void shiftOrigin(Vec2 by);
    // Components in creation order (entries of destroyed components are null until swept).
    const std::vector<Component*>& components() const { return components_; }
    size_t objectCount() const { return objectCount_; }

    // Services that live and die with the scene.
    Physics2D& physics() { return *physics_; }
    RoutineScheduler& routines() { return *routines_; }
    RoutineClock& clock() { return *clock_; }
    Tweens& tweens() { return *tweens_; }
    CameraBrain& cameras() { return *cameras_; }
    UiSystem& ui() { return *ui_; }
    bool tearingDown() const { return tearingDown_; }
    uint64_t nextActivationStamp() { return ++activationStamp_; }

    // What the world is drawn over.
    Color background{24, 26, 36, 255};

    // Components of the kinds the engine steps or draws, in creation order.
    std::vector<Timeline*> timelines;
    std::vector<VirtualCamera*> virtualCameras;
    std::vector<Canvas*> canvases;
    // Only the enabled ones (between OnEnable and OnDisable), in creation order: a long run's
    // pooled copies, switched off, cost the drawing and the animation steps nothing. The
    // animators that only play a clip on their own clock are not here but in animatorIndex().
    std::vector<Animator*> animators;
    std::vector<SpriteRenderer*> renderers;
    RendererIndex& rendererIndex() { return *rendererIndex_; }
    AnimatorIndex& animatorIndex() { return *animatorIndex_; }
    // Adds to / takes from a list kept in creation order (these two, and the frame-step lists).
    template <class T>
    void enlist(std::vector<T*>& list, T* c) {
        auto at = std::lower_bound(list.begin(), list.end(), c, [](const T* a, const T* b) {
            return a->creationIndex() < b->creationIndex();
        });
        if (at == list.end() || *at != c)
            list.insert(at, c);
    }
    template <class T>
    void delist(std::vector<T*>& list, T* c) {
        auto at = std::lower_bound(list.begin(), list.end(), c, [](const T* a, const T* b) {
            return a->creationIndex() < b->creationIndex();
        });
        if (at != list.end() && *at == c)
            list.erase(at);
    }

private:
    friend class GameObject;
    friend class Component;
    void registerComponent(Component* c);
    void queueStart(Component* c);
    // The frame steps visit only started, active components, in creation order, so the many
    // pooled copies waiting switched off cost nothing per frame.
    void goLive(Component* c);
    void leaveLive(Component* c);
    void copyTree(const GameObject& from, GameObject& to, CloneMap& map);
    void forget(GameObject& o);

    Engine& engine_;
    std::string name_;
    std::unique_ptr<RoutineClock> clock_;
    std::unique_ptr<Physics2D> physics_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<CameraBrain> cameras_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<RendererIndex> rendererIndex_;
    std::unique_ptr<AnimatorIndex> animatorIndex_;
    uint64_t activationStamp_ = 0;
    bool tearingDown_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::vector<Component*> components_;
    std::vector<Component*> startQueue_;
    std::vector<Component*> fixedLive_;  // started, active, with a FixedUpdate; creation order
    std::vector<Component*> frameLive_;  // the same for Update
    std::vector<Component*> stepping_;
    struct PendingDestroy {
        GameObject* object;
        double at;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    uint64_t nextSeq_ = 1;
    size_t objectCount_ = 0;
    bool loading_ = true;
    bool sweepNeeded_ = false;
};

}  // namespace engine
