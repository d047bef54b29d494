// The runner on a strip of ground: running, input, jumps, speed steps, skins, immunity and death,
// the hazards and triggers that act on it, and the scenery that follows it.
#include <gtest/gtest.h>

#include <cmath>

#include "course/ObjectPooler.h"
#include "engine/animation.h"
#include "engine/physics2d.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "engine_fixture.h"
#include "run/sceneController.h"
#include "run_stand_ins.h"
#include "runner/background_scroll.h"
#include "runner/colisionObstaculo.h"
#include "runner/desactivarColliders.h"
#include "runner/moverRB.h"
#include "runner/movimientoFondo.h"
#include "runner/movimientoLimites.h"
#include "runner/playerController.h"
#include "runner/stuck.h"
#include "runner/transicionNether.h"
#include "save/SaveKeys.h"
#include "scenes/scenes.h"

using engine::Body2D;
using engine::Collider2D;
using engine::GameObject;
using engine::PlatformEvent;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;
using testsupport::EngineTest;
using testsupport::Probe;

namespace {

constexpr float kGroundTop = -2;
constexpr float kStanding = -1.43f;  // the runner's centre when it stands on the ground
constexpr Vec2 kOpenScreen{1500, 700};
constexpr Vec2 kPauseButton{200, 200};
constexpr int kFinger = 2;

engine::ControllerPtr look(const std::string& name) {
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

engine::ClipPtr clip(const std::string& name) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->samples = {0.f};
    return c;
}

GameObject& box(Scene& s, const std::string& name, Vec3 at, Vec2 size, bool trigger,
                GameObject* parent = nullptr) {
    GameObject& o = s.create(name, parent);
    o.setPosition(at);
    auto& c = o.AddComponent<Collider2D>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
}

// A loose dynamic box that is not the runner.
GameObject& crate(Scene& s, Vec3 at) {
    GameObject& o = box(s, "caja", at, {0.8f, 0.8f}, false);
    o.tag = "Untagged";
    o.AddComponent<Body2D>().fixedRotation = true;
    return o;
}

GameObject& uiElement(Scene& s, GameObject& canvas, const std::string& name, Vec2 at) {
    GameObject& o = s.create(name, &canvas);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.setAnchors({0, 0}, {0, 0});
    rt.anchoredPosition = at;
    rt.sizeDelta = {100, 100};
    return o;
}

class RunnerTest : public EngineTest {
protected:
    void SetUp() override {
        scenes::resetProcessFlags();
        for (int n = 1; n <= save::challengeCount; ++n)
            prefs->setInt(save::myList(n), 1);
    }
    void TearDown() override { scenes::resetProcessFlags(); }

    Vec3 runnerAt{0, -1.3f, 0};
    GameObject* runner = nullptr;
    playerController* pc = nullptr;
    Body2D* body = nullptr;
    engine::Animator* anim = nullptr;
    GameObject* dust = nullptr;
    GameObject* immuneUi = nullptr;
    GameObject* sparks = nullptr;
    GameObject* hint = nullptr;
    engine::Button* pauseButton = nullptr;
    engine::Text* immuneText = nullptr;
    sceneController* sc = nullptr;

    // A runner shaped as the run scene's, just above a long strip of ground, with its display
    // and a run controller on an inactive object that only takes the challenge reports. `extra`
    // adds to the scene after the runner.
    void loadStrip(const std::function<void(Scene&)>& extra = nullptr) {
        load([&](Scene& s) {
            build(s, false);
            if (extra)
                extra(s);
        });
    }
    // The same with a live run controller, wired with stand-ins, which stuck areas and portals
    // call. Its start pauses the world; the run goes on from the second frame.
    void loadStripWithRun(const std::function<void(Scene&)>& extra = nullptr) {
        load([&](Scene& s) {
            build(s, true);
            if (extra)
                extra(s);
        });
        frames(1);
        sceneController::pausa = false;
        log.clear();
    }

    void build(Scene& s, bool live) {
        box(s, "suelo", {100, kGroundTop - 0.5f, 0}, {240, 1}, false);

        GameObject& escena = s.create("escena");
        sc = &escena.AddComponent<sceneController>();
        if (!live)
            escena.SetActive(false);

        GameObject& canvas = s.create("canvas");
        canvas.AddComponent<engine::Canvas>();
        GameObject& button = uiElement(s, canvas, "botonDePausa", kPauseButton);
        button.AddComponent<engine::Image>();
        pauseButton = &button.AddComponent<engine::Button>();
        immuneUi = &uiElement(s, canvas, "inmuneUI", {960, 100});
        immuneText = &immuneUi->AddComponent<engine::Text>();
        hint = &uiElement(s, canvas, "cancelar", {960, 200});
        hint->AddComponent<engine::Text>();

        runner = &s.create("Player");
        runner->tag = "Player";
        runner->setPosition(runnerAt);
        body = &runner->AddComponent<Body2D>();
        body->gravityScale = 2.5f;
        body->fixedRotation = true;
        auto& col = runner->AddComponent<Collider2D>();
        col.shape = Collider2D::Shape::Capsule;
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
            testsupport::wireRunStandIns(s, *sc, *runner);
            // Atascado switches the stuck camera off and on, and each portal passage shows the
            // flash: each call is heard as one OnEnable.
            sc->vcamStuck->AddComponent<Probe>(log, "stuckCam");
            sc->transicionNether->gameObject().AddComponent<Probe>(log, "flash");
        }
    }

    void touch(Vec2 at = kOpenScreen) {
        eng.pushPointer(PlatformEvent::Type::PointerDown, kFinger, at);
    }
    void lift(Vec2 at = kOpenScreen) {
        eng.pushPointer(PlatformEvent::Type::PointerUp, kFinger, at);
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
    int heard(const std::string& entry) const {
        return static_cast<int>(testsupport::only(log, entry).size());
    }
};

// ---- Running, input and jumps ----

TEST_F(RunnerTest, RunsRightAtItsSpeedAndADropIsNoJump) {
    loadStrip();
    settle();
    EXPECT_FALSE(pc->hasJumped());
    EXPECT_EQ(copiesOf("polvo"), 0) << "landing from a drop makes no dust";
    EXPECT_EQ(plays("caida"), 0);
    EXPECT_EQ(progress(7), 0);
    EXPECT_EQ(progress(10), 0);
    float x = runner->position().x;
    frames(60);
    EXPECT_NEAR(runner->position().x - x, pc->velocidad * 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(body->velocity().x, static_cast<float>(pc->velocidad));
    EXPECT_NEAR(runner->position().y, kStanding, 0.02f);
}

TEST_F(RunnerTest, WhilePausedATouchDoesNothingAndTheBodyStaysAsleep) {
    loadStrip();
    settle();
    sceneController::pausa = true;
    touch();
    frames(1);
    Vec3 at = runner->position();
    for (int i = 0; i < 300; ++i) {
        frames(1);
        ASSERT_FALSE(body->isAwake()) << "frame " << i;
    }
    EXPECT_FALSE(pc->hasJumped());
    EXPECT_EQ(runner->position().x, at.x);
    EXPECT_EQ(runner->position().y, at.y);
    EXPECT_TRUE(anim->GetBool("quieto"));
    EXPECT_EQ(engine::log::count("quieto"), 1) << "written once, when the pose changes";

    lift();
    sceneController::pausa = false;
    frames(2);
    EXPECT_FALSE(anim->GetBool("quieto"));
    EXPECT_GT(runner->position().x, at.x);
}

TEST_F(RunnerTest, ATouchBeginningOnThePauseButtonDoesNotJumpTheNextOneElsewhereDoes) {
    loadStrip();
    settle();
    touch(kPauseButton);
    frames(10);
    EXPECT_FALSE(pc->hasJumped());
    lift(kPauseButton);
    frames(30);
    EXPECT_FALSE(pc->hasJumped());
    touch();
    frames(1);
    EXPECT_TRUE(pc->hasJumped());
    EXPECT_EQ(plays("salto"), 1);
}

TEST_F(RunnerTest, AHeldFingerJumpsAgainOnEveryLandingAndEachLandingCounts) {
    loadStrip();
    settle();
    touch();
    int landings = 0;
    bool fell = false;
    for (int i = 0; i < 240; ++i) {
        frames(1);
        fell |= anim->GetBool("cayendo");
        // A landing and the next take-off fall in the same frame.
        if (progress(7) > landings) {
            ++landings;
            EXPECT_TRUE(fell) << "falling before landing " << landings;
            ASSERT_EQ(copiesOf("polvo"), landings);
            const GameObject& puff = *eng.scene().roots().back();
            EXPECT_NEAR(puff.position().y, kStanding - pc->alturaPolvo, 0.05f);
            EXPECT_NEAR(puff.position().x, runner->position().x, 0.3f);
            fell = false;
        }
    }
    EXPECT_GE(landings, 3);
    EXPECT_EQ(progress(7), landings);
    EXPECT_EQ(progress(10), landings);
    EXPECT_EQ(plays("caida"), landings);
    EXPECT_GE(plays("salto"), landings);
}

TEST_F(RunnerTest, TheArcRisesFreelyWhileHeldAndFallsFasterOtherwise) {
    // Vertical speed and height after each of the runner's physics steps.
    struct Sample {
        float vy, y;
        bool held;
    };
    std::vector<Sample> samples;
    loadStrip([&](Scene& s) {
        s.create("sonda").AddComponent<Probe>().onFixed = [&](Probe&) {
            samples.push_back(
                {body->velocity().y, runner->position().y, eng.input().mouseButtonHeld(0)});
        };
    });
    settle();
    auto peakOfNextJump = [&](int holdFrames) {
        samples.clear();
        touch();
        frames(holdFrames);
        lift();
        for (int i = 0; i < 120 && (pc->hasJumped() || !pc->isOnGround()); ++i)
            frames(1);
        float peak = kStanding;
        for (const Sample& s : samples)
            peak = std::max(peak, s.y);
        frames(10);
        return peak - kStanding;
    };
    std::vector<Sample> arcs;
    const float held = peakOfNextJump(40);  // past the top
    arcs.insert(arcs.end(), samples.begin(), samples.end());
    const float lifted = peakOfNextJump(1);
    arcs.insert(arcs.end(), samples.begin(), samples.end());

    const float g = 9.81f, scale = 2.5f, dt = 0.02f;
    EXPECT_NEAR(held, pc->Salto * pc->Salto / (2 * g * scale), 0.15f);
    EXPECT_NEAR(lifted, pc->Salto * pc->Salto / (2 * g * (scale + pc->SaltoBajo - 1)), 0.15f);

    // The pull of gravity in each part of the arc, in multiples of the world's gravity.
    struct Phase {
        const char* what;
        bool rising, held;
        float factor;
        std::vector<float> seen = {};
    } phases[] = {
        {"rising, finger held", true, true, scale},
        {"rising, finger lifted", true, false, scale + pc->SaltoBajo - 1},
        {"falling, finger held", false, true, scale + pc->Caida - 1},
        {"falling, finger lifted", false, false, scale + pc->Caida - 1},
    };
    for (size_t i = 1; i < arcs.size(); ++i) {
        const Sample &a = arcs[i - 1], &b = arcs[i];
        if (a.held != b.held || a.y < kStanding + 0.3f || b.y < kStanding + 0.3f)
            continue;
        for (Phase& p : phases)
            if (p.held == a.held && ((p.rising && a.vy > 0.5f && b.vy > 0.5f) ||
                                     (!p.rising && a.vy < -0.5f && b.vy < -0.5f)))
                p.seen.push_back((a.vy - b.vy) / (g * dt));
    }
    for (const Phase& p : phases) {
        if (p.seen.empty())
            continue;  // the finger is never held while falling here
        for (float f : p.seen)
            EXPECT_NEAR(f, p.factor, 0.02f) << p.what;
    }
    EXPECT_FALSE(phases[0].seen.empty());
    EXPECT_FALSE(phases[1].seen.empty());
    EXPECT_FALSE(phases[3].seen.empty());
}

TEST_F(RunnerTest, WhileStuckTheRunnerCannotJumpStandsAndStillMovesRight) {
    loadStrip();
    settle();
    playerController::stuck = true;
    frames(1);
    const int steps = plays("paso");
    touch();
    float x = runner->position().x;
    frames(60);
    EXPECT_FALSE(pc->hasJumped());
    EXPECT_TRUE(anim->GetBool("quieto"));
    EXPECT_NEAR(runner->position().x - x, pc->velocidad * 1.0f, 0.05f);
    EXPECT_EQ(plays("paso"), steps) << "no footsteps while stuck";

    playerController::stuck = false;
    frames(1);
    EXPECT_FALSE(anim->GetBool("quieto"));
    EXPECT_TRUE(pc->hasJumped()) << "the finger still on the screen jumps at once";
}

TEST_F(RunnerTest, FootstepsFollowTheirRateOnTheGroundAndOnlyWithSound) {
    loadStrip();
    settle();
    struct Case {
        int sonido;
        int steps;  // in two seconds
    } cases[] = {{1, 5}, {0, 0}, {2, 0}};
    for (const auto& c : cases) {
        prefs->setInt(save::Sonido.name, c.sonido);
        int before = plays("paso");
        frames(120);
        EXPECT_NEAR(plays("paso") - before, c.steps, 1) << "Sonido " << c.sonido;
    }
}

// ---- Speed steps ----

struct SpeedCase {
    int velocidad;
    int after4Steps;
};

class SpeedStepTest : public RunnerTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedStepTest, StepsComeEveryPeriodOfRunningFramesUpToTheTopSpeed) {
    const SpeedCase c = GetParam();
    loadStrip();
    pc->velocidad = c.velocidad;
    pc->segundoHastaIncremento = 0.05f;  // three frames, so a step every fourth running frame
    const float rate = pc->footStepRate;
    auto expect = [&](int steps, const char* when) {
        const int v = c.velocidad > 9 ? c.velocidad : std::min(c.velocidad + steps, 10);
        EXPECT_EQ(pc->velocidad, v) << when;
        EXPECT_NEAR(anim->GetFloat("runMultiplier"), 0.8f + 0.1f * (v - c.velocidad), 1e-4) << when;
        EXPECT_NEAR(pc->footStepRate, rate + 0.3f * steps, 1e-4) << when;
    };
    frames(3);
    expect(0, "three frames");
    frames(1);
    expect(1, "fourth frame");
    sceneController::pausa = true;
    frames(20);
    expect(1, "paused frames do not count");
    sceneController::pausa = false;
    frames(3);
    expect(1, "three more running frames");
    frames(1);
    expect(2, "eighth running frame");
    frames(8);
    expect(4, "sixteenth running frame");
    frames(2);
    EXPECT_FLOAT_EQ(body->velocity().x, static_cast<float>(c.after4Steps));

    frames(40);
    const float top = pc->footStepRate;
    EXPECT_GE(top, 4.3f - 1e-4);
    EXPECT_LE(top, 4.6f + 1e-4);
    frames(40);
    EXPECT_EQ(pc->footStepRate, top) << "the footstep rate stops once it has reached 4.3";
}

INSTANTIATE_TEST_SUITE_P(StartSpeeds, SpeedStepTest,
                         ::testing::Values(SpeedCase{7, 10}, SpeedCase{9, 10}, SpeedCase{10, 10},
                                           SpeedCase{12, 12}),
                         [](const auto& info) {
                             return "from" + std::to_string(info.param.velocidad);
                         });

// ---- Skins ----

struct SkinCase {
    const char* name;
    int skin;  // stored under "Skin"; 0 leaves the key out
    const char* controller;
    bool reports;  // completes challenge 11
};

class SkinTest : public RunnerTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(SkinTest, TheStoredSkinPicksTheLook) {
    const SkinCase c = GetParam();
    if (c.skin != 0)
        prefs->setInt(save::Skin.name, c.skin);
    loadStrip();
    frames(1);
    ASSERT_NE(anim->controller(), nullptr);
    EXPECT_EQ(anim->controller()->name, c.controller);
    EXPECT_EQ(progress(11), c.reports ? 100 : 0);
    EXPECT_EQ(prefs->getInt(save::questsBrillando.name, 0), c.reports ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Skins, SkinTest,
    ::testing::Values(SkinCase{"missing", 0, "skin1", false}, SkinCase{"one", 1, "skin1", false},
                      SkinCase{"two", 2, "skin2", true}, SkinCase{"three", 3, "skin3", true},
                      SkinCase{"four", 4, "skin4", true}, SkinCase{"five", 5, "skin5", true},
                      SkinCase{"six", 6, "skin6", true}, SkinCase{"seven", 7, "editor", false},
                      SkinCase{"negative", -2, "editor", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Immunity and death ----

TEST_F(RunnerTest, AnImmunityRunsItsTimeWithItsDisplayAndFreesAStuckRunner) {
    loadStrip();
    pc->tiempoInmunidad = 1.2f;
    settle();
    EXPECT_FALSE(immuneUi->activeSelf());
    EXPECT_FALSE(sparks->activeSelf());
    EXPECT_FALSE(hint->activeSelf());
    playerController::stuck = true;
    playerController::inmune = true;
    frames(1);
    EXPECT_FALSE(playerController::stuck) << "freed in the first immune frame";
    EXPECT_TRUE(immuneUi->activeSelf());
    EXPECT_TRUE(sparks->activeSelf());
    EXPECT_TRUE(anim->GetBool("isInmune"));
    EXPECT_FALSE(pauseButton->interactable);
    EXPECT_EQ(immuneText->text, "1.2");
    frames(9);
    EXPECT_FALSE(hint->activeSelf()) << "the hint waits for a sixth of the time";
    frames(26);
    EXPECT_EQ(immuneText->text, "0.6");
    EXPECT_TRUE(hint->activeSelf());
    frames(34);
    EXPECT_TRUE(playerController::inmune) << "70 frames in";
    frames(4);
    EXPECT_FALSE(playerController::inmune) << "74 frames in";
    EXPECT_FALSE(immuneUi->activeSelf());
    EXPECT_FALSE(sparks->activeSelf());
    EXPECT_FALSE(anim->GetBool("isInmune"));
    EXPECT_TRUE(pauseButton->interactable);
    EXPECT_FLOAT_EQ(pc->tiempoRestante(), 1.2f);
    EXPECT_TRUE(hint->activeSelf()) << "the end of an immunity leaves the hint alone";
}

TEST_F(RunnerTest, AJumpEndsAnImmunityOnlyAfterItsFirstSixthAndTheNextOneIsWhole) {
    loadStrip();
    pc->tiempoInmunidad = 1.2f;
    settle();
    touch();
    playerController::inmune = true;
    int frame = 0;
    while (!pc->hasJumped() && frame < 60) {
        frames(1);
        ++frame;
    }
    ASSERT_TRUE(pc->hasJumped());
    EXPECT_GE(frame, 13) << "no jump before a sixth of 1.2 s has passed";
    EXPECT_LE(frame, 14) << "the frame after the hint the jump goes";
    EXPECT_TRUE(hint->activeSelf());
    lift();
    frames(5);
    EXPECT_TRUE(playerController::inmune);
    frames(2);
    EXPECT_FALSE(playerController::inmune) << "over a tenth of a second after the jump";
    EXPECT_FALSE(immuneUi->activeSelf());

    frames(70);  // past the end of the first wait as well
    settle();
    playerController::inmune = true;
    int lasted = 0;
    while (playerController::inmune && lasted < 200) {
        frames(1);
        ++lasted;
    }
    EXPECT_NEAR(lasted, 72, 2) << "the next immunity lasts the editor's time";
}

TEST_F(RunnerTest, AStuckRunnerIsRemovedWithoutCountingADeath) {
    loadStripWithRun([](Scene& s) {
        box(s, "atasco", {4, -1.4f, 0}, {1, 1.2f}, true).AddComponent<stuck>();
    });
    for (int i = 0; i < 60 && !playerController::stuck; ++i)
        frames(1);
    ASSERT_TRUE(playerController::stuck);
    frames(static_cast<int>(sc->tiempoHastaIntro * 60) + 2);
    EXPECT_FALSE(runner->activeSelf());
    EXPECT_EQ(progress(2), 0);
    EXPECT_EQ(progress(14), 0);
}

TEST_F(RunnerTest, ObstacleCollidersAreOffWhileTheRunnerIsImmuneEvenWhilePaused) {
    struct Obstacle {
        GameObject* root;
        Collider2D *own, *disabledBefore, *child, *inactiveChild;
    };
    auto make = [](Scene& s, const std::string& name, bool tieneHijos) {
        GameObject& root = box(s, name, {0, 0, 0}, {1, 1}, false);
        Obstacle o{&root, root.GetComponent<Collider2D>(), &root.AddComponent<Collider2D>(),
                   box(s, "hijo", {0, 1, 0}, {1, 1}, false, &root).GetComponent<Collider2D>(),
                   box(s, "apagado", {0, 2, 0}, {1, 1}, false, &root).GetComponent<Collider2D>()};
        o.disabledBefore->setEnabled(false);
        o.inactiveChild->gameObject().SetActive(false);
        root.AddComponent<desactivarColliders>().tieneHijos = tieneHijos;
        return o;
    };
    struct Case {
        const char* what;
        Obstacle o;
        bool tieneHijos;
    };
    std::vector<Case> cases;
    // What the late obstacles' colliders are in the first frame step after they come on,
    // before their own frame step: the start alone must have switched them off.
    std::vector<bool> lateOnesFirstSeen;
    load([&](Scene& s) {
        s.create("primero").AddComponent<Probe>().onUpdate = [&](Probe&) {
            if (lateOnesFirstSeen.empty() && cases[2].o.root->activeSelf())
                lateOnesFirstSeen = {cases[2].o.own->enabled(), cases[3].o.own->enabled(),
                                     cases[3].o.child->enabled()};
        };
        cases.push_back({"own colliders, present before", make(s, "a", false), false});
        cases.push_back({"with children, present before", make(s, "b", true), true});
        cases.push_back({"own colliders, switched on later", make(s, "c", false), false});
        cases.push_back({"with children, switched on later", make(s, "d", true), true});
    });
    cases[2].o.root->SetActive(false);
    cases[3].o.root->SetActive(false);
    frames(1);
    for (const auto& c : cases) {
        if (c.o.root->activeSelf()) {
            EXPECT_TRUE(c.o.own->enabled()) << c.what << ": left as it was";
            EXPECT_FALSE(c.o.disabledBefore->enabled()) << c.what << ": left as it was";
        }
    }

    playerController::inmune = true;
    frames(1);
    cases[2].o.root->SetActive(true);
    cases[3].o.root->SetActive(true);
    frames(1);
    EXPECT_EQ(lateOnesFirstSeen, (std::vector<bool>{false, false, false}));
    for (const auto& c : cases) {
        EXPECT_FALSE(c.o.own->enabled()) << c.what;
        EXPECT_FALSE(c.o.disabledBefore->enabled()) << c.what;
        EXPECT_EQ(c.o.child->enabled(), !c.tieneHijos) << c.what;
        EXPECT_TRUE(c.o.inactiveChild->enabled())
            << c.what << ": inactive children are not touched";
    }

    sceneController::pausa = true;
    playerController::inmune = false;
    frames(1);
    for (const auto& c : cases) {
        EXPECT_TRUE(c.o.own->enabled()) << c.what;
        EXPECT_TRUE(c.o.disabledBefore->enabled()) << c.what << ": every collider comes back";
        EXPECT_TRUE(c.o.child->enabled()) << c.what;
    }
}

// ---- Hazards ----

struct HazardCase {
    const char* name;
    bool inmune;
    bool runnerTouches;  // otherwise another body does
    bool dies;
};

class DeadlyAreaTest : public RunnerTest, public ::testing::WithParamInterface<HazardCase> {};

TEST_P(DeadlyAreaTest, KillsTheRunnerUnlessImmune) {
    const HazardCase c = GetParam();
    loadStrip([&](Scene& s) {
        box(s, "lava", {4, -1.4f, 0}, {1, 1.2f}, true).AddComponent<colisionObstaculo>();
        if (!c.runnerTouches)
            crate(s, {4, 1, 0});
    });
    if (!c.runnerTouches)
        pc->velocidad = 0;
    hint->SetActive(true);
    frames(1);
    playerController::inmune = c.inmune;
    frames(90);
    EXPECT_EQ(runner->activeSelf(), !c.dies);
    EXPECT_EQ(progress(2), c.dies ? 1 : 0);
    EXPECT_EQ(progress(14), c.dies ? 1 : 0);
    if (c.dies) {
        EXPECT_FALSE(hint->activeSelf()) << "a death hides the cancel hint";
    } else if (c.runnerTouches) {
        EXPECT_GT(runner->position().x, 5) << "passed through";
    }
}

INSTANTIATE_TEST_SUITE_P(Who, DeadlyAreaTest,
                         ::testing::Values(HazardCase{"runner", false, true, true},
                                           HazardCase{"immuneRunner", true, true, false},
                                           HazardCase{"anotherBody", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerTest, AJumpEndingInADeadlyAreaDiesWithoutLanding) {
    loadStrip([](Scene& s) {
        box(s, "lava", {9, -1.45f, 0}, {12, 1.1f}, true).AddComponent<colisionObstaculo>();
    });
    settle();
    ASSERT_LT(runner->position().x, 1.5f);
    touch();
    for (int i = 0; i < 120 && runner->activeSelf(); ++i)
        frames(1);
    ASSERT_FALSE(runner->activeSelf());
    EXPECT_GT(runner->position().x, 4) << "it died coming down, not on the way up";
    EXPECT_EQ(copiesOf("polvo"), 0);
    EXPECT_EQ(plays("caida"), 0);
    EXPECT_EQ(progress(7), 0);
    EXPECT_EQ(progress(10), 0);
    EXPECT_EQ(progress(2), 1);
    EXPECT_EQ(progress(14), 1);
}

TEST_F(RunnerTest, AWalkerSleepsWhilePausedAndWalksOnAfter) {
    GameObject* walker = nullptr;
    loadStrip([&](Scene& s) {
        walker = &box(s, "Caminante", {20, kGroundTop + 0.5f, 0}, {1, 1}, false);
        walker->AddComponent<Body2D>().fixedRotation = true;
        walker->AddComponent<moverRB>();
    });
    sceneController::pausa = true;
    frames(2);
    auto* rb = walker->GetComponent<Body2D>();
    Vec3 at = walker->position();
    for (int i = 0; i < 120; ++i) {
        frames(1);
        ASSERT_FALSE(rb->isAwake()) << "frame " << i;
    }
    EXPECT_EQ(walker->position().x, at.x);
    sceneController::pausa = false;
    frames(1);
    EXPECT_TRUE(rb->isAwake());
    EXPECT_FLOAT_EQ(rb->velocity().x, -3);
    frames(60);
    EXPECT_NEAR(walker->position().x, at.x - 3, 0.1f);
}

struct WalkerCase {
    const char* name;
    bool fromAbove;
    bool inmune;
    bool crateInstead;
    bool dies;
};

class WalkerTest : public RunnerTest, public ::testing::WithParamInterface<WalkerCase> {};

TEST_P(WalkerTest, TouchingAWalkerFromAnySideKillsUnlessImmune) {
    const WalkerCase c = GetParam();
    if (c.fromAbove)
        runnerAt = {6, 1, 0};
    if (c.crateInstead)
        runnerAt = {-15, -1.3f, 0};
    GameObject* walker = nullptr;
    loadStrip([&](Scene& s) {
        walker = &box(s, "Caminante", {6, kGroundTop + 0.5f, 0}, {1, 1}, false);
        walker->AddComponent<Body2D>().fixedRotation = true;
        walker->AddComponent<moverRB>().velocidad = c.fromAbove ? 0 : -3;
        if (c.crateInstead)
            crate(s, {2, kGroundTop + 0.4f, 0});
    });
    if (c.fromAbove || c.crateInstead)
        pc->velocidad = 0;
    frames(1);
    playerController::inmune = c.inmune;
    frames(120);
    EXPECT_EQ(runner->activeSelf(), !c.dies);
    EXPECT_EQ(progress(2), c.dies ? 1 : 0);
    EXPECT_EQ(progress(14), c.dies ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, WalkerTest,
                         ::testing::Values(WalkerCase{"headOn", false, false, false, true},
                                           WalkerCase{"landingOnTop", true, false, false, true},
                                           WalkerCase{"immuneHeadOn", false, true, false, false},
                                           WalkerCase{"immuneOnTop", true, true, false, false},
                                           WalkerCase{"anotherBody", false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerTest, StuckAreasCallTheRunControllerAndMarkTheRunnerUnlessImmune) {
    auto area = [](Scene& s, float x) {
        box(s, "atasco", {x, -1.4f, 0}, {1, 1.2f}, true).AddComponent<stuck>();
    };
    loadStripWithRun([&](Scene& s) {
        area(s, 3);
        area(s, 8);
        area(s, 15);
        area(s, 60);
        crate(s, {60, 1, 0});
    });
    for (int i = 0; i < 60 && heard("stuckCam.OnEnable") < 1; ++i)
        frames(1);
    EXPECT_TRUE(playerController::stuck);
    for (int i = 0; i < 60 && heard("stuckCam.OnEnable") < 2; ++i)
        frames(1);
    EXPECT_EQ(heard("stuckCam.OnEnable"), 2) << "a second area while stuck calls again";
    EXPECT_TRUE(playerController::stuck);

    playerController::inmune = true;
    frames(1);
    EXPECT_FALSE(playerController::stuck);
    for (int i = 0; i < 90 && heard("stuckCam.OnEnable") < 3; ++i)
        frames(1);
    EXPECT_EQ(heard("stuckCam.OnEnable"), 3) << "an immune runner still plays the sequence";
    EXPECT_FALSE(playerController::stuck);
    frames(200);  // past every stuck sequence
    EXPECT_TRUE(runner->activeSelf()) << "a runner freed in time is not removed";
    EXPECT_EQ(heard("stuckCam.OnEnable"), 3) << "the crate is not the runner";
}

TEST_F(RunnerTest, PortalsSwitchTheUnderworldAndFlashOnEachPassage) {
    auto portal = [](Scene& s, float x, bool entrada) {
        box(s, "portal", {x, -1, 0}, {0.5f, 2}, true).AddComponent<transicionNether>().entrada =
            entrada;
    };
    loadStripWithRun([&](Scene& s) {
        portal(s, 60, true);
        crate(s, {60, 0.5f, 0});
        portal(s, 8, true);
        portal(s, 30, false);
    });
    frames(30);
    EXPECT_FALSE(sceneController::inNether) << "the crate is not the runner";
    EXPECT_EQ(heard("flash.OnEnable"), 0);
    for (int i = 0; i < 60 && !sceneController::inNether; ++i)
        frames(1);
    EXPECT_TRUE(sceneController::inNether);
    EXPECT_EQ(heard("flash.OnEnable"), 1);
    for (int i = 0; i < 240 && sceneController::inNether; ++i)
        frames(1);
    EXPECT_FALSE(sceneController::inNether);
    EXPECT_EQ(heard("flash.OnEnable"), 2);
}

// ---- Scenery ----

TEST_F(RunnerTest, ABackgroundScrollsOnlyWhileTheWorldRunsAndTheRunnerIsFree) {
    engine::Material* material = nullptr;
    load([&](Scene& s) {
        GameObject& bg = s.create("fondo");
        material = &bg.AddComponent<engine::SpriteRenderer>().material();
        auto& scroll = bg.AddComponent<background_scroll>();
        scroll.xVelocity = 3;
        scroll.yVelocity = -1;
    });
    frames(1);
    struct Case {
        bool pausa, stuck, scrolls;
    } cases[] = {
        {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        sceneController::pausa = c.pausa;
        playerController::stuck = c.stuck;
        material->mainTextureOffset = {5, 5};
        frames(60);
        const float t = c.scrolls ? 1.0f : 0.0f;
        EXPECT_NEAR(material->mainTextureOffset.x, 5 + 0.3f * t, 1e-4)
            << "pausa " << c.pausa << " stuck " << c.stuck;
        EXPECT_NEAR(material->mainTextureOffset.y, 5 - 0.1f * t, 1e-4)
            << "pausa " << c.pausa << " stuck " << c.stuck;
    }
}

TEST_F(RunnerTest, ABackgroundFollowsTheRunnerUnlessStuckAndShowsTheUnderworldArt) {
    GameObject *bg = nullptr, *jugador = nullptr, *surface = nullptr, *underworld = nullptr;
    load([&](Scene& s) {
        jugador = &s.create("Player");
        bg = &s.create("fondo");
        bg->setLocalPosition({5, 3, 1});
        surface = &s.create("overWorld", bg);
        underworld = &s.create("nether", bg);  // left showing in the editor
        auto& f = bg->AddComponent<movimientoFondo>();
        f.jugador = jugador;
        f.overWorld = surface;
        f.nether = underworld;
    });
    frames(1);
    EXPECT_TRUE(surface->activeSelf()) << "a run starts on the surface";
    EXPECT_FALSE(underworld->activeSelf());
    struct Case {
        bool pausa, stuck, inNether;
        float runnerX, expectedX;
    } cases[] = {
        {false, false, false, 10, 15},
        {true, false, true, 20, 25},
        {false, true, true, 30, 25},
        {false, false, false, 40, 45},
    };
    for (const auto& c : cases) {
        sceneController::pausa = c.pausa;
        playerController::stuck = c.stuck;
        sceneController::inNether = c.inNether;
        jugador->setPosition({c.runnerX, -1, 0});
        frames(1);
        EXPECT_FLOAT_EQ(bg->position().x, c.expectedX) << "runner at " << c.runnerX;
        EXPECT_FLOAT_EQ(bg->position().y, 3);
        EXPECT_EQ(underworld->activeSelf(), c.inNether) << "runner at " << c.runnerX;
        EXPECT_EQ(surface->activeSelf(), !c.inNether) << "runner at " << c.runnerX;
    }
}

TEST_F(RunnerTest, TheLimitsFollowTheCameraWhateverHappens) {
    GameObject *limits = nullptr, *camera = nullptr;
    load([&](Scene& s) {
        camera = &s.create("vcam1");
        limits = &s.create("limites");
        limits->setPosition({0, -9, 0});
        limits->AddComponent<movimientoLimites>().camara = camera;
    });
    struct Case {
        bool pausa, stuck;
        float cameraX;
    } cases[] = {{false, false, 12}, {true, false, 30}, {false, true, 45}, {true, true, 50}};
    for (const auto& c : cases) {
        sceneController::pausa = c.pausa;
        playerController::stuck = c.stuck;
        camera->setPosition({c.cameraX, 4, 0});
        frames(1);
        EXPECT_FLOAT_EQ(limits->position().x, c.cameraX);
        EXPECT_FLOAT_EQ(limits->position().y, -9);
    }
}

}  // namespace
