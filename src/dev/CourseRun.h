// One run of the real run scene, headless, over a course of blocks laid in a row of the caller's
// choosing: the runner, its jump and its physics step are the game's own, and so are the blocks
// with their hazards and walkers. The block checker plays its trial jumps in it.
#pragma once

#include <memory>
#include <vector>

#include "content/BlockMaps.h"
#include "engine/ads.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/prefs.h"

class playerController;
class sceneController;
class moverRB;

namespace dev {

struct CourseSlot {
    const content::BlockMap* map = nullptr;
    // The block is laid (handed out, its walkers set going) when the runner comes this close to
    // its left edge. The course's own rule lays it at the generation horizon.
    float layAhead = 0;
};

class CourseRun {
public:
    // The blocks laid from x = -7 on, one a block width after the other, the first one being
    // where the runner starts; the runner at `speed`, kept there.
    CourseRun(const std::vector<CourseSlot>& course, int speed);
    ~CourseRun();
    CourseRun(const CourseRun&) = delete;
    CourseRun& operator=(const CourseRun&) = delete;

    // Frames until the countdown has let the runner go.
    void untilRunning();
    // One frame, with Space going down or up before it when asked.
    void frame(int press = 0);  // +1 down, -1 up, 0 neither

    engine::Engine& engine() { return *engine_; }
    engine::GameObject& runner();
    playerController& pc();
    bool alive();  // not off (dead) nor stuck
    float velocityY();
    int frames() const { return frames_; }

    // Where block `slot` of the course begins, in world x.
    static float slotLeft(int slot);
    // The walkers of block `slot` once laid, in the order of the map's objects.
    std::vector<moverRB*> walkersOf(int slot);
    engine::GameObject* copyOf(int slot);

private:
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<engine::Prefs> prefs_;
    engine::LocalAdService ads_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<content::BlockMap> maps_;
    int frames_ = 0;
};

}  // namespace dev
