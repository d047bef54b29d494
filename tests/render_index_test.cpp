// The index that lets drawing look only at the renderers near the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render.h"
#include "engine_fixture.h"

using engine::GameObject;
using engine::RendererIndex;
using engine::Scene;
using engine::SpriteRenderer;
using testsupport::EngineTest;

namespace {

class RendererIndexTest : public EngineTest {
protected:
    SpriteRenderer& box(Scene& s, const std::string& name, float x, float width = 1,
                        GameObject* parent = nullptr) {
        GameObject& o = s.create(name, parent);
        o.setPosition({x, 0, 0});
        auto& r = o.AddComponent<SpriteRenderer>();
        r.shape = SpriteRenderer::Shape::Rect;
        r.size = {width, 1};
        return r;
    }
    // Names of the renderers the index offers for a view from left to right.
    std::vector<std::string> near(float left, float right) {
        std::vector<SpriteRenderer*> found;
        eng.scene().rendererIndex().near(left, right, found);
        std::vector<std::string> names;
        for (SpriteRenderer* r : found)
            names.push_back(r->gameObject().name);
        std::sort(names.begin(), names.end());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(RendererIndexTest, OffersWhatIsNearTheViewWideOnesAlwaysAndFollowsMoves) {
    GameObject* block = nullptr;
    SpriteRenderer* far = nullptr;
    load([&](Scene& s) {
        box(s, "here", 2);
        far = &box(s, "far", 500);
        box(s, "background", 0, 3 * RendererIndex::kCell);  // reaches far from its object
        block = &s.create("block");
        block->setPosition({-300, 0, 0});
        box(s, "tile", -300, 1, block);
    });
    EXPECT_EQ(near(-10, 10), (Names{"background", "here"}));
    // Moving a parent moves what is under it; moving the object itself does too.
    block->setPosition({5, 0, 0});
    far->gameObject().setPosition({-4, 0, 0});
    EXPECT_EQ(near(-10, 10), (Names{"background", "far", "here", "tile"}));
    EXPECT_EQ(near(480, 520), (Names{"background"}));
    // Switched off, a renderer is not offered; switched on again, it is, where it is now.
    block->SetActive(false);
    EXPECT_EQ(near(-10, 10), (Names{"background", "far", "here"}));
    block->setPosition({500, 0, 0});
    block->SetActive(true);
    EXPECT_EQ(near(480, 520), (Names{"background", "tile"}));
}

TEST_F(RendererIndexTest, ACopyIsFiledOnItsOwnWhereItIsPlaced) {
    GameObject* original = nullptr;
    load([&](Scene& s) {
        original = &s.create("original");
        box(s, "piece", 0, 1, original);
    });
    GameObject& copy = eng.scene().instantiate(*original, {200, 0, 0}, 0);
    EXPECT_EQ(near(-10, 10), (Names{"piece"}));
    EXPECT_EQ(near(190, 210), (Names{"piece"}));
    eng.scene().destroy(copy);
    frames(1);
    EXPECT_EQ(near(190, 210), Names{});
    EXPECT_EQ(near(-10, 10), (Names{"piece"}));
}

}  // namespace
