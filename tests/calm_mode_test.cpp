// Calm mode ("ReducedMotion" 1): the portal's flash is a fade with no jump in the picture's
// brightness, and a death does not shake the camera; a store without the key, or with anything
// but 1, plays as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/paint/canvas.h"
#include "engine/render.h"
#include "run_flow_fixture.h"
#include "save/SaveKeys.h"

namespace {

using engine::GameObject;
using testsupport::RunFlowTest;

// The store's "ReducedMotion" for a case: nothing (a store from before calm mode), or a value.
struct Store {
    const char* name;
    std::optional<int> reducedMotion;
    bool calm;
};
const Store kStores[] = {
    {"WithoutTheKey", std::nullopt, false},
    {"Off", 0, false},
    {"On", 1, true},
    {"MendedByHand", 7, false},
};

class CalmModeTest : public RunFlowTest, public ::testing::WithParamInterface<Store> {
protected:
    // A small window, so that painting every frame of a flash stays cheap.
    CalmModeTest() : RunFlowTest(engine::makeHeadlessPlatform(480, 270)) {}

    void setStore() {
        if (GetParam().reducedMotion)
            prefs->setInt(save::ReducedMotion.name, *GetParam().reducedMotion);
    }
    // Every block holds an exit of the underworld: a runner told it is inside meets one and
    // comes out, the backgrounds turning from the underworld's dark to the sky's light.
    static std::vector<content::BlockMap> exits() {
        std::vector<content::BlockMap> course = onlyBlock(22);
        for (auto& b : course)
            for (auto& o : b.objects)
                if (o.kind == content::BlockObject::Kind::Portal)
                    o.entrada = false;
        return course;
    }
    // The mean of every pixel's red, green and blue in what this frame shows, 0 to 255.
    double brightness() {
        engine::DrawList list;
        eng.buildDrawList(list);
        engine::Bitmap picture;
        EXPECT_TRUE(engine::paintToBitmap(list, eng.textures(), picture));
        double sum = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const engine::Color c = picture.get(x, y);
                sum += c.r + c.g + c.b;
            }
        return sum / (3.0 * picture.width * picture.height);
    }
};

// Out of the underworld at a portal, frame by frame at 60 a second: in calm mode the picture's
// mean brightness moves by at most 51 of 255 from one frame to the next, over a fade of at least
// half a second; otherwise the flash is the design's, opaque at once, and the jump is larger
// (which also shows that the frames measured hold the change of worlds).
TEST_P(CalmModeTest, ThePortalsFlashChangesTheBrightnessSlowlyOnlyInCalmMode) {
    setStore();
    begin(1, 1, exits());
    untilRunning();
    sceneController::inNether = true;
    frames(2);
    engine::Image& flash = *run().transicionNether;
    double last = brightness();
    ASSERT_GT(framesUntil([&] {
                  const bool on = flash.gameObject().activeSelf();
                  if (!on)
                      last = brightness();
                  return on;
              }),
              0);
    EXPECT_FALSE(sceneController::inNether);
    double largest = 0;
    int fading = 0;
    float strongest = 0;
    for (int i = 0; i < 130; ++i) {
        const double now = brightness();
        largest = std::max(largest, std::abs(now - last));
        last = now;
        if (flash.gameObject().activeSelf()) {
            fading += flash.alpha > 0.01f;
            strongest = std::max(strongest, flash.alpha);
        }
        frames(1);
    }
    if (GetParam().calm) {
        EXPECT_LE(largest, 51);
        EXPECT_GE(fading, 30) << "frames of the fade";
        EXPECT_LE(strongest, run().calmFlashAlpha);
    } else {
        EXPECT_GT(largest, 51);
        EXPECT_EQ(flash.color, (engine::Color{190, 70, 255, 255})) << "the design's flash";
    }
}

// Only calm mode keeps a death from shaking the camera.
TEST_P(CalmModeTest, ADeathShakesTheCameraUnlessCalm) {
    setStore();
    begin(1, 1);
    runAndDie();
    frames(1);
    const float shaking = noise().amplitudeGain;
    EXPECT_EQ(shaking, GetParam().calm ? 0 : run().ShakeAmplitude);
    seconds(run().ShakeDuration + 0.1);
    EXPECT_EQ(noise().amplitudeGain, 0);
    EXPECT_FALSE(prefs->hasKey(save::ReducedMotion.name) && !GetParam().reducedMotion)
        << "a run writes no ReducedMotion of its own";
}

INSTANTIATE_TEST_SUITE_P(Stores, CalmModeTest, ::testing::ValuesIn(kStores),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
