// The block checker: whether a block can be cleared at each speed, and how. Each hazard is met
// in the real run scene (dev/CourseRun.h) and jumped at every take-off frame that might clear it,
// once with a tap and once with the finger held to the top of the arc; the game's own frame and
// physics steps decide what clears. From the first hazard on, the runner goes on from the jump
// that landed first (the one that leaves the most room), as the player bot does.
#pragma once

#include <string>
#include <vector>

#include "content/BlockMaps.h"
#include "dev/CourseRun.h"
#include "engine/types.h"
#include "scenes/RunSettings.h"

namespace dev {

inline constexpr int kCheckFrameRate = 60;

// A take-off, measured before the hazard: the time until the runner's front would reach it at
// the speed the two close, and the ground between them (negative once the front is past its
// near edge, over a pit).
struct TakeOff {
    float ms = 0;
    float metres = 0;
};

// The take-off frames from which one jump of a kind gets the runner past a hazard alive.
struct Window {
    bool clears = false;
    int first = 0, last = 0;  // frames of the run
    TakeOff earliest, latest;
    // The runner's centre, a frame apart, from the press of the earliest and the latest
    // take-off to the landing past the hazard.
    std::vector<engine::Vec2> earliestPath, latestPath;
    // The hazard's box when the runner went over it on those two jumps (a walker walks on).
    engine::Rect earliestPassed, latestPassed;
    // How long the window stays open: from the first frame that clears to the end of the last.
    float ms() const { return clears ? (last - first + 1) * 1000.0f / kCheckFrameRate : 0; }
};

struct HazardCheck {
    std::string name;           // the object's name in the map
    std::string kind;           // obstacle, lava, walker, stuck
    int slot = 0;               // which block of the checked course holds it
    float left = 0, right = 0;  // its area where the map has it, world metres
    // "tap", "hold", "no jump" (the runner goes past on the ground), "with NAME" (the jump over
    // an earlier hazard also cleared this one), or "none" (nothing clears it)
    std::string needs;
    Window tap, hold;
    // Where its block was laid: the runner this far from the block's left edge. A walker is met
    // further along its walk the earlier its block was laid.
    float laidAhead = 0;
    // Where the runner stood again after the jump the check went on from (world x).
    float landingX = 0;
    // The wider of the two windows: the player's room, whichever jump it takes.
    float roomMs() const;
    bool needsJump() const { return needs == "tap" || needs == "hold"; }
    // The runner's x at the earliest and at the latest take-off of either window (world x);
    // only for a hazard that needs a jump.
    float earliestTakeOff() const;
    float latestTakeOff() const;
};

struct SpeedCheck {
    int speed = 0;
    bool clears = true;
    std::vector<HazardCheck> hazards;  // in the order the runner meets them
    std::string fault;                 // the hazard nothing clears, when one does not
    // The narrowest room of any hazard that needs a jump, and which; 0 and empty for none.
    float narrowestMs = 0;
    std::string narrowest;
};

struct BlockCheck {
    const content::BlockMap* map = nullptr;
    std::vector<SpeedCheck> speeds;
};

// A block after another, as the course can lay them, at one speed.
struct SeamCheck {
    int after = 0, before = 0;  // block indices: `before` follows `after`
    int speed = 0;
    bool clears = true;
    std::string fault;
    // Played as a pair (else told from the two blocks' own checks: the runner is back on flat
    // ground before the second block's first window opens, and its walkers are met inside it).
    bool played = false;
    // From where the runner stands again after the last jump of `after` to the latest take-off
    // over the first hazard of `before`: the room the seam leaves. None when either needs no
    // jump.
    bool hasRoom = false;
    float roomMs = 0, roomMetres = 0;
    SpeedCheck result;  // of the pair, when played
};

// The seam of `first` then `second` at the speed of their own checks, played as a pair when
// their checks cannot tell it.
SeamCheck checkSeam(const content::BlockMap& first, const SpeedCheck& firstAlone,
                    const content::BlockMap& second, const SpeedCheck& secondAlone,
                    const content::BlockMap& start);

// Checks `map` at `speed`: every phase of its walkers, the worst one counting.
SpeedCheck checkBlock(const content::BlockMap& map, const content::BlockMap& filler, int speed);
// Plays `first` followed by `second` at `speed`: the last hazard of `first` and the hazards of
// `second`'s first part are measured, met after each other.
SpeedCheck playSeam(const content::BlockMap& first, const content::BlockMap& second,
                    const content::BlockMap& filler, int speed);

// The course a check plays: the start block, flat ground, then the checked blocks from
// kCheckedSlot on (laid when the runner comes `layAhead` metres from them), then flat ground.
inline constexpr int kCheckedSlot = 3;
std::vector<CourseSlot> checkCourse(const std::vector<const content::BlockMap*>& checked,
                                    const content::BlockMap& start, const content::BlockMap& flat,
                                    float layAhead);
// The start block's ground without its objects.
content::BlockMap flatGround(const content::BlockMap& start);
// The course's own rule: a block is laid when the runner comes this close.
inline constexpr float kLaidAtHorizon = scenes::run::kGenerationDistance + scenes::run::kSafeZone;

}  // namespace dev
