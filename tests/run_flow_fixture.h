// The run scene with a menu to leave to, loaded with the run counters a test needs, and the steps
// and lookups the tests of one run share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ads/anuncios.h"
#include "content/BlockMaps.h"
#include "engine/cameras.h"
#include "run_fixture.h"

namespace testsupport {

constexpr float kStandY = -1.43f;  // where a second chance puts the runner

class RunFlowTest : public testsupport::RunTest {
protected:
    using RunTest::RunTest;
    void SetUp() override {
        RunTest::SetUp();
        // Somewhere to leave to; what the menu does is not under test here.
        eng.registerScene("Menu", [](engine::Scene&) {});
    }

    // Loads the run scene with these run counters in the saved state (flat course by default).
    void begin(int hasPlayed, int vecesPerdido,
               const std::vector<content::BlockMap>& blocks = onlyBlock(1)) {
        prefs->setInt("HasPlayed", hasPlayed);
        prefs->setInt("VecesPerdido", vecesPerdido);
        loadRun(blocks, false, false);
    }
    // Frames until `done` holds; the number of frames it took, or -1.
    int framesUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int i = 1; i <= maxFrames; ++i) {
            frames(1);
            if (done())
                return i;
        }
        return -1;
    }
    // Switches the runner off as a hazard does; the next frame handles the death.
    void die() {
        pc().ChocaConObstaculo();
        frames(1);
    }
    // Puts the paused runner at x and lets one frame turn it into the distance.
    void standAt(float x) {
        runner().setPosition({x, kStandY, 0});
        frames(1);
    }
    int audioCount(const std::string& action, const std::string& clip) const {
        int n = 0;
        for (const auto& e : eng.audioLog())
            if (e.action == action && e.clip == clip)
                ++n;
        return n;
    }
    int callCount(const std::string& call) const {
        int n = 0;
        for (const auto& c : ads.calls())
            n += c == call;
        return n;
    }
    engine::VirtualCamera* cam(engine::GameObject* o) {
        return o->GetComponent<engine::VirtualCamera>();
    }
    engine::VirtualCamera* live() { return eng.cameras().live(); }
    engine::CameraNoise& noise() { return *run().vcam1->GetComponent<engine::CameraNoise>(); }
    anuncios& adsController() { return *eng.scene().findFirst<anuncios>(); }
    // Every block holds the underworld entrance and, 6 m after it, the exit: the runner passes two
    // portals within a second, then the next pair 20 m on.
    static std::vector<content::BlockMap> portalPairs() {
        std::vector<content::BlockMap> course = onlyBlock(22);
        for (auto& b : course) {
            if (b.index == 1)
                continue;
            for (const auto& o : std::vector<content::BlockObject>(b.objects)) {
                if (o.kind == content::BlockObject::Kind::Portal) {
                    content::BlockObject out = o;
                    out.entrada = false;
                    out.area.x += 6;
                    out.name = "portal out";
                    b.objects.push_back(out);
                }
            }
        }
        return course;
    }
    // Loads the local service's test banner, as the ads controller would on a lucky run.
    void showBanner() {
        ads.showBanner("banner");
        ASSERT_TRUE(ads.bannerShowing());
    }
};

}  // namespace testsupport
