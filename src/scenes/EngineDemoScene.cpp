/*
 * Builds a strip of ground, a ball that runs along it, a camera that follows the ball, and a
 * canvas with a title, a clock, a radial dial and a button. DemoBall ties them together: Update
 * reads touches and writes the clock and dial once a frame, while FixedUpdate drives the body. A
 * hop passes between the two through one flag, which the button raises as well. The ball is made
 * before the canvas, so its label and dial are handed to it afterwards.
 */
#include "scenes/EngineDemoScene.h"

#include "engine/cameras.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "engine/text.h"
#include "engine/ui.h"

namespace scenes {
namespace {

using namespace engine;

// Bounces a ball to the right; a touch outside the UI or the button makes it hop.
class DemoBall : public ComponentOf<DemoBall> {
public:
    Text* label = nullptr;
    Image* dial = nullptr;
    // Stays raised until the next physics step takes it, so a tap in a frame without a step is not
    // lost; two taps before one step give one hop.
    bool hop = false;

    void Update() override {
        Input& in = engine().input();
        // A touch on the Hop button is left to that button's own click handler.
        if (in.touchCount() > 0 && in.touch(0).phase == TouchPhase::Began &&
            !scene().ui().isPointerOverUI(in, in.touch(0).fingerId))
            hop = true;
        if (label)
            label->text = "t = " + formatF1(engine().time().time) + " s";
        // Fills once every 3 seconds: at 4.5 s the remainder is 1.5, so half the dial shows.
        if (dial)
            dial->fillAmount = static_cast<float>(std::fmod(engine().time().time, 3.0) / 3.0);
    }
    void FixedUpdate() override {
        auto* body = gameObject().GetComponent<Body2D>();
        Vec2 v = body->velocity();
        if (hop)
            v.y = 7;
        hop = false;
        // Sideways speed is forced back to 3 on every step, while v.y is returned as read unless a
        // hop replaced it, so a fall carries on.
        body->setVelocity({3, v.y});
        // The last tile is centred at 30 and reaches 34, so the ball goes back while there is
        // still ground ahead of it.
        if (gameObject().position().x > 30)
            gameObject().setPosition({-10, 3, 0});
    }
};

// The anchor doubles as the pivot, so an offset is the gap between matching edges: anchor x 1 with
// offset -40 leaves 40 units to the parent's right edge.
GameObject& uiBox(Scene& s, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
                  Color color) {
    GameObject& o = s.create(name, &parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.setAnchors(anchor, anchor);
    rt.pivot = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    o.AddComponent<Image>().setColor(color);
    return o;
}

}  // namespace

void buildEngineDemoScene(Scene& s) {
    for (int i = 0; i < 6; ++i) {
        GameObject& ground = s.create("ground");
        // Tiles 8 wide set 8 apart meet without gaps, their centres running from -10 to 30.
        ground.setPosition({-10.0f + i * 8.0f, -2, 0});
        auto& r = ground.AddComponent<SpriteRenderer>();
        r.shape = SpriteRenderer::Shape::Rect;
        r.size = {8, 1};
        r.color = i % 2 ? Color{90, 70, 60, 255} : Color{110, 85, 70, 255};
        ground.AddComponent<Collider2D>().size = {8, 1};
    }
    GameObject& ball = s.create("ball");
    ball.setPosition({-8, 2, 0});
    ball.AddComponent<Body2D>().fixedRotation = true;
    ball.AddComponent<Collider2D>().shape = Collider2D::Shape::Circle;
    auto& br = ball.AddComponent<SpriteRenderer>();
    br.shape = SpriteRenderer::Shape::Circle;
    br.color = {250, 200, 60, 255};
    br.sortingOrder = 1;
    auto& demo = ball.AddComponent<DemoBall>();

    GameObject& cam = s.create("vcam1");
    auto& v = cam.AddComponent<VirtualCamera>();
    v.follow = &ball;
    v.followOffset = {4, 1, 0};

    GameObject& canvas = s.create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& title = s.create("title", &canvas);
    auto& trt = title.AddComponent<RectTransform>();
    trt.setAnchors({0.5f, 0}, {0.5f, 0});
    trt.pivot = {0.5f, 0};
    trt.anchoredPosition = {0, 40};
    trt.sizeDelta = {1400, 120};
    auto& tt = title.AddComponent<Text>();
    tt.text = "Underrun engine parts";
    tt.fontSize = 72;
    tt.bold = true;

    GameObject& clock = s.create("clockLabel", &canvas);
    auto& crt = clock.AddComponent<RectTransform>();
    crt.setAnchors({0, 0}, {0, 0});
    crt.pivot = {0, 0};
    crt.anchoredPosition = {40, 40};
    crt.sizeDelta = {400, 80};
    auto& ct = clock.AddComponent<Text>();
    ct.alignX = -1;
    demo.label = &ct;

    GameObject& dial = uiBox(s, canvas, "dial", {1, 0}, {-40, 40}, {120, 120}, {80, 200, 255, 255});
    auto* img = dial.GetComponent<Image>();
    img->radialFill = true;
    demo.dial = img;

    GameObject& hop = uiBox(s, canvas, "Hop", {0.5f, 1}, {0, -60}, {320, 120}, {40, 40, 60, 230});
    // The capture refers to the component itself, not to the local name, so it still holds after
    // this function returns.
    hop.AddComponent<Button>().onClick = [&demo] { demo.hop = true; };
    GameObject& hopText = s.create("label", &hop);
    auto& hrt = hopText.AddComponent<RectTransform>();
    hrt.setAnchors({0, 0}, {1, 1});
    hrt.sizeDelta = {0, 0};
    hopText.AddComponent<Text>().text = "Hop";
}

}  // namespace scenes
