// The lifecycle and ordering rules that game components lean on.
#include <gtest/gtest.h>

#include "engine/routine.h"
#include "engine_fixture.h"

using engine::GameObject;
using engine::Scene;
using testsupport::EngineTest;
using testsupport::only;
using testsupport::Probe;
using Log = std::vector<std::string>;

namespace {

// Builds small scenes with load, steps them with frames, and compares the callbacks that ran with
// an exact expected list. Probe components write entries such as A.Awake into the shared log, and
// their onStart and onUpdate hooks let a test change the scene in the middle of a frame. The
// builder given to load finishes before anything wakes, so objects needed later are kept in
// pointers declared outside it. Callbacks caused by SetActive or instantiate are checked right
// after the call, while Start, Update and destruction need a frame to pass.
class SceneTest : public EngineTest {};

TEST_F(SceneTest, LoadWakesEverythingBeforeAnyStartAndStartsBeforeFirstUpdate) {
    load([&](Scene& s) {
        s.create("a").AddComponent<Probe>(log, "A");
        s.create("b").AddComponent<Probe>(log, "B");
        // Nothing may run while the scene is still being built.
        EXPECT_TRUE(log.empty());
    });
    EXPECT_EQ(log, (Log{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
    frames(1);
    EXPECT_EQ(log, (Log{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start",
                        "A.Update", "B.Update"}));
}

TEST_F(SceneTest, UpdatesRunInCreationOrderEveryFrame) {
    load([&](Scene& s) {
        GameObject& parent = s.create("p");
        s.create("c", &parent).AddComponent<Probe>(log, "C");  // created first, deeper
        // Object p exists before c, but its component is added after c's. Updates follow the order
        // in which components were added, so C runs before P whatever their depth in the tree.
        parent.AddComponent<Probe>(log, "P");
    });
    frames(2);
    EXPECT_EQ(only(log, ".Update"), (Log{"C.Update", "P.Update", "C.Update", "P.Update"}));
}

TEST_F(SceneTest, ObjectUnderInactiveParentWakesOnlyWhenParentActivates) {
    GameObject* parent = nullptr;
    load([&](Scene& s) {
        parent = &s.create("panel");
        parent->SetActive(false);
        s.create("child", parent).AddComponent<Probe>(log, "C");
    });
    frames(2);
    EXPECT_TRUE(log.empty());
    // The child's own flag stays true while the parent is off; being active in the hierarchy needs
    // both, so it has not woken.
    EXPECT_FALSE(parent->child(0)->activeInHierarchy());
    EXPECT_TRUE(parent->child(0)->activeSelf());

    parent->SetActive(true);
    EXPECT_EQ(log, (Log{"C.Awake", "C.OnEnable"}));  // inside the call
    frames(1);
    EXPECT_EQ(log, (Log{"C.Awake", "C.OnEnable", "C.Start", "C.Update"}));

    parent->SetActive(false);
    parent->SetActive(true);
    frames(1);
    // Awake and Start happen once in a component's life; OnEnable/OnDisable every time.
    EXPECT_EQ(log, (Log{"C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.OnDisable", "C.OnEnable",
                        "C.Update"}));
}

TEST_F(SceneTest, ActivatedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
    GameObject* late = nullptr;
    load([&](Scene& s) {
        late = &s.create("late");
        late->AddComponent<Probe>(log, "L");
        late->SetActive(false);
        auto& a = s.create("a").AddComponent<Probe>(log, "A");
        // The hook runs in both frames, so the second one activates an object that is already
        // active. The expected list has a single L.OnEnable, which means the repeated call must do
        // nothing.
        a.onUpdate = [&](Probe&) { late->SetActive(true); };
    });
    frames(1);
    EXPECT_EQ(only(log, "L."), (Log{"L.Awake", "L.OnEnable"}));
    frames(1);
    EXPECT_EQ(only(log, "L."), (Log{"L.Awake", "L.OnEnable", "L.Start", "L.Update"}));
}

TEST_F(SceneTest, ComponentActivatedByAStartStartsInTheSamePassAfterIt) {
    load([&](Scene& s) {
        GameObject& later = s.create("later");
        later.AddComponent<Probe>(log, "L");
        later.SetActive(false);
        auto& a = s.create("a").AddComponent<Probe>(log, "A");
        auto& b = s.create("b").AddComponent<Probe>(log, "B");
        // later is itself a reference, so this capture binds to the GameObject and not to the
        // builder's local, and it still holds when the hook runs after the builder has returned.
        a.onStart = [&later](Probe&) { later.SetActive(true); };
        (void)b;
    });
    frames(1);
    EXPECT_EQ(only(log, "Start"), (Log{"A.Start", "B.Start", "L.Start"}));
    // L started last but updates first: update order goes by when a component was added, not by
    // when it started.
    EXPECT_EQ(only(log, ".Update"), (Log{"L.Update", "A.Update", "B.Update"}));
}

// Points at another object, so copying has something to remap.
struct Pointer : engine::ComponentOf<Pointer> {
    GameObject* target = nullptr;
    // Keeps what target was when Awake ran, so a test can tell that references were remapped
    // before waking.
    GameObject* seenInAwake = nullptr;
    // A pointer that should follow the copy has to go through fix, or the copy would keep pointing
    // into its original. A target outside the copied tree is left as it was. seenInAwake is not
    // passed because Awake sets it afresh.
    void remap(const engine::CloneMap& m) override { m.fix(target); }
    void Awake() override { seenInAwake = target; }
};

TEST_F(SceneTest, InstantiateWakesTheCopyInsideTheCallWithReferencesIntoTheCopy) {
    GameObject* tmpl = nullptr;
    GameObject* outside = nullptr;
    load([&](Scene& s) {
        outside = &s.create("runner");
        tmpl = &s.createTemplate("block");
        GameObject& enemy = s.create("Caminante", tmpl);
        enemy.setLocalPosition({2, 1, 0});
        auto& p = tmpl->AddComponent<Pointer>();
        p.target = &enemy;
        auto& q = enemy.AddComponent<Pointer>();
        q.target = outside;
        tmpl->AddComponent<Probe>(log, "T");
    });
    frames(1);
    EXPECT_TRUE(log.empty()) << "a template never wakes";

    GameObject& copy = eng.scene().instantiate(*tmpl, {10, 0, 0}, 0);
    EXPECT_EQ(log, (Log{"T.Awake", "T.OnEnable"}));
    GameObject* copiedEnemy = copy.find("Caminante");
    ASSERT_NE(copiedEnemy, nullptr);
    EXPECT_EQ(copy.GetComponent<Pointer>()->target, copiedEnemy);
    EXPECT_EQ(copy.GetComponent<Pointer>()->seenInAwake, copiedEnemy);
    EXPECT_EQ(copiedEnemy->GetComponent<Pointer>()->target, outside);
    // The root is placed at 10 and the enemy keeps its local offset of 2, which gives 12.
    EXPECT_FLOAT_EQ(copiedEnemy->position().x, 12);
    EXPECT_EQ(tmpl->GetComponent<Pointer>()->target, tmpl->find("Caminante"));
}

TEST_F(SceneTest, InactiveCopyWakesWhenFirstActivated) {
    GameObject* tmpl = nullptr;
    load([&](Scene& s) {
        tmpl = &s.createTemplate("block");
        tmpl->AddComponent<Probe>(log, "T");
    });
    GameObject& copy = eng.scene().instantiate(*tmpl, {0, 0, 0}, 0);
    copy.SetActive(false);
    log.clear();
    // The source has already woken but is inactive now. Its copy takes over the inactive state and
    // not the fact of having woken, so Awake waits for the copy's own first activation.
    GameObject& second = eng.scene().instantiate(copy, {0, 0, 0}, 0);
    EXPECT_TRUE(log.empty());
    second.SetActive(true);
    EXPECT_EQ(log, (Log{"T.Awake", "T.OnEnable"}));
}

TEST_F(SceneTest, DestroyTakesEffectAtEndOfFrameOrAfterTheDelay) {
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    load([&](Scene& s) {
        a = &s.create("a");
        a->AddComponent<Probe>(log, "A");
        s.create("child", a).AddComponent<Probe>(log, "AC");
        b = &s.create("b");
        b->AddComponent<Probe>(log, "B");
    });
    frames(1);
    eng.scene().destroy(*a);
    // After 1 and 58 frames, 59 in all, b is still there, and after 2 more it is gone, so the one
    // second delay has to run out on frame 60 or 61.
    eng.scene().destroy(*b, 1.0f);
    EXPECT_NE(eng.scene().findObject("a"), nullptr) << "still there until the frame ends";
    frames(1);
    EXPECT_EQ(eng.scene().findObject("a"), nullptr);
    EXPECT_EQ(eng.scene().findObject("child"), nullptr);
    EXPECT_EQ(only(log, "AC.OnDestroy").size(), 1u);
    frames(58);
    EXPECT_NE(eng.scene().findObject("b"), nullptr);
    frames(2);
    EXPECT_EQ(eng.scene().findObject("b"), nullptr);
}

TEST_F(SceneTest, DestroyingParentAndChildInOneFrameIsSafe) {
    GameObject* a = nullptr;
    load([&](Scene& s) {
        a = &s.create("a");
        s.create("child", a);
    });
    // The child is due to go both by itself and with its parent, and the parent is asked for
    // twice. Repeated requests must collapse into one removal, done when the frame ends.
    eng.scene().destroy(*a->child(0));
    eng.scene().destroy(*a);
    eng.scene().destroy(*a);
    frames(1);
    EXPECT_EQ(eng.scene().roots().size(), 0u);
}

TEST_F(SceneTest, FindsComponentsAndObjects) {
    load([&](Scene& s) {
        GameObject& root = s.create("canvas");
        GameObject& panel = s.create("endPanel", &root);
        s.create("BackToMenu", &panel).AddComponent<Pointer>();
        GameObject& pause = s.create("pausePanel", &root);
        s.create("BackToMenu", &pause);
        pause.SetActive(false);
    });
    Scene& s = eng.scene();
    EXPECT_NE(s.findFirst<Pointer>(), nullptr);
    EXPECT_EQ(s.findObject("endPanel/BackToMenu"), s.findObject("BackToMenu"));
    EXPECT_EQ(s.findObject("pausePanel/BackToMenu"), nullptr) << "inactive objects are not found";
    EXPECT_EQ(s.findObject("Panel/BackToMenu"), nullptr) << "paths match whole names";
    GameObject* leaf = s.findObject("BackToMenu");
    // The search upwards begins at the object itself, so the leaf's own component counts; its
    // ancestors have no Pointer.
    EXPECT_EQ(leaf->GetComponentInParent<Pointer>(), leaf->GetComponent<Pointer>());
    EXPECT_EQ(leaf->path(), "canvas/endPanel/BackToMenu");
}

struct Listener : engine::ComponentOf<Listener> {
    std::vector<std::string> heard;
    void OnMessage(std::string_view m) override { heard.emplace_back(m); }
};

TEST_F(SceneTest, SendMessageReachesTheObjectAndActiveObjectsBelow) {
    GameObject* root = nullptr;
    load([&](Scene& s) {
        root = &s.create("root");
        root->AddComponent<Listener>();
        s.create("a", root).AddComponent<Listener>();
        GameObject& off = s.create("off", root);
        off.AddComponent<Listener>();
        off.SetActive(false);
    });
    root->SendMessage("desactivar");
    EXPECT_EQ(root->GetComponent<Listener>()->heard.size(), 1u);
    EXPECT_EQ(root->find("a")->GetComponent<Listener>()->heard.size(), 1u);
    // find on an object reaches inactive children, unlike findObject on the scene, so the skipped
    // listener can be inspected.
    EXPECT_TRUE(root->find("off")->GetComponent<Listener>()->heard.empty());
}

TEST_F(SceneTest, SceneLoadEndsTheOldSceneAndBuildsTheNewOneAtEndOfFrame) {
    eng.registerScene("Other", [&](Scene& s) { s.create("o").AddComponent<Probe>(log, "O"); });
    load([&](Scene& s) {
        auto& a = s.create("a").AddComponent<Probe>(log, "A");
        // Asks for the new scene while the old one is still updating. The swap waits for the end
        // of the frame; otherwise the component would be destroyed inside its own callback.
        a.onUpdate = [this](Probe&) { eng.loadScene("Other"); };
    });
    frames(1);
    EXPECT_EQ(eng.activeSceneName(), "Other");
    EXPECT_EQ(only(log, "A."),
              (Log{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(only(log, "O."), (Log{"O.Awake", "O.OnEnable"}));
}

TEST_F(SceneTest, MovingAParentMovesChildrenWithRotation) {
    GameObject* p = nullptr;
    load([&](Scene& s) {
        p = &s.create("p");
        s.create("c", p).setLocalPosition({1, 0, 0});
    });
    p->setPosition({5, 5, 0});
    // Turning by 90 degrees carries the child's offset (1, 0) to (0, 1), and adding the parent's
    // (5, 5) gives (5, 6).
    p->setLocalRotation(90);
    engine::Vec3 c = p->child(0)->position();
    EXPECT_NEAR(c.x, 5, 1e-5);
    EXPECT_NEAR(c.y, 6, 1e-5);
    // setPosition takes world coordinates, so the parent's transform has to be undone: the local
    // position becomes (-5, 5), which turned by 90 degrees is (-5, -5) and cancels the parent's
    // position.
    p->child(0)->setPosition({0, 0, 0});
    EXPECT_NEAR(p->child(0)->position().x, 0, 1e-5);
    EXPECT_NEAR(p->child(0)->position().y, 0, 1e-5);
}

}  // namespace
