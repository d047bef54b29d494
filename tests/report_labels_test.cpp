// The report's labels: where the drawn text lies, whether it fits its rectangle, its panel (less
// the panel picture's frame) and the screen, and the texts keyed by path where names repeat.
#include <gtest/gtest.h>

#include <string>

#include "app/report.h"
#include "engine/text.h"
#include "engine_fixture.h"

using engine::GameObject;
using engine::Rect;
using engine::Vec2;

namespace {

// A rectangle of `size` centred at `at` (canvas units) under `parent`.
GameObject& box(engine::Scene& s, GameObject& parent, const std::string& name, Vec2 at, Vec2 size) {
    GameObject& o = s.create(name, &parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    // With both anchors on the same corner the rectangle does not stretch with its parent:
    // sizeDelta is its whole size, and anchoredPosition is measured from that corner.
    rt.setAnchors({0, 0}, {0, 0});
    rt.anchoredPosition = at;
    rt.sizeDelta = size;
    return o;
}

// labelIn() builds a scene, runs a frame and returns the only label in the report. The tests call
// it repeatedly, so each load must replace the scene before; leftover labels would break its count
// of one.
class ReportLabelsTest : public testsupport::EngineTest {
protected:
    // One label under a panel of 800x400 at the screen's centre whose picture has `frame`
    // texture pixels of frame on a 64-pixel texture (an eighth of 800 is 100 canvas units).
    nlohmann::json labelIn(Vec2 at, Vec2 size, const std::string& text, float frame, int alignX) {
        load([&](engine::Scene& s) {
            GameObject& canvas = s.create("Canvas");
            canvas.AddComponent<engine::Canvas>();
            // Centred on (960, 540), the panel covers 560 to 1360 across and 340 to 740 down. A
            // label at (x, y) in the panel therefore has its centre at (560 + x, 340 + y) on the
            // canvas.
            GameObject& panel = box(s, canvas, "panel", {960, 540}, {800, 400});
            auto& image = panel.AddComponent<engine::Image>();
            image.sprite.texture = eng.textures().add("plate", engine::Bitmap(64, 64));
            image.sprite.frame = frame;
            auto& t = box(s, panel, "label", at, size).AddComponent<engine::Text>();
            t.text = text;
            t.alignX = alignX;
        });
        frames(1);
        nlohmann::json labels = app::buildReport(eng)["labels"];
        EXPECT_EQ(labels.size(), 1u);
        return labels[0];
    }
};

// Each failing case breaks a limit that the ink has to keep, and the pair with "(0/10)" differs
// only in position, so the frame alone decides between them.
TEST_F(ReportLabelsTest, ALabelFitsWhenItsInkLiesInItsRectangleItsPanelAndTheScreen) {
    // Positions are inside the panel's own rectangle (0,0 is its top-left corner).
    struct Case {
        const char* what;
        Vec2 at, size;
        const char* text;
        float frame;
        // Worked through: the side label spans 610 to 910 in a panel 800 wide. The frame case
        // spans 550 to 750, inside the panel, but the frame takes the last 100 units, from 700 on.
        // The bottom label has its centre at 340 + 700 = 1040 and reaches 1090, past a canvas 1080
        // high.
        bool fits;
    } cases[] = {
        {"short text in a roomy label", {400, 200}, {600, 100}, "PLAY", 0, true},
        {"a line longer than its label",
         {400, 200},
         {200, 100},
         "A line of text far too long",
         0,
         false},
        {"a label running past its panel's side", {760, 200}, {300, 100}, "EDGE TEXT", 0, false},
        {"text on the panel picture's frame", {650, 200}, {200, 100}, "(0/10)", 8, false},
        {"the same text clear of the frame", {400, 200}, {200, 100}, "(0/10)", 8, true},
        {"a label hanging off the screen's bottom", {400, 700}, {200, 100}, "LOW", 0, false},
    };
    for (const Case& c : cases) {
        // Alignment 0 centres the text, so the ink spreads evenly to both sides of the label's
        // centre.
        nlohmann::json l = labelIn(c.at, c.size, c.text, c.frame, 0);
        EXPECT_EQ(l["fits"], c.fits) << c.what << ": " << l.dump();
        EXPECT_EQ(l["text"], c.text) << c.what;
        EXPECT_EQ(l["path"], "Canvas/panel/label") << c.what;
    }
}

TEST_F(ReportLabelsTest, TheInkSitsWhereTheTextIsAlignedInWindowPixels) {
    for (int alignX : {-1, 0, 1}) {
        nlohmann::json l = labelIn({400, 200}, {600, 100}, "MIDDLE", 0, alignX);
        // The gaps between the ink and the label's two sides. They are differences of report
        // values, so where the label itself lies on the screen does not matter.
        float left = l["ink"]["x"].get<float>() - l["x"].get<float>();
        float right = l["x"].get<float>() + l["w"].get<float>() -
                      (l["ink"]["x"].get<float>() + l["ink"]["w"].get<float>());
        // Rules out an empty ink box, whose gaps would say nothing about alignment.
        EXPECT_GT(l["ink"]["w"].get<float>(), 50) << alignX;
        EXPECT_LT(l["ink"]["h"].get<float>(), 48) << alignX;
        // Only the side the text is aligned to is held to a small gap. Centred text is judged by
        // its two gaps being equal to within 4 pixels, whatever their size.
        if (alignX < 0) {
            EXPECT_LT(left, 8) << l.dump();
        } else if (alignX > 0) {
            EXPECT_LT(right, 8) << l.dump();
        } else {
            EXPECT_NEAR(left, right, 4) << l.dump();
        }
    }
    // A label with no text is still listed, as labelIn() expects exactly one, but its ink has no
    // width.
    EXPECT_EQ(labelIn({400, 200}, {600, 100}, "", 0, 0)["ink"]["w"], 0);
}

TEST_F(ReportLabelsTest, LabelsThatShareANameAreKeyedByPathTheOthersByName) {
    load([&](engine::Scene& s) {
        GameObject& canvas = s.create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        // The three rows have different names and the label in each has the same one, so only the
        // path tells the labels apart. Row centres are 200 apart and rows 150 high, so they do not
        // overlap.
        for (int k = 1; k <= 3; ++k) {
            GameObject& row =
                box(s, canvas, "fila" + std::to_string(k), {960, 200.0f * k}, {800, 150});
            box(s, row, "contador", {400, 75}, {200, 100}).AddComponent<engine::Text>().text =
                "(0/" + std::to_string(k) + ")";
        }
        box(s, canvas, "titulo", {960, 900}, {800, 100}).AddComponent<engine::Text>().text =
            "CHALLENGES";
    });
    frames(1);
    nlohmann::json report = app::buildReport(eng);
    // Keyed by bare name, the three counters would share one key of the JSON object and two texts
    // would be lost. The title's name is unique and stays short.
    EXPECT_EQ(report["texts"], (nlohmann::json{{"Canvas/fila1/contador", "(0/1)"},
                                               {"Canvas/fila2/contador", "(0/2)"},
                                               {"Canvas/fila3/contador", "(0/3)"},
                                               {"titulo", "CHALLENGES"}}));
    EXPECT_EQ(report["labels"].size(), 4u);
}

}  // namespace
