/*
 * Gives game objects rigid bodies and collision shapes by mirroring them in a Box2D world, with
 * positions shared as they are and angles turned from degrees to radians. Components create their
 * bodies and fixtures when enabled, each fixture carrying a pointer to its collider. A step runs
 * Box2D, copies the moved bodies back to their objects, records poses for smoothing and only then
 * hands out the contacts the listener queued, so callbacks see objects already in their new
 * places. Between steps, interpolation shifts only where an object is drawn, not where it is.
 */
#include "engine/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/engine.h"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

Physics2D& physicsOf(const Component& c) {
    return c.scene().physics();
}

}  // namespace

// Box2D calls back inside its step, while the world is locked: only queue here.
class Physics2D::Listener : public b2ContactListener {
public:
    using Report = Physics2D::Report;
    // Filled during the world's step and swapped out by deliver() once every body has been written
    // back.
    std::vector<Report> queued;
    // Touching shape pairs per collider pair: a capsule is three shapes, and one collider
    // touching another must be one report however many of its shapes touch.
    std::map<std::pair<Collider2D*, Collider2D*>, int> touching;

    // Finds the two colliders of a contact, or returns false when it is not to be reported.
    // BeginContact and EndContact both filter through here, so the counts in touching go up and
    // down for the same contacts.
    static bool colliders(b2Contact* contact, Collider2D*& a, Collider2D*& b, bool& trigger) {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        bool sa = fa->IsSensor(), sb = fb->IsSensor();
        if (sa && sb)
            return false;  // two trigger areas do not report each other
        a = reinterpret_cast<Collider2D*>(fa->GetUserData().pointer);
        b = reinterpret_cast<Collider2D*>(fb->GetUserData().pointer);
        if (!a || !b || a == b)
            return false;
        // A trigger entry carries the trigger first.
        if (sb && !sa)
            std::swap(a, b);
        trigger = sa || sb;
        return true;
    }
    // Orders the two pointers, so a pair has one count whichever way round Box2D or the trigger
    // swap names it.
    static std::pair<Collider2D*, Collider2D*> key(Collider2D* a, Collider2D* b) {
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    }

    void BeginContact(b2Contact* contact) override {
        Collider2D *a, *b;
        bool trigger;
        if (!colliders(contact, a, b, trigger))
            return;
        // Only the first touching shape pair makes a report. A capsule landing with a circle and
        // then its box goes from 1 to 2 and stays silent; a new report needs the count to fall
        // back to 0 first.
        if (++touching[key(a, b)] != 1)
            return;
        Vec2 normal;
        if (!trigger) {
            b2WorldManifold m;
            contact->GetWorldManifold(&m);
            // Box2D's normal points from fixture A to fixture B.
            normal = {m.normal.x, m.normal.y};
            // The trigger swap does not apply to solid contacts, but the normal is still tied to
            // the order of a and b here: it must point from a to b, since deliver() turns it round
            // for a.
            if (a != reinterpret_cast<Collider2D*>(contact->GetFixtureA()->GetUserData().pointer))
                normal = {-normal.x, -normal.y};
        }
        queued.push_back({a, b, trigger, normal});
    }
    void EndContact(b2Contact* contact) override {
        Collider2D *a, *b;
        bool trigger;
        if (!colliders(contact, a, b, trigger))
            return;
        auto it = touching.find(key(a, b));
        if (it != touching.end() && --it->second <= 0)
            touching.erase(it);
    }
    // Drops every count that names this collider, so a later one allocated at the same address
    // does not inherit a stale count and lose its first report.
    void forget(Collider2D* c) {
        for (auto it = touching.begin(); it != touching.end();) {
            if (it->first.first == c || it->first.second == c) {
                it = touching.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// ---- Body2D ----

Body2D::~Body2D() {
    // Unregistered before it is destroyed, since step() and interpolate() walk the registered
    // bodies by plain pointer. In a scene being torn down nothing is done singly: the b2World
    // frees its bodies with itself.
    if (body_.ptr && !scene().tearingDown()) {
        physicsOf(*this).unregisterBody(this);
        physicsOf(*this).world_->DestroyBody(body_.ptr);
    }
}

// Creates the Box2D body on first need and returns the same one afterwards. A collider's create()
// and setVelocity() call it too, so it does not matter whether they or OnEnable() come first.
b2Body* Body2D::ensureBody() {
    if (body_.ptr)
        return body_.ptr;
    b2BodyDef def;
    def.type = type == Type::Dynamic     ? b2_dynamicBody
               : type == Type::Kinematic ? b2_kinematicBody
                                         : b2_staticBody;
    Vec3 p = gameObject().position();
    def.position.Set(p.x, p.y);
    def.angle = gameObject().rotation() * kDegToRad;
    def.gravityScale = gravityScale;
    def.fixedRotation = fixedRotation;
    def.enabled = gameObject().activeInHierarchy();
    body_.ptr = physicsOf(*this).world_->CreateBody(&def);
    physicsOf(*this).registerBody(this);
    return body_.ptr;
}

// Enabling also moves the body to where the object is now and restarts the history, so it is not
// drawn sliding in from its last pose before it was switched off.
void Body2D::OnEnable() {
    ensureBody()->SetEnabled(true);
    onTransformChanged();
}

void Body2D::OnDisable() {
    if (body_.ptr)
        body_.ptr->SetEnabled(false);
}

// A move made from outside the simulation is a jump: the body is placed there and smoothing starts
// afresh. Moves made by writeBack() are ignored, as they came from the body itself.
void Body2D::onTransformChanged() {
    if (writingBack_)
        return;
    restartHistory();
    if (!body_.ptr)
        return;
    Vec3 p = gameObject().position();
    body_.ptr->SetTransform({p.x, p.y}, gameObject().rotation() * kDegToRad);
}

void Body2D::onOriginShifted(Vec2 by) {
    // The body itself moved with the physics world; its history moves with it, so the drawn pose
    // goes on between the same two steps.
    previous_.at = previous_.at + by;
    current_.at = current_.at + by;
}

Body2D::Pose Body2D::pose() const {
    Vec3 p = gameObject().position();
    return {{p.x, p.y}, gameObject().rotation()};
}

// With both poses equal and the offset cleared, the object is drawn exactly where it is until the
// next step.
void Body2D::restartHistory() {
    if (!interpolate)
        return;
    previous_ = current_ = pose();
    gameObject().setDrawOffset({}, 0);
}

// Reads the pose from the game object, so it has to run after writeBack() in the same step.
void Body2D::recordStep() {
    if (!interpolate || !simulated())
        return;
    previous_ = current_;
    current_ = pose();
}

// Draws the object between its last two steps by an offset from its current pose. With x going
// from 1 to 2 and alpha 0.25, back is 0.75 and the offset -0.75, so it is drawn at 1.25; alpha 1
// gives no offset.
void Body2D::applyInterpolation(float alpha) {
    // A body out of the simulation keeps the pose it was last drawn at.
    if (!interpolate || !simulated())
        return;
    float back = 1 - alpha;
    gameObject().setDrawOffset((previous_.at - current_.at) * back,
                               (previous_.angle - current_.angle) * back);
}

void Body2D::writeBack() {
    // A sleeping body has not moved.
    if (!body_.ptr || type == Type::Static || !body_.ptr->IsEnabled() || !body_.ptr->IsAwake())
        return;
    const b2Vec2& p = body_.ptr->GetPosition();
    writingBack_ = true;
    // Box2D knows no depth, so the object's own z is kept.
    Vec3 now = gameObject().position();
    gameObject().setPosition({p.x, p.y, now.z});
    if (!fixedRotation) {
        // The body's angle is a world angle while the object stores one relative to its parent: a
        // body at 90 degrees under a parent at 30 gets a local 60.
        float world = body_.ptr->GetAngle() / kDegToRad;
        float parent = gameObject().parent() ? gameObject().parent()->rotation() : 0;
        gameObject().setLocalRotation(world - parent);
    }
    writingBack_ = false;
}

Vec2 Body2D::velocity() const {
    if (!body_.ptr)
        return {};
    b2Vec2 v = body_.ptr->GetLinearVelocity();
    return {v.x, v.y};
}

// Makes the body if need be, so a velocity set on an active object before its OnEnable() is not
// lost. On an inactive object that has no body yet the call does nothing.
void Body2D::setVelocity(Vec2 v) {
    if (b2Body* b =
            body_.ptr ? body_.ptr : (gameObject().activeInHierarchy() ? ensureBody() : nullptr))
        b->SetLinearVelocity({v.x, v.y});
}

// In radians per second, as Box2D has it, unlike the object's rotation in degrees.
float Body2D::angularVelocity() const {
    return body_.ptr ? body_.ptr->GetAngularVelocity() : 0;
}

void Body2D::setAngularVelocity(float w) {
    if (body_.ptr)
        body_.ptr->SetAngularVelocity(w);
}

void Body2D::Sleep() {
    if (body_.ptr)
        body_.ptr->SetAwake(false);
}

void Body2D::WakeUp() {
    if (body_.ptr)
        body_.ptr->SetAwake(true);
}

bool Body2D::isAwake() const {
    return body_.ptr && body_.ptr->IsAwake();
}

// Disables the body but keeps it, so OnEnable() can bring it back. From then on simulated() is
// false, and writeBack(), recordStep() and applyInterpolation() pass it over.
void Body2D::leaveSimulation() {
    if (body_.ptr)
        body_.ptr->SetEnabled(false);
}

bool Body2D::simulated() const {
    return body_.ptr && body_.ptr->IsEnabled();
}

// ---- Collider2D ----

Collider2D::Collider2D(const Collider2D& o)
    : ComponentOf<Collider2D>(o),
      shape(o.shape),
      size(o.size),
      radius(o.radius),
      offset(o.offset),
      isTrigger(o.isTrigger),
      friction(o.friction),
      bounciness(o.bounciness),
      density(o.density),
      enabled_(o.enabled_) {}

// Releasing comes first: destroying touching fixtures makes Box2D call EndContact, which still
// uses this collider's pointer. Forgetting then clears whatever counts and reports are left.
Collider2D::~Collider2D() {
    if (scene().tearingDown())
        return;
    release();
    physicsOf(*this).forgetCollider(this);
}

// An upright box around the shape's centre, built without the rotation. An object at x 5 with
// offset 1 and width 2 gives a left edge of 5.
Rect Collider2D::bounds() const {
    Vec3 p = gameObject().position();
    Vec2 extent = shape == Shape::Circle ? Vec2{2 * radius, 2 * radius} : size;
    return {p.x + offset.x - extent.x / 2, p.y + offset.y - extent.y / 2, extent.x, extent.y};
}

void Collider2D::setEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // On an inactive object only the flag changes; OnEnable() reads it later.
    if (!gameObject().activeInHierarchy())
        return;
    if (enabled) {
        create();
    } else {
        release();
    }
}

void Collider2D::OnEnable() {
    if (enabled_)
        create();
}

void Collider2D::OnDisable() {
    release();
}

// Only a collider with a static body of its own is moved here. Shapes attached to a Body2D travel
// with that body.
void Collider2D::onTransformChanged() {
    if (ownBody_.ptr) {
        Vec3 p = gameObject().position();
        ownBody_.ptr->SetTransform({p.x, p.y}, gameObject().rotation() * kDegToRad);
    }
}

void Collider2D::create() {
    // Being called again while the shapes exist must not add a second set.
    if (!fixtures_.empty())
        return;
    attached_ = gameObject().GetComponentInParent<Body2D>();
    // A body on an inactive object is not simulated, so the collider stands on a static body of
    // its own instead.
    if (attached_ && !attached_->gameObject().activeInHierarchy())
        attached_ = nullptr;
    b2Body* body;
    Vec2 local = offset;
    float angle = 0;
    if (attached_) {
        body = attached_->ensureBody();
        // Place the shape where this object sits relative to the body's object.
        Vec3 mine = gameObject().position();
        Vec3 theirs = attached_->gameObject().position();
        float rel = (gameObject().rotation() - attached_->gameObject().rotation()) * kDegToRad;
        // The distance between the objects is in world axes, but a fixture is placed in the body's
        // axes, so it is turned back by the body's rotation. With the body at 90 degrees, a child
        // 2 above it in the world lies at (2, 0) in the body's axes.
        float br = -attached_->gameObject().rotation() * kDegToRad;
        Vec2 d{mine.x - theirs.x, mine.y - theirs.y};
        local = {std::cos(br) * d.x - std::sin(br) * d.y + offset.x,
                 std::sin(br) * d.x + std::cos(br) * d.y + offset.y};
        angle = rel;
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        Vec3 p = gameObject().position();
        def.position.Set(p.x, p.y);
        def.angle = gameObject().rotation() * kDegToRad;
        ownBody_.ptr = physicsOf(*this).world_->CreateBody(&def);
        body = ownBody_.ptr;
    }
    b2FixtureDef fd;
    fd.isSensor = isTrigger;
    fd.friction = friction;
    fd.restitution = bounciness;
    fd.density = density;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    auto addBox = [&](Vec2 center, Vec2 half) {
        b2PolygonShape s;
        // The smallest half extent keeps a zero size from making a flat polygon, which Box2D does
        // not accept. CreateFixture copies the shape, so a local one will do.
        s.SetAsBox(std::max(half.x, 0.005f), std::max(half.y, 0.005f), {center.x, center.y}, angle);
        fd.shape = &s;
        fixtures_.push_back(body->CreateFixture(&fd));
    };
    auto addCircle = [&](Vec2 center, float r) {
        b2CircleShape s;
        s.m_p.Set(center.x, center.y);
        s.m_radius = std::max(r, 0.005f);
        fd.shape = &s;
        fixtures_.push_back(body->CreateFixture(&fd));
    };
    switch (shape) {
        case Shape::Box:
            addBox(local, size * 0.5f);
            break;
        case Shape::Circle:
            addCircle(local, radius);
            break;
        case Shape::Capsule: {
            // Two end circles joined by a box; the rounded ends keep a runner from catching on
            // the seam between two blocks.
            bool tall = size.y >= size.x;
            // A size of 1 by 3 gives r 0.5 and reach 1: circles 1 above and below the centre, and
            // a box of half size 0.5 by 1 between them. Equal sides give reach 0 and no box.
            float r = (tall ? size.x : size.y) * 0.5f;
            float reach = std::max(0.0f, (tall ? size.y : size.x) * 0.5f - r);
            Vec2 axis = tall ? Vec2{0, reach} : Vec2{reach, 0};
            float c = std::cos(angle), s = std::sin(angle);
            // SetAsBox turns the box by the angle, but a circle has only a centre, so the end
            // points are turned by hand.
            Vec2 rot{c * axis.x - s * axis.y, s * axis.x + c * axis.y};
            addCircle(local + rot, r);
            addCircle(local - rot, r);
            if (reach > 0)
                addBox(local, tall ? Vec2{r, reach} : Vec2{reach, r});
            break;
        }
    }
}

// Destroying its own body takes the fixtures with it. On a shared Body2D just this collider's
// fixtures go, as the body may carry others. The list ends up empty either way, which is what lets
// create() build again.
void Collider2D::release() {
    if (ownBody_.ptr) {
        physicsOf(*this).world_->DestroyBody(ownBody_.ptr);
        ownBody_.ptr = nullptr;
    } else if (attached_ && attached_->body_.ptr) {
        for (b2Fixture* f : fixtures_)
            attached_->body_.ptr->DestroyFixture(f);
    }
    fixtures_.clear();
    attached_ = nullptr;
}

// ---- Physics2D ----

Physics2D::Physics2D(Vec2 gravity)
    : world_(std::make_unique<b2World>(b2Vec2{gravity.x, gravity.y})),
      listener_(std::make_unique<Listener>()) {
    // The world keeps a plain pointer to the listener; listener_ owns it.
    world_->SetContactListener(listener_.get());
}

// Defined here because destroying listener_ needs the full Listener class, which only this source
// has.
Physics2D::~Physics2D() = default;

Vec2 Physics2D::gravity() const {
    b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void Physics2D::setGravity(Vec2 g) {
    world_->SetGravity({g.x, g.y});
}

// Counts the static bodies that colliders make for themselves as well as those of Body2D.
int Physics2D::bodyCount() const {
    return world_->GetBodyCount();
}

int Physics2D::awakeBodyCount() const {
    int awake = 0;
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        awake += b->IsEnabled() && b->IsAwake();
    return awake;
}

void Physics2D::registerBody(Body2D* b) {
    bodies_.push_back(b);
}

void Physics2D::unregisterBody(Body2D* b) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
}

// Blanks the reports instead of erasing them, because a callback may destroy a collider while
// deliver() is walking the list by index.
void Physics2D::forgetCollider(Collider2D* c) {
    listener_->forget(c);
    // Only a collider that is gone for good is dropped; one merely switched off still has its
    // reports delivered to whichever side is active.
    for (auto* list : {&listener_->queued, &delivering_})
        for (auto& r : *list)
            if (r.a == c || r.b == c)
                r.a = r.b = nullptr;
}

void Physics2D::step(float dt) {
    // Box2D's velocity and position iterations: more make stacks and joints stiffer at a higher
    // cost.
    world_->Step(dt, 8, 3);
    for (Body2D* b : bodies_) {
        b->writeBack();
        // Whatever falls this far below the world can never come back: it leaves the simulation
        // (until its object is switched off and on again) instead of falling ever faster.
        if (b2Body* body = b->body_.ptr;
            body && body->IsEnabled() && body->GetPosition().y < fallLimit)
            b->leaveSimulation();
        // A body that has just left the simulation is not recorded, so it keeps its last drawn
        // pose.
        b->recordStep();
    }
    deliver();
}

void Physics2D::interpolate(float alpha) {
    for (Body2D* b : bodies_)
        b->applyInterpolation(alpha);
}

void Physics2D::shiftOrigin(Vec2 by) {
    // Box2D subtracts the new origin from every position, so the sign is turned to move the bodies
    // by the given amount: a shift of 10 takes a body from 3 to 13.
    world_->ShiftOrigin({-by.x, -by.y});
}

void Physics2D::deliver() {
    delivering_.swap(listener_->queued);
    for (size_t i = 0; i < delivering_.size(); ++i) {
        for (int side = 0; side < 2; ++side) {
            // Read again for each side: if the first side's callback destroyed either collider,
            // the report is blank by now and the second side is not told.
            Report r = delivering_[i];
            if (!r.a || !r.b)
                break;
            Collider2D* self = side == 0 ? r.a : r.b;
            GameObject& other = (side == 0 ? r.b : r.a)->gameObject();
            GameObject& to = self->gameObject();
            Body2D* body = self->attachedBody();
            // From the other side into this one: a to b is into b.
            const Vec2 normal = side == 0 ? Vec2{-r.normal.x, -r.normal.y} : r.normal;
            notify(to, other, r.trigger, normal);
            // A moving body's object hears it too when the collider sits on a child.
            if (body && body->type != Body2D::Type::Static && &body->gameObject() != &to)
                notify(body->gameObject(), other, r.trigger, normal);
        }
    }
    delivering_.clear();
}

void Physics2D::notify(GameObject& to, GameObject& other, bool trigger, Vec2 normal) {
    // By index and with the size read each time, since a callback may add components. It stops
    // once a callback has switched the object off.
    for (size_t k = 0; k < to.components().size(); ++k) {
        if (!to.activeInHierarchy())
            break;
        Component* c = to.components()[k].get();
        if (trigger) {
            c->OnTriggerEnter2D(other);
        } else {
            // Set anew before each call, and cleared after the loop, so the normal holds only
            // during a collision callback.
            contactNormal_ = normal;
            c->OnCollisionEnter2D(other);
        }
    }
    contactNormal_ = {};
}

}  // namespace engine
