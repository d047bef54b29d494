// The runner on a strip of ground, shaped as the run scene's, with its display; and the boxes,
// triggers and loose bodies the runner's tests put around it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics2d.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "engine_fixture.h"
#include "run/sceneController.h"
#include "run_stand_ins.h"
#include "runner/playerController.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "scenes/scenes.h"

namespace testsupport {

constexpr float kGroundTop = -2;
constexpr float kStanding = -1.43f;  // the runner's centre when it stands on the ground
constexpr engine::Vec2 kOpenScreen{1500, 700};
constexpr engine::Vec2 kPauseButton{200, 200};
constexpr int kFinger = 2;

inline engine::ControllerPtr look(const std::string& name) {
    using C = engine::AnimatorController;
    auto c = std::make_shared<C>();
    c->name = name;
    c->parameters = {
        {"runMultiplier", C::ParamKind::Float, 1}, {"quieto", C::ParamKind::Bool, 0},
        {"salto", C::ParamKind::Trigger, 0},       {"cayendo", C::ParamKind::Bool, 0},
        {"resetSalto", C::ParamKind::Trigger, 0},  {"isInmune", C::ParamKind::Bool, 0}};
    c->states = {{"correr", {}, "runMultiplier", nullptr}};
    return c;
}

inline engine::ClipPtr clip(const std::string& name) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->samples = {0.f};
    return c;
}

inline engine::GameObject& box(engine::Scene& s, const std::string& name, engine::Vec3 at,
                               engine::Vec2 size, bool trigger,
                               engine::GameObject* parent = nullptr) {
    engine::GameObject& o = s.create(name, parent);
    o.setPosition(at);
    auto& c = o.AddComponent<engine::Collider2D>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
}

// A loose dynamic box that is not the runner.
inline engine::GameObject& crate(engine::Scene& s, engine::Vec3 at) {
    engine::GameObject& o = box(s, "caja", at, {0.8f, 0.8f}, false);
    o.tag = "Untagged";
    o.AddComponent<engine::Body2D>().fixedRotation = true;
    return o;
}

inline engine::GameObject& uiElement(engine::Scene& s, engine::GameObject& canvas,
                                     const std::string& name, engine::Vec2 at) {
    engine::GameObject& o = s.create(name, &canvas);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.setAnchors({0, 0}, {0, 0});
    rt.anchoredPosition = at;
    rt.sizeDelta = {100, 100};
    return o;
}

class RunnerTest : public EngineTest {
protected:
    void SetUp() override {
        save::flags = {};
        for (int n = 1; n <= save::challengeCount; ++n)
            prefs->setInt(save::myList(n), 1);
    }
    void TearDown() override { save::flags = {}; }

    engine::Vec3 runnerAt{0, -1.3f, 0};
    engine::GameObject* runner = nullptr;
    playerController* pc = nullptr;
    engine::Body2D* body = nullptr;
    engine::Animator* anim = nullptr;
    engine::GameObject* dust = nullptr;
    engine::GameObject* immuneUi = nullptr;
    engine::GameObject* sparks = nullptr;
    engine::GameObject* hint = nullptr;
    engine::Button* pauseButton = nullptr;
    engine::Text* immuneText = nullptr;
    sceneController* sc = nullptr;

    // A runner shaped as the run scene's, just above a long strip of ground, with its display
    // and a run controller on an inactive object that only takes the challenge reports. `extra`
    // adds to the scene after the runner.
    void loadStrip(const std::function<void(engine::Scene&)>& extra = nullptr) {
        load([&](engine::Scene& s) {
            build(s, false);
            if (extra)
                extra(s);
        });
    }
    // The same with a live run controller, wired with stand-ins, which stuck areas and portals
    // call. Its start pauses the world; the run goes on from the second frame.
    void loadStripWithRun(const std::function<void(engine::Scene&)>& extra = nullptr) {
        load([&](engine::Scene& s) {
            build(s, true);
            if (extra)
                extra(s);
        });
        frames(1);
        sceneController::pausa = false;
        log.clear();
    }

    void build(engine::Scene& s, bool live) {
        box(s, "suelo", {100, kGroundTop - 0.5f, 0}, {240, 1}, false);

        engine::GameObject& escena = s.create("escena");
        sc = &escena.AddComponent<sceneController>();
        if (!live)
            escena.SetActive(false);

        engine::GameObject& canvas = s.create("canvas");
        canvas.AddComponent<engine::Canvas>();
        engine::GameObject& button = uiElement(s, canvas, "botonDePausa", kPauseButton);
        button.AddComponent<engine::Image>();
        pauseButton = &button.AddComponent<engine::Button>();
        immuneUi = &uiElement(s, canvas, "inmuneUI", {960, 100});
        immuneText = &immuneUi->AddComponent<engine::Text>();
        hint = &uiElement(s, canvas, "cancelar", {960, 200});
        hint->AddComponent<engine::Text>();

        runner = &s.create("Player");
        runner->tag = "Player";
        runner->setPosition(runnerAt);
        body = &runner->AddComponent<engine::Body2D>();
        body->gravityScale = 2.5f;
        body->fixedRotation = true;
        auto& col = runner->AddComponent<engine::Collider2D>();
        col.shape = engine::Collider2D::Shape::Capsule;
        col.size = {0.7f, 1.14f};
        anim = &runner->AddComponent<engine::Animator>();
        anim->setController(look("editor"));
        runner->AddComponent<engine::AudioSource>();
        pc = &runner->AddComponent<playerController>();
        pc->escena = &escena;
        pc->footSteps = {clip("paso")};
        pc->audioSaltos = {clip("salto")};
        pc->audioCaida = clip("caida");
        engine::ControllerPtr* skins[] = {
            &pc->defaultController,        &pc->korvakOverrideController,
            &pc->bilmoOverrideController,  &pc->darvuOverrideController,
            &pc->quiltoOverrideController, &pc->farnekOverrideController};
        for (int i = 0; i < 6; ++i)
            *skins[i] = look("skin" + std::to_string(i + 1));
        dust = &s.createTemplate("polvo");
        pc->polvoCaida = dust;
        sparks = &s.create("particulasInmune", runner);
        pc->particulasInmune = sparks;
        pc->inmuneUI = immuneUi;
        pc->inmuneCancelTextObject = hint;
        pc->botonDePausa = pauseButton;
        pc->inmuneText = immuneText;

        if (live) {
            wireRunStandIns(s, *sc, *runner);
            // Atascado switches the stuck camera off and on, and each portal passage shows the
            // flash: each call is heard as one OnEnable.
            sc->vcamStuck->AddComponent<Probe>(log, "stuckCam");
            sc->transicionNether->gameObject().AddComponent<Probe>(log, "flash");
        }
    }

    void touch(engine::Vec2 at = kOpenScreen) {
        eng.pushPointer(engine::PlatformEvent::Type::PointerDown, kFinger, at);
    }
    void lift(engine::Vec2 at = kOpenScreen) {
        eng.pushPointer(engine::PlatformEvent::Type::PointerUp, kFinger, at);
    }
    // Frames until the runner stands on the ground.
    void settle() {
        for (int i = 0; i < 120 && !(pc->isOnGround() && std::fabs(body->velocity().y) < 0.01f);
             ++i)
            frames(1);
        ASSERT_TRUE(pc->isOnGround());
    }
    int progress(int n) const { return prefs->getInt(save::Mision(n), 0); }
    int plays(const std::string& clipName) const {
        int n = 0;
        for (const auto& e : eng.audioLog())
            n += e.action == "playOneShot" && e.clip == clipName;
        return n;
    }
    int copiesOf(const std::string& name) {
        int n = 0;
        for (const auto& r : eng.scene().roots())
            n += r->name == name;
        return n;
    }
    int heard(const std::string& entry) const { return static_cast<int>(only(log, entry).size()); }
};

}  // namespace testsupport
