// 2D physics over Box2D: bodies and colliders as components of objects.
//
// - A collider attaches to the nearest Body2D on its object or a parent; without one it gets a
//   static body of its own. A static Body2D on a parent gathers many fixed colliders into one
//   body (far fewer bodies for the world to visit each step); it only groups them, so its object
//   does not hear its children's reports the way a moving body's object does.
// - Moving an object's transform moves its bodies (and those of everything below it).
// - Reports (trigger entries, contact begins) are queued during a step and delivered after it,
//   each only if its receiver is still active; the world is locked inside Box2D's callbacks.
// - Deactivating an object takes its bodies and colliders out of the world.
// - An interpolated body's object is drawn between its last two stepped poses (the engine asks
//   after the frame's steps); everything else, contacts and game code, sees the stepped pose.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene.h"
#include "engine/types.h"

class b2Body;
class b2Fixture;
class b2World;

namespace engine {

class Collider2D;

// Holds a Box2D handle; a copied component starts without one.
template <class T>
struct Handle {
    T* ptr = nullptr;
    Handle() = default;
    Handle(const Handle&) {}
    Handle& operator=(const Handle&) { return *this; }
};

class Body2D : public ComponentOf<Body2D>, public TransformListener {
public:
    enum class Type { Dynamic, Kinematic, Static };
    Type type = Type::Dynamic;
    float gravityScale = 1;
    bool fixedRotation = false;
    // Drawn between its last two stepped poses, by the share of a step the frame has gone past
    // the last one, so that it moves smoothly at any frame rate. A move from outside the step
    // (a teleport, switching the object on) starts the history again: nothing is drawn across it.
    bool interpolate = false;

    ~Body2D() override;
    Vec2 velocity() const;
    void setVelocity(Vec2 v);  // a non-zero velocity wakes the body
    float angularVelocity() const;
    void setAngularVelocity(float radiansPerSecond);
    void Sleep();
    void WakeUp();
    bool isAwake() const;
    // Takes the body out of the simulation until its object is switched off and on again: for
    // what can never be seen or touched again (fallen off the world, left far behind).
    void leaveSimulation();
    bool simulated() const;

    void OnEnable() override;
    void OnDisable() override;
    void onTransformChanged() override;
    void onOriginShifted(Vec2 by) override;
    TransformListener* transformListener() override { return this; }

private:
    // The Box2D body stays inside the engine's physics code.
    friend class Collider2D;
    friend class Physics2D;
    b2Body* ensureBody();
    void writeBack();  // copies the simulated pose onto the object
    // The interpolation history: the world pose after each of the last two steps.
    struct Pose {
        Vec2 at;
        float angle = 0;
    };
    Pose pose() const;
    void restartHistory();
    void recordStep();
    void applyInterpolation(float alpha);

    Handle<b2Body> body_;
    bool writingBack_ = false;
    Pose previous_;
    Pose current_;
};

class Collider2D : public ComponentOf<Collider2D>, public TransformListener {
public:
    enum class Shape { Box, Circle, Capsule };
    Shape shape = Shape::Box;
    Vec2 size{1, 1};      // box and capsule (a capsule is rounded at the ends of its longer side)
    float radius = 0.5f;  // circle
    Vec2 offset;
    bool isTrigger = false;
    float friction = 0;
    float bounciness = 0;
    float density = 1;

    ~Collider2D() override;
    bool enabled() const { return enabled_; }
    // The shape's box in the world (x, y is the bottom-left corner, y up), rotation ignored.
    Rect bounds() const;
    // A disabled collider leaves all contacts; enabling brings it back.
    void setEnabled(bool enabled);

    void OnEnable() override;
    void OnDisable() override;
    void onTransformChanged() override;
    // Its own body moves with the physics world.
    void onOriginShifted(Vec2) override {}
    TransformListener* transformListener() override { return this; }

    // --- Engine internals ---
    Body2D* attachedBody() const { return attached_; }

private:
    void create();
    void release();
    bool enabled_ = true;
    Body2D* attached_ = nullptr;
    Handle<b2Body> ownBody_;
    std::vector<b2Fixture*> fixtures_;
    // fixtures_ is rebuilt on enable; copies start empty.
public:
    Collider2D() = default;
    Collider2D(const Collider2D& o);
};

class Physics2D {
public:
    explicit Physics2D(Vec2 gravity = {0, -9.81f});
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    // Bodies that fall below this height leave the simulation.
    float fallLimit = -200;

    // One fixed step: Box2D, then the reports queued during it.
    void step(float dt);
    // After the frame's steps: every interpolated body's object is drawn `alpha` (0 to 1) of the
    // way from its last stepped pose but one to its last.
    void interpolate(float alpha);
    // Moves every body by `by` (Scene::shiftOrigin moves their objects): Box2D's own origin shift,
    // which keeps contacts, sleep and velocities as they were.
    void shiftOrigin(Vec2 by);
    // While a contact is reported (OnCollisionEnter2D): the contact's normal, pointing from the
    // other collider into the one that hears it (up for ground met from below); zero otherwise.
    Vec2 contactNormal() const { return contactNormal_; }
    // Every body in the world, and those of them taking part in the simulation and awake.
    int bodyCount() const;
    int awakeBodyCount() const;

    // --- Engine internals ---
    void registerBody(Body2D* b);
    void unregisterBody(Body2D* b);
    void forgetCollider(Collider2D* c);

private:
    // Bodies and colliders make and destroy their Box2D parts in this world.
    friend class Body2D;
    friend class Collider2D;
    class Listener;
    struct Report {
        Collider2D* a;
        Collider2D* b;
        bool trigger;
        Vec2 normal;  // a contact's, from a to b
    };
    void deliver();
    void notify(GameObject& to, GameObject& other, bool trigger, Vec2 normal);
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::vector<Body2D*> bodies_;
    std::vector<Report> delivering_;
    Vec2 contactNormal_;
};

}  // namespace engine
