#include "dev/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics2d.h"
#include "engine/ui.h"
#include "run/sceneController.h"
#include "runner/colisionObstaculo.h"
#include "runner/moverRB.h"
#include "runner/playerController.h"
#include "runner/stuck.h"
#include "scenes/RunSettings.h"

namespace dev {

namespace {
constexpr float kBelowCourse = -7;  // shapes lower than this are the world's floor, not hazards
constexpr float kMargin = 0.45f;    // the runner's half width and a little room
constexpr float kSafety = 0.4f;     // room a jump leaves on both sides, for a frame's timing
// A look at every hazard of the course holds this long at most; in that time neither the runner
// nor a walker goes further than half the room kept around the view (a walker kicked about by a
// collision gets a metre more).
constexpr double kRescanSeconds = 0.5;
constexpr float kMinScanRoom = 12;
}  // namespace

void addAutopilot(engine::Scene& scene, engine::GameObject& runner) {
    scene.create("autopilot").AddComponent<Autopilot>().runner = &runner;
}

void Autopilot::Start() {
    pc_ = runner ? runner->GetComponent<playerController>() : nullptr;
    run_ = scene().findFirst<sceneController>();
    if (pc_)
        makeArcs();
    // Every hazard of the course exists from the start (the blocks are pooled), so the list of
    // what can be seen is made once.
    for (engine::Component* c : scene().components()) {
        if (!c)
            continue;
        float vel = 0;
        bool hazard = false;
        if (dynamic_cast<colisionObstaculo*>(c) || dynamic_cast<stuck*>(c)) {
            hazard = true;
        } else if (auto* m = dynamic_cast<moverRB*>(c)) {
            hazard = true;
            vel = m->velocidad;
            fastestWalker_ = std::max(fastestWalker_, std::fabs(vel));
        }
        if (!hazard)
            continue;
        for (auto& other : c->gameObject().components())
            if (auto* col = dynamic_cast<engine::Collider2D*>(other.get()))
                seen_.push_back({col, vel});
    }
}

float Autopilot::airTime() const {
    return arcs_.empty() ? 0 : arcs_.back().airTime();
}

void Autopilot::makeArcs() {
    // The same forces the runner's physics step applies: its own gravity, plus the world's times
    // (SaltoBajo - 1) while rising with the finger lifted, or times (Caida - 1) while falling.
    float world = -engine().physics().gravity().y;
    auto* body = runner->GetComponent<engine::Body2D>();
    float g = world * (body ? body->gravityScale : 1);
    float full = pc_->Salto / g;
    for (float hold : {0.08f, 0.22f, full}) {
        Arc arc{hold, {0}};
        float v = pc_->Salto, y = 0, t = 0;
        const float dt = 1.0f / 120;
        while (arc.height.size() < 600) {
            float a = v > 0 ? (t < hold ? g : g + world * (pc_->SaltoBajo - 1))
                            : g + world * (pc_->Caida - 1);
            v -= a * dt;
            y += v * dt;
            t += dt;
            if (y <= 0)
                break;
            arc.height.push_back(y);
        }
        arc.height.push_back(0);
        arcs_.push_back(std::move(arc));
    }
}

float Autopilot::scanRoom() const {
    return std::max(kMinScanRoom, 2 * (fastestWalker_ * static_cast<float>(kRescanSeconds) + 1));
}

bool Autopilot::mustRescan(float x) const {
    if (!scanned_ || engine().time().time - scannedAt_ > kRescanSeconds)
        return true;
    if (sceneController::inNether != scannedNether_ || (run_ && run_->puntero != scannedPuntero_))
        return true;
    return std::fabs(x - scannedX_) > scanRoom() / 2;
}

void Autopilot::rescan(float x) {
    const float room = scanRoom();
    candidates_.clear();
    for (size_t i = 0; i < seen_.size(); ++i) {
        engine::Rect b = seen_[i].collider->bounds();
        if (b.x + b.w < x - 2 * kMargin - room || b.x > x + lookAhead + room)
            continue;
        candidates_.push_back(i);
    }
    scanned_ = true;
    scannedAt_ = engine().time().time;
    scannedX_ = x;
    scannedPuntero_ = run_ ? run_->puntero : 0;
    scannedNether_ = sceneController::inNether;
}

std::vector<Autopilot::Hazard> Autopilot::hazardsAhead() {
    std::vector<Hazard> out;
    if (!runner || !pc_)
        return out;
    float x = runner->position().x;
    if (mustRescan(x))
        rescan(x);
    for (size_t i : candidates_) {
        const Seen& s = seen_[i];
        if (!s.collider->gameObject().activeInHierarchy() || !s.collider->enabled())
            continue;
        engine::Rect b = s.collider->bounds();
        if (b.y + b.h < kBelowCourse)
            continue;
        if (b.x + b.w < x - 2 * kMargin || b.x > x + lookAhead)
            continue;
        out.push_back({b.x, b.x + b.w, b.y + b.h, s.velocidad});
    }
    std::sort(out.begin(), out.end(),
              [](const Hazard& a, const Hazard& b) { return a.from < b.from; });
    return out;
}

bool Autopilot::clears(float x0, const Arc& arc, const std::vector<Hazard>& hazards,
                       int depth) const {
    float v = static_cast<float>(pc_->velocidad);
    float t0 = (x0 - runner->position().x) / v;  // seconds from now until the take-off
    float feet = runner->position().y - scenes::run::kRunnerHeight / 2;
    auto inside = [&](const Hazard& h, float x, float t) {
        float shift = h.velocidad * (t0 + t);
        return x >= h.from + shift - kMargin - kSafety && x <= h.to + shift + kMargin + kSafety;
    };
    float total = arc.airTime();
    // Hazards the arc's span cannot reach over its air time (with a metre to spare for rounding)
    // are passed over without looking at each point of the arc.
    const float spanTo = x0 + v * total;
    for (const Hazard& h : hazards) {
        const float shiftA = h.velocidad * t0, shiftB = h.velocidad * (t0 + total);
        const float room = kMargin + kSafety + 1;
        if (spanTo < h.from + std::min(shiftA, shiftB) - room ||
            x0 > h.to + std::max(shiftA, shiftB) + room)
            continue;
        for (size_t i = 0; i < arc.height.size(); ++i) {
            float t = i / 120.0f;
            float x = x0 + v * t;
            float y = feet + arc.height[i];
            if (y < h.top + 0.15f && inside(h, x, t))
                return false;
        }
    }
    float landing = x0 + v * total;
    for (const Hazard& h : hazards)
        if (inside(h, landing, total))
            return false;
    if (depth == 0)
        return true;
    // After landing it must still be possible to take off again in time for what follows.
    float reach = v * airTime();
    for (const Hazard& h : hazards) {
        if (h.to + h.velocidad * (t0 + total) + kMargin < landing)
            continue;
        if (h.from + h.velocidad * (t0 + total) - landing > reach)
            break;
        for (float x = landing + 3 * v / 60; x <= landing + reach; x += v / 60)
            for (const Arc& next : arcs_)
                if (clears(x, next, hazards, depth - 1))
                    return true;
        return false;
    }
    return true;
}

void Autopilot::closeInfoPanel() {
    // The instructions only ever show while the world is paused: no need to look at the UI in a
    // running frame.
    engine::Selectable* close =
        sceneController::pausa ? scene().ui().findControl("CerrarInfo") : nullptr;
    if (!close) {
        infoSince_ = -1;
        tappedInfo_ = false;
        return;
    }
    double now = engine().time().time;
    if (infoSince_ < 0)
        infoSince_ = now;
    // A moment to read it, as a player would, then a tap on its close control.
    if (tappedInfo_ || now - infoSince_ < 0.6)
        return;
    auto* rt = close->gameObject().GetComponent<engine::RectTransform>();
    if (!rt)
        return;
    engine::Rect r = rt->rect();
    engine::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    engine().pushPointer(engine::PlatformEvent::Type::PointerDown, engine::kMouseFinger, c);
    engine().pushPointer(engine::PlatformEvent::Type::PointerUp, engine::kMouseFinger, c);
    tappedInfo_ = true;
}

void Autopilot::Update() {
    closeInfoPanel();
    if (!runner || !pc_ || !runner->activeSelf())
        return;
    double now = engine().time().time;
    bool holding = holdUntil_ >= 0;
    if (holding && now >= holdUntil_) {
        engine().pushKey(engine::Key::Space, false);
        holdUntil_ = -1;
        return;
    }
    if (holding || sceneController::pausa || !pc_->isOnGround())
        return;
    float x = runner->position().x;
    float v = static_cast<float>(pc_->velocidad);
    auto hazards = hazardsAhead();
    // Anything ahead within a jump's reach?
    float reach = v * airTime();
    float press = x + v / 60;  // the press reaches the runner in the next frame
    bool ahead = std::any_of(hazards.begin(), hazards.end(), [&](const Hazard& h) {
        return h.to + kMargin > press && h.from - kMargin < press + reach;
    });
    if (!ahead)
        return;
    // Take the lowest jump that clears what is ahead, and wait while a lower one taken a few
    // frames later would still land sooner: landing early leaves the most room before whatever
    // comes next. When nothing clears any more, jump anyway at the last moment.
    bool lastChance = std::any_of(hazards.begin(), hazards.end(), [&](const Hazard& h) {
        float from = h.from + h.velocidad / 60 - kMargin;
        return from > x && from - press < 2 * v / 60;
    });
    // A jump is only worth taking when it carries the runner over the nearest hazard.
    const Hazard* nearest = nullptr;
    for (const Hazard& h : hazards) {
        if (h.to + h.velocidad / 60 + kMargin > press) {
            nearest = &h;
            break;
        }
    }
    auto works = [&](float at, const Arc& arc) {
        float total = arc.airTime();
        float t0 = (at - x) / v;
        if (nearest && at + v * total < nearest->to + nearest->velocidad * (t0 + total) + kMargin)
            return false;
        return clears(at, arc, hazards);
    };
    const Arc* pick = nullptr;
    for (const Arc& arc : arcs_) {
        if (works(press, arc)) {
            pick = &arc;
            break;
        }
    }
    if (pick) {
        float landing = press + v * pick->airTime();
        for (const Arc* arc = arcs_.data(); arc != pick; ++arc)
            for (float at = press + v / 60; at + v * arc->airTime() < landing; at += v / 60)
                if (works(at, *arc))
                    return;
    }
    if (!pick && !lastChance)
        return;
    engine().pushKey(engine::Key::Space, true);
    // The jump starts a frame after the press, so the finger stays down a frame longer.
    holdUntil_ = now + (pick ? pick->hold : arcs_.back().hold) + 1.0 / 60;
}

}  // namespace dev
