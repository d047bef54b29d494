/*
 * Builds a headless engine whose run scene gets its blocks from a layer component rather than from
 * the pools. The constructor sets the saved values, resets the process flags, registers the scene
 * and loads it; the scene's bot hook then adds the layer and fixes the runner's speed. From there
 * each call to frame() moves the game on by one frame, and the layer puts down the next block once
 * the runner is near enough. The accessors look the runner and the layer up in the current scene
 * on each call.
 */
#include "dev/CourseRun.h"

#include <cassert>

#include "course/IPooledObject.h"
#include "engine/physics2d.h"
#include "run/sceneController.h"
#include "runner/moverRB.h"
#include "runner/playerController.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "scenes/CourseBuild.h"
#include "scenes/RunScene.h"
#include "scenes/RunSettings.h"

namespace dev {
namespace {

namespace run = scenes::run;

constexpr float kCourseStart = -7;  // where the course's first block begins (puntero's start)

// Lays the course's blocks as the pools hand them out: a copy made at the start, switched on and
// put in place when the runner comes within its slot's distance, its walker put back where the
// map has it.
class CourseLayer : public engine::ComponentOf<CourseLayer> {
public:
    std::vector<engine::GameObject*> templates;
    std::vector<float> layAhead;
    engine::GameObject* runner = nullptr;
    std::vector<engine::GameObject*> copies;

    // Makes one copy per slot, in course order, so an index into copies is also the slot number.
    void Start() override {
        for (engine::GameObject* t : templates) {
            engine::GameObject& copy = scene().instantiate(*t);
            copy.SetActive(false);
            copies.push_back(&copy);
        }
    }
    void Update() override {
        if (!runner->activeSelf())
            return;
        // Slots are laid strictly in order, and a slot that is not yet due holds back those after
        // it. Being a loop, it can lay several in one frame, as when the first blocks are all
        // within reach at the start.
        while (next_ < copies.size() && CourseRun::slotLeft(static_cast<int>(next_)) <
                                            runner->position().x + layAhead[next_])
            lay(next_++);
    }

private:
    void lay(size_t i) {
        engine::GameObject* copy = copies[i];
        copy->SetActive(false);
        copy->SetActive(true);
        // A block's position is its centre, hence half a width added to the slot's left edge.
        copy->setPosition(
            {CourseRun::slotLeft(static_cast<int>(i)) + run::kBlockWidth / 2.0f, 0, 0});
        for (auto& c : copy->components()) {
            if (auto* pooled = dynamic_cast<IPooledObject*>(c.get())) {
                pooled->OnObjectSpawn();
                break;
            }
        }
    }
    size_t next_ = 0;
};

}  // namespace

float CourseRun::slotLeft(int slot) {
    return kCourseStart + static_cast<float>(slot * run::kBlockWidth);
}

CourseRun::CourseRun(const std::vector<CourseSlot>& course, int speed)
    : platform_(engine::makeHeadlessPlatform(1920, 1080)), prefs_(engine::Prefs::open(":memory:")) {
    // A player who has played before: straight to the countdown, without sound.
    prefs_->setInt("HasPlayed", 1);
    prefs_->setInt("VecesPerdido", 1);
    prefs_->setInt("Sonido", 0);
    prefs_->setInt("Musica", 0);
    save::flags = {};
    engine_ = std::make_unique<engine::Engine>(*platform_, *prefs_, ads_, 1);
    // The maps are copied, so the scene callback reads them from this object and not through the
    // caller's pointers. Each slot's map must be non-null.
    for (const CourseSlot& slot : course)
        maps_.push_back(*slot.map);
    std::vector<float> ahead;
    for (const CourseSlot& slot : course)
        ahead.push_back(slot.layAhead);
    engine_->registerScene("Run", [this, ahead, speed](engine::Scene& s) {
        scenes::RunSceneOptions o;
        // No pools: the course is laid by the layer below, block by block as asked.
        o.bot = [this, ahead, speed](engine::Scene& scene, engine::GameObject& runner) {
            auto& layer = scene.create("courseLayer").AddComponent<CourseLayer>();
            for (const content::BlockMap& map : maps_)
                layer.templates.push_back(&scenes::buildBlockTemplate(scene, map));
            layer.layAhead = ahead;
            layer.runner = &runner;
            auto* pc = runner.GetComponent<playerController>();
            pc->velocidad = speed;
            pc->segundoHastaIncremento = 1e6f;  // the speed stays
        };
        scenes::buildRunScene(s, o);
    });
    engine_->loadScene("Run");
}

CourseRun::~CourseRun() = default;

// One frame runs before pausa is first read, then at most 60 * 20 = 1200 more. Reaching that bound
// also ends the wait, so pausa can still be set on return.
void CourseRun::untilRunning() {
    frame();
    for (int i = 0; i < 60 * 20 && save::flags.pausa; ++i)
        frame();
}

void CourseRun::frame(int press) {
    if (press)
        engine_->pushKey(engine::Key::Space, press > 0);
    engine_->frame();
    ++frames_;
}

engine::GameObject& CourseRun::runner() {
    return *engine_->scene().findFirst<sceneController>()->jugador;
}

playerController& CourseRun::pc() {
    return *runner().GetComponent<playerController>();
}

bool CourseRun::alive() {
    return runner().activeSelf() && !save::flags.stuck;
}

float CourseRun::velocityY() {
    return runner().GetComponent<engine::Body2D>()->velocity().y;
}

// Null for a slot outside the course, or before the layer has started. A copy exists from the
// layer's start on, so a non-null result does not mean the block has been laid.
engine::GameObject* CourseRun::copyOf(int slot) {
    auto* layer = engine_->scene().findFirst<CourseLayer>();
    if (!layer || slot < 0 || static_cast<size_t>(slot) >= layer->copies.size())
        return nullptr;
    return layer->copies[static_cast<size_t>(slot)];
}

std::vector<moverRB*> CourseRun::walkersOf(int slot) {
    engine::GameObject* copy = copyOf(slot);
    if (!copy)
        return {};
    return copy->GetComponentsInChildren<moverRB>(true);
}

}  // namespace dev
