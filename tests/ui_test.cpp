// Canvas layout, hit tests by finger, buttons, toggles, text formatting, tweens.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/text.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "engine_fixture.h"

using engine::Button;
using engine::Canvas;
using engine::GameObject;
using engine::Image;
using engine::PlatformEvent;
using engine::RectTransform;
using engine::Scene;
using engine::Toggle;
using engine::Vec2;
using testsupport::EngineTest;

namespace {

// A control of `size` centred at `at` (canvas units) under `parent`.
GameObject& control(Scene& s, GameObject& parent, const std::string& name, Vec2 at, Vec2 size) {
    GameObject& o = s.create(name, &parent);
    auto& rt = o.AddComponent<RectTransform>();
    // Both anchors on the parent's 0,0 corner make the position an offset from there and the size
    // absolute. With the pivot left in the middle, a control at 200,200 of size 100 covers 150 to
    // 250 both ways.
    rt.setAnchors({0, 0}, {0, 0});
    rt.anchoredPosition = at;
    rt.sizeDelta = size;
    // The image is what hit tests return, and it accepts fingers unless raycastTarget is turned
    // off.
    o.AddComponent<Image>();
    return o;
}

class UiTest : public EngineTest {
protected:
    // The scene owns these objects; the pointers are good only while the scene loaded in SetUp
    // lives.
    GameObject* canvas = nullptr;
    int clicks = 0;
    Button* button = nullptr;

    void SetUp() override {
        load([&](Scene& s) {
            canvas = &s.create("canvas");
            canvas->AddComponent<Canvas>();
            GameObject& b = control(s, *canvas, "Pausa", {200, 200}, {100, 100});
            button = &b.AddComponent<Button>();
            button->onClick = [this] { ++clicks; };
        });
        frames(1);
    }
    // Press and release are read in separate frames. No move is sent between them, so a different
    // `up` acts as a finger that left its starting point.
    void tap(Vec2 down, Vec2 up, int finger = engine::kMouseFinger) {
        eng.pushPointer(PlatformEvent::Type::PointerDown, finger, down);
        frames(1);
        eng.pushPointer(PlatformEvent::Type::PointerUp, finger, up);
        frames(1);
    }
};

TEST_F(UiTest, ButtonClicksOnReleaseOverItOnly) {
    // The rows show that both ends count: the press must begin on the button and the release must
    // fall on it too.
    struct Case {
        const char* what;
        Vec2 down, up;
        bool interactable;
        int clicks;
    } cases[] = {
        {"down and up on it", {200, 200}, {210, 190}, true, 1},
        {"down on it, up elsewhere", {200, 200}, {600, 600}, true, 0},
        {"down elsewhere, up on it", {600, 600}, {200, 200}, true, 0},
        {"not interactable", {200, 200}, {200, 200}, false, 0},
    };
    for (const auto& c : cases) {
        // The counter belongs to the fixture, so it starts again for each row; c.clicks is the
        // number expected from that row alone.
        clicks = 0;
        button->interactable = c.interactable;
        tap(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(UiTest, ClickHappensOnReleaseNotOnPress) {
    eng.pushPointer(PlatformEvent::Type::PointerDown, 0, {200, 200});
    frames(3);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button->pressed());
    eng.pushPointer(PlatformEvent::Type::PointerUp, 0, {200, 200});
    frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, HitTestFindsTopmostActiveRaycastTargetUnderTheFinger) {
    Scene& s = eng.scene();
    GameObject& overlay = control(s, *canvas, "transicion", {960, 540}, {1920, 1080});
    // This image covers the whole 1920 by 1080 canvas and is drawn after the button, so it would
    // take the hits if it remained a target.
    overlay.GetComponent<Image>()->raycastTarget = false;
    // Spans 50 to 350 both ways and so covers the button completely.
    GameObject& panel = control(s, *canvas, "panel", {200, 200}, {300, 300});
    EXPECT_EQ(s.ui().hit({200, 200}), panel.GetComponent<Image>()) << "drawn later is on top";
    panel.SetActive(false);
    EXPECT_EQ(s.ui().hit({200, 200}), button->gameObject().GetComponent<Image>());
    EXPECT_EQ(s.ui().hit({900, 900}), nullptr) << "a non-target overlay lets fingers through";

    eng.pushPointer(PlatformEvent::Type::PointerDown, 0, {200, 200});
    // The held Space key acts in the input as a finger with an id of its own, beside the mouse
    // finger that is over the button.
    eng.pushKey(engine::Key::Space, true);
    frames(1);
    EXPECT_TRUE(s.ui().isPointerOverUI(eng.input(), 0));
    EXPECT_FALSE(s.ui().isPointerOverUI(eng.input(), engine::kSpaceFinger))
        << "the Space key's finger never touches a control";
}

// A card half slid out of a masked window: only its part inside the window is drawn and hit.
TEST_F(UiTest, MaskClipsWhatIsBelowItInDrawingAndHitTests) {
    Scene& s = eng.scene();
    GameObject& window = control(s, *canvas, "ventana", {1000, 500}, {400, 400});
    // With the window itself no target, a hit can only come from the card.
    window.GetComponent<Image>()->raycastTarget = false;
    window.AddComponent<engine::RectMask>();
    // Positions count from the parent's corner: the window begins at 800,300, so the card's centre
    // is at 1200,500.
    GameObject& card = control(s, window, "tarjeta", {400, 200}, {200, 200});
    // The window spans x 800..1200, the card 1100..1300.
    EXPECT_EQ(s.ui().hit({1150, 500}), card.GetComponent<Image>());
    EXPECT_EQ(s.ui().hit({1250, 500}), nullptr);

    engine::DrawList list;
    s.ui().draw(list);
    // The card is recognised by its left edge. The drawn rectangle keeps its full extent, and the
    // cut is carried separately in `clip`.
    auto it = std::find_if(list.commands.begin(), list.commands.end(),
                           [](const engine::DrawCommand& c) { return c.dst.x == 1100; });
    ASSERT_NE(it, list.commands.end());
    // The clip is the window's own span, 800 to 1200, so of the card only 1100 to 1200 shows.
    EXPECT_FLOAT_EQ(it->clip.x, 800);
    EXPECT_FLOAT_EQ(it->clip.w, 400);
    // A clip width of 0 stands for no clipping. The button is the first command because it was
    // created first.
    EXPECT_FLOAT_EQ(list.commands.front().clip.w, 0) << "the unmasked button is not clipped";
}

TEST_F(UiTest, ToggleSetFromCodeDoesNotCallItsOperation) {
    Scene& s = eng.scene();
    GameObject& t = control(s, *canvas, "soundToggleUI", {600, 200}, {100, 100});
    GameObject& check = s.create("check", &t);
    auto& toggle = t.AddComponent<Toggle>();
    toggle.graphic = &check;
    std::vector<bool> calls;
    toggle.onValueChanged = [&](bool on) { calls.push_back(on); };
    // Puts the toggle in the off state, so the tap below has to turn it on and report true. The
    // check mark follows the value on both ways, though only the tap calls the operation.
    toggle.setIsOn(false);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(check.activeSelf());
    tap({600, 200}, {600, 200});
    EXPECT_EQ(calls, (std::vector<bool>{true}));
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(check.activeSelf());
}

TEST_F(UiTest, AnchorsFollowTheCanvasWidth) {
    Scene& s = eng.scene();
    GameObject& corner = s.create("corner", canvas);
    auto& rt = corner.AddComponent<RectTransform>();
    // Anchor and pivot both at the right edge keep a fixed distance from it: the right side is at
    // 1920 - 20, the left side 100 further in, at 1800.
    rt.setAnchors({1, 0}, {1, 0});
    rt.pivot = {1, 0};
    rt.anchoredPosition = {-20, 20};
    rt.sizeDelta = {100, 50};
    engine::Rect r = rt.rect();
    EXPECT_FLOAT_EQ(r.x, 1920 - 120);
    EXPECT_FLOAT_EQ(r.y, 20);
    // A wider window keeps the height at 1080 and widens the canvas.
    s.ui().setWindow(2400, 1080);
    EXPECT_FLOAT_EQ(rt.rect().x, 2400 - 120);
    EXPECT_FLOAT_EQ(s.ui().scale(), 1);
    // A narrower one keeps the width at 1920 and makes the canvas higher: a 16:9 layout fits.
    s.ui().setWindow(960, 720);
    EXPECT_FLOAT_EQ(s.ui().canvas().x, 1920);
    EXPECT_FLOAT_EQ(s.ui().canvas().y, 1440);
    EXPECT_FLOAT_EQ(s.ui().scale(), 0.5f);
    EXPECT_FLOAT_EQ(rt.rect().x, 1920 - 120);
    s.ui().setWindow(1440, 1080);
    EXPECT_FLOAT_EQ(rt.rect().x, 1920 - 120);

    GameObject& fill = s.create("fill", &corner);
    auto& f = fill.AddComponent<RectTransform>();
    // Anchors apart stretch the control with its parent, and sizeDelta is added to the parent's
    // size: 100 - 10 = 90 wide. The middle pivot shares the 10 out as 5 on each side, so the left
    // edge is 1800 + 5 = 1805.
    f.setAnchors({0, 0}, {1, 1});
    f.sizeDelta = {-10, -10};
    EXPECT_FLOAT_EQ(f.rect().w, 90);
    EXPECT_FLOAT_EQ(f.rect().x, 1920 - 115);
}

TEST(CanvasSize, WideWindowsFitTheReferenceUprightOnesScaleByTheirWidth) {
    // A wide window is scaled to keep at least 1920 by 1080: 1024x768 has scale 1024 / 1920, which
    // makes 768 into 1440. An upright one keeps at least 1080 by 1920: 768x1024 has scale 768 /
    // 1080, which makes 1024 into 1440.
    struct Case {
        int w, h;
        Vec2 canvas;
    };
    const Case cases[] = {
        {1920, 1080, {1920, 1080}}, {2400, 1080, {2400, 1080}}, {1024, 768, {1920, 1440}},
        {1000, 1000, {1920, 1920}},  // square is still laid out wide
        {720, 1280, {1080, 1920}},  {1080, 2400, {1080, 2400}}, {768, 1024, {1080, 1440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Vec2 got = engine::UiSystem::canvasSize(c.w, c.h);
        EXPECT_FLOAT_EQ(got.x, c.canvas.x);
        EXPECT_FLOAT_EQ(got.y, c.canvas.y);
        // Upright means strictly higher than wide, and it can be told from the canvas alone
        // because scaling keeps the proportions.
        EXPECT_EQ(engine::UiSystem::upright(got), c.h > c.w);
    }
    // An upright window draws the interface as large as the same window on its side.
    Vec2 up = engine::UiSystem::canvasSize(720, 1280),
         side = engine::UiSystem::canvasSize(1280, 720);
    // Window pixels for one canvas unit: 1280 / 1920 and 720 / 1080 are both two thirds.
    EXPECT_FLOAT_EQ(1280 / up.y, 720 / side.y);
}

TEST_F(UiTest, UprightPlacementFollowsTheWindowTurningAndBack) {
    Scene& s = eng.scene();
    GameObject& o = s.create("label", canvas);
    auto& rt = o.AddComponent<RectTransform>();
    rt.setAnchors({0, 0.5f}, {0, 0.5f});
    rt.pivot = {0, 0.5f};
    rt.anchoredPosition = {60, 10};
    rt.sizeDelta = {1300, 60};
    auto& text = o.AddComponent<engine::Text>();
    text.fontSize = 44;
    auto& up = o.AddComponent<engine::Upright>();
    // Anchored to the middle of the lower edge with the pivot there too, so the 900 wide label
    // lies centred, 200 above that edge.
    up.tall = {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 200}, {900, 120}};
    up.tallFontSize = 40;
    up.tallWrap = true;
    std::vector<bool> turns;
    // Records the direction of each turn, so a call too many shows as an extra entry.
    up.onTurn = [&turns](bool u) { turns.push_back(u); };

    s.ui().setWindow(1280, 720);
    up.apply();
    EXPECT_TRUE(turns.empty()) << "a wide window keeps the placement it was built with";
    EXPECT_FLOAT_EQ(rt.rect().x, 60);

    s.ui().setWindow(720, 1280);
    up.apply();
    up.apply();  // once turned, it stays
    EXPECT_EQ(turns, (std::vector<bool>{true}));
    engine::Rect r = rt.rect();
    // Half of the 1080 wide canvas less half of the label's 900 gives 90.
    EXPECT_FLOAT_EQ(r.x, 1080 / 2.0f - 450);
    EXPECT_FLOAT_EQ(r.y, 200);
    EXPECT_FLOAT_EQ(r.w, 900);
    EXPECT_FLOAT_EQ(text.fontSize, 40);
    EXPECT_TRUE(text.wrap);

    // Turning back must restore position, size, font size and wrapping as they were before the
    // first turn, not just the rectangle.
    s.ui().setWindow(1920, 1080);
    up.apply();
    EXPECT_EQ(turns, (std::vector<bool>{true, false}));
    r = rt.rect();
    EXPECT_FLOAT_EQ(r.x, 60);
    EXPECT_FLOAT_EQ(r.w, 1300);
    EXPECT_FLOAT_EQ(text.fontSize, 44);
    EXPECT_FALSE(text.wrap);
}

TEST_F(UiTest, FindControlTakesTheTopmostActiveOneAndPaths) {
    Scene& s = eng.scene();
    GameObject& panel = control(s, *canvas, "endPanel", {900, 500}, {400, 400});
    // Has the same name as the fixture's button, but lies under a panel created later and so is
    // the topmost of the two.
    GameObject& back = control(s, panel, "Pausa", {50, 50}, {50, 50});
    back.AddComponent<Button>();
    EXPECT_EQ(s.ui().findControl("Pausa"), back.GetComponent<Button>());
    // The path names the parent as well, which leaves out the one under endPanel.
    EXPECT_EQ(s.ui().findControl("canvas/Pausa"), button);
    EXPECT_EQ(s.ui().findControl("nothing"), nullptr);
    // Turning the panel off also takes the controls below it out of the search.
    panel.SetActive(false);
    EXPECT_EQ(s.ui().findControl("Pausa"), button);
}

TEST(FormatF1, OneDecimalHalvesAwayFromZero) {
    // 2.25 is exact in binary, so rounding halves to even would print 2.2 and tell the two rules
    // apart. 9.96 carries into a new digit, and -0.04 rounds to zero and loses its minus sign.
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0, "0.0"},     {9.96, "10.0"},  {2.25, "2.3"}, {4.04, "4.0"},
                 {-0.04, "0.0"}, {-1.25, "-1.3"}, {10, "10.0"},  {0.05, "0.1"}};
    for (auto& c : cases)
        EXPECT_EQ(engine::formatF1(c.value), c.text) << c.value;
}

TEST_F(UiTest, TweensEaseReplaceAndApplyAtOnceForZero) {
    Image& img = *button->gameObject().GetComponent<Image>();
    auto& rt = *button->gameObject().GetComponent<RectTransform>();
    engine::Tweens& tw = eng.tweens();

    tw.alpha(img, 0, 0);
    EXPECT_FLOAT_EQ(img.alpha, 0) << "duration 0 applies inside the call";

    tw.alpha(img, 1, 1);
    frames(30);
    // Out-quad gives 1 - (1 - t)², so t = 0.5 yields 0.75; a linear fade would stand at 0.5.
    // Thirty frames are half of the one second.
    EXPECT_NEAR(img.alpha, 0.75f, 0.02f) << "out-quad at half time";
    tw.alpha(img, 0, 0.5f);  // replaces the fade under way
    frames(30);
    EXPECT_FLOAT_EQ(img.alpha, 0);
    // A replaced fade that was still alive would keep this above 0 and pull the alpha back towards
    // 1.
    EXPECT_EQ(tw.running(), 0u);

    tw.anchoredPosition(rt, {1000, 200}, 1);
    // One frame more than the 60 of a second, so the tween has surely arrived at its exact end
    // value.
    frames(61);
    EXPECT_FLOAT_EQ(rt.anchoredPosition.x, 1000);
}

}  // namespace
