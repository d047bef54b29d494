// Block maps: the layout rules every real block keeps (fair ends and spacing, no open pits,
// challenge triggers over hazards, crossable at every speed).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "block_map_fixture.h"
#include "content/BlockMaps.h"
#include "scenes/RunSettings.h"

namespace {

using content::BlockMap;
using content::BlockObject;
using nlohmann::json;
using Kind = BlockObject::Kind;
namespace run = scenes::run;
namespace terrain = content::terrain;
using testsupport::BlockMapFiles;
using testsupport::groundLayer;
using testsupport::kBlocksDir;
using testsupport::kEps;
using testsupport::property;
using testsupport::rectObject;
using testsupport::validMap;

// ---------------------------------------------------------------------------------------------
// The layout rules of the real blocks

constexpr float kEndMargin = 3;       // flat ground at both ends of a block
constexpr float kMaxHazardWidth = 3;  // at ground level
constexpr float kMaxObstacleHeight = 1.5f;
constexpr float kMinHazardGap = 6;  // flat ground between two hazards
constexpr float kQuestTop = 4;
constexpr float kQuestOverObstacle = 0.6f;
constexpr float kQuestOverPit = 0.8f;
constexpr int kStuckPitWidth = 2;
constexpr float kLavaBelowSurface = 1;
constexpr float kPortalWidth = 2, kPortalHeight = 3;
constexpr float kWorldGravity = 9.81f;  // the physics world's default gravity
constexpr int kGroundRow = static_cast<int>(run::kMapTop - run::kGroundTop);
constexpr float kMapBottom = run::kMapTop - run::kMapRows;
constexpr float kStuckFloor = run::kMapTop - (run::kMapRows - 1);

enum class Column { Ground, LavaPit, StuckPit, Broken };

// x measured from the block's left edge.
float left(const BlockObject& o) {
    return o.area.x + run::kBlockWidth / 2.0f;
}
float right(const BlockObject& o) {
    return left(o) + o.area.w;
}
float top(const BlockObject& o) {
    return o.area.y + o.area.h;
}

Column column(const BlockMap& b, int c) {
    auto solid = [&](int row) { return b.ground[row * b.width + c] != 0; };
    for (int row = 0; row < kGroundRow; ++row)
        if (solid(row))
            return Column::Broken;  // nothing floats above the ground
    int filled = 0;
    for (int row = kGroundRow; row < b.height; ++row)
        filled += solid(row);
    if (filled == b.height - kGroundRow)
        return Column::Ground;
    if (filled == 0)
        return Column::LavaPit;
    bool onlyFloor = filled == 1 && solid(b.height - 1);
    return onlyFloor ? Column::StuckPit : Column::Broken;
}

struct Pit {
    int first, columns;
    Column kind;
};

std::vector<Pit> pits(const BlockMap& b) {
    std::vector<Pit> result;
    for (int c = 0; c < b.width; ++c) {
        Column kind = column(b, c);
        if (kind == Column::Ground)
            continue;
        if (!result.empty() && result.back().first + result.back().columns == c &&
            result.back().kind == kind)
            ++result.back().columns;
        else
            result.push_back({c, 1, kind});
    }
    return result;
}

// How a walker's encounter with the runner can go: it starts walking when its block is laid, with
// the runner kGenerationDistance + kSafeZone behind the block's left edge (less up to one frame's
// run), at any whole speed up to the top one, its own speed somewhat below velocidad if its
// contact with the ground drags.
struct Encounter {
    int speed;
    float lead;         // runner's distance behind the block's left edge when the walker starts
    float walkerSpeed;  // m/s, leftwards
};

std::vector<Encounter> encounters(const BlockObject& walker) {
    std::vector<Encounter> result;
    const float lead = run::kGenerationDistance + run::kSafeZone;
    for (int v = run::kStartSpeed; v <= run::kTopSpeed; ++v)
        for (float l : {lead, lead - v / 60.0f})
            for (float drag : {1.0f, 0.9f})
                result.push_back({v, l, -walker.velocidad * drag});
    return result;
}

// Where, along the block, the walker is when the runner reaches it: the span of its rect over
// every encounter.
std::pair<float, float> meetingSpan(const BlockObject& walker) {
    float lo = 1e9f, hi = -1e9f;
    for (const Encounter& e : encounters(walker)) {
        float t = (left(walker) + e.lead - run::kRunnerWidth / 2) / (e.speed + e.walkerSpeed);
        float at = left(walker) - e.walkerSpeed * t;
        lo = std::min(lo, at);
        hi = std::max(hi, at + walker.area.w);
    }
    return {lo, hi};
}

struct Hazard {
    float left, right;
    std::string what;
    bool moving = false;  // a walker: the span is where it may be met, not its size
};

// Every hazard at ground level, left to right: obstacles, pits, and walkers where they are met.
std::vector<Hazard> hazards(const BlockMap& b) {
    std::vector<Hazard> result;
    for (const Pit& p : pits(b))
        result.push_back(
            {float(p.first), float(p.first + p.columns), fmt::format("pit at column {}", p.first)});
    for (const BlockObject& o : b.objects) {
        if (o.kind == Kind::Obstacle)
            result.push_back({left(o), right(o), o.name});
        if (o.kind == Kind::Walker) {
            auto [lo, hi] = meetingSpan(o);
            result.push_back({lo, hi, o.name + " where it is met", true});
        }
    }
    std::sort(result.begin(), result.end(),
              [](const Hazard& a, const Hazard& b) { return a.left < b.left; });
    return result;
}

class RealBlocks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        blocks = new std::vector<BlockMap>(content::loadAllBlocks(kBlocksDir, run::kBlockWidth));
    }
    static void TearDownTestSuite() {
        delete blocks;
        blocks = nullptr;
    }
    static std::vector<BlockMap>* blocks;

    static std::vector<const BlockObject*> ofKind(const BlockMap& b, Kind kind) {
        std::vector<const BlockObject*> result;
        for (const BlockObject& o : b.objects)
            if (o.kind == kind)
                result.push_back(&o);
        return result;
    }
};
std::vector<BlockMap>* RealBlocks::blocks = nullptr;

TEST_F(RealBlocks, GroundIsSolidOrAPitWithLavaOrAStuckFloor) {
    for (const BlockMap& b : *blocks) {
        SCOPED_TRACE(b.file);
        for (int c = 0; c < b.width; ++c)
            EXPECT_NE(column(b, c), Column::Broken) << "column " << c;
        // Surface ground is grass over dirt (stone at the bottom), underworld ground netherrack.
        std::set<int> tops = {b.underworld ? terrain::kNetherrackTop : terrain::kGrassTop};
        std::set<int> below = b.underworld ? std::set<int>{terrain::kNetherrack, terrain::kStone}
                                           : std::set<int>{terrain::kDirt, terrain::kStone};
        for (int row = kGroundRow; row < b.height; ++row)
            for (int c = 0; c < b.width; ++c)
                if (int tile = b.ground[row * b.width + c]) {
                    bool surfaceTile = column(b, c) == Column::Ground && row == kGroundRow;
                    EXPECT_TRUE((surfaceTile ? tops : below).count(tile))
                        << "tile " << tile << " at column " << c << ", row " << row;
                }

        std::vector<const BlockObject*> lava = ofKind(b, Kind::Lava);
        std::vector<const BlockObject*> stuck = ofKind(b, Kind::Stuck);
        std::size_t lavaPits = 0, stuckPits = 0;
        for (const Pit& p : pits(b)) {
            SCOPED_TRACE(fmt::format("pit at column {}", p.first));
            auto fills = [&](const BlockObject* o) {
                return std::abs(left(*o) - p.first) < kEps &&
                       std::abs(right(*o) - (p.first + p.columns)) < kEps;
            };
            if (p.kind == Column::LavaPit) {
                ++lavaPits;
                auto it = std::find_if(lava.begin(), lava.end(), fills);
                ASSERT_TRUE(it != lava.end()) << "an open pit: no lava fills it";
                EXPECT_NEAR((*it)->area.y, kMapBottom, kEps);
                EXPECT_NEAR(top(**it), run::kGroundTop - kLavaBelowSurface, kEps);
            } else {
                ++stuckPits;
                EXPECT_EQ(p.columns, kStuckPitWidth);
                auto it = std::find_if(stuck.begin(), stuck.end(), fills);
                ASSERT_TRUE(it != stuck.end()) << "a stuck pit without a stuck area";
                EXPECT_NEAR((*it)->area.y, kStuckFloor, kEps);
            }
        }
        // No lava or stuck area away from a pit.
        EXPECT_EQ(lava.size(), lavaPits);
        EXPECT_EQ(stuck.size(), stuckPits);
    }
}

TEST_F(RealBlocks, EndsAreFlatAndHazardsAreSmallAndSpacedOut) {
    for (const BlockMap& b : *blocks) {
        SCOPED_TRACE(b.file);
        for (const BlockObject& o : b.objects) {
            SCOPED_TRACE(o.name);
            if (o.kind == Kind::Obstacle || o.kind == Kind::Walker) {
                EXPECT_NEAR(o.area.y, run::kGroundTop, kEps) << "stands on the ground";
                EXPECT_LE(o.area.h, kMaxObstacleHeight + kEps);
                EXPECT_LE(o.area.w, kMaxHazardWidth + kEps);
            }
            EXPECT_GE(left(o), kEndMargin - kEps);
            EXPECT_LE(right(o), b.width - kEndMargin + kEps);
        }
        std::optional<float> previous;  // the right edge of the hazard before
        for (const Hazard& h : hazards(b)) {
            SCOPED_TRACE(h.what);
            if (!h.moving) {
                EXPECT_LE(h.right - h.left, kMaxHazardWidth + kEps);
            }
            if (previous) {
                EXPECT_GE(h.left - *previous, kMinHazardGap - kEps);
            } else {
                EXPECT_GE(h.left, kEndMargin - kEps);
            }
            EXPECT_LE(h.right, b.width - kEndMargin + kEps);
            previous = h.right;
        }
    }
}

TEST_F(RealBlocks, OnlyAJumpOverAHazardReachesItsChallengeTrigger) {
    for (const BlockMap& b : *blocks) {
        SCOPED_TRACE(b.file);
        std::vector<const BlockObject*> quests = ofKind(b, Kind::Quest);
        std::set<const BlockObject*> matched;
        auto expectColumn = [&](const std::string& what, float l, float r, float lowest, int type) {
            SCOPED_TRACE(what);
            auto it = std::find_if(quests.begin(), quests.end(), [&](const BlockObject* q) {
                return std::abs(left(*q) - l) < kEps && std::abs(right(*q) - r) < kEps;
            });
            ASSERT_TRUE(it != quests.end()) << "no challenge trigger over it";
            const BlockObject& q = **it;
            matched.insert(&q);
            EXPECT_EQ(q.quest, type);
            EXPECT_NEAR(top(q), kQuestTop, kEps);
            EXPECT_GE(q.area.y, lowest - kEps);
            // A runner standing or running on the ground never reaches it.
            EXPECT_GT(q.area.y, run::kGroundTop + run::kRunnerHeight + 0.1f);
        };
        for (const BlockObject* o : ofKind(b, Kind::Obstacle))
            expectColumn(o->name, left(*o), right(*o), top(*o) + kQuestOverObstacle, 3);
        for (const Pit& p : pits(b))
            expectColumn(fmt::format("pit at column {}", p.first), p.first, p.first + p.columns,
                         run::kGroundTop + kQuestOverPit, p.kind == Column::LavaPit ? 4 : 3);
        for (const BlockObject* portal : ofKind(b, Kind::Portal)) {
            if (!portal->entrada)
                continue;
            auto it = std::find_if(quests.begin(), quests.end(), [&](const BlockObject* q) {
                return q->quest == 5 && std::abs(left(*q) - left(*portal)) < kEps &&
                       std::abs(right(*q) - right(*portal)) < kEps &&
                       q->area.y <= portal->area.y + kEps && top(*q) >= top(*portal) - kEps;
            });
            ASSERT_TRUE(it != quests.end()) << "the entrance portal has no trigger over its height";
            matched.insert(*it);
        }
        EXPECT_EQ(matched.size(), quests.size()) << "a challenge trigger over no hazard";
    }
}

TEST_F(RealBlocks, WalkersCarryTheirChallengeTypeAndHaveFlatGroundToWalkOn) {
    const std::map<std::string, int> riderType = {{"creeper", 2}, {"skeleton", 6}};
    for (const BlockMap& b : *blocks) {
        SCOPED_TRACE(b.file);
        for (const BlockObject* w : ofKind(b, Kind::Walker)) {
            SCOPED_TRACE(w->name);
            EXPECT_EQ(w->quest, riderType.at(w->look));
            EXPECT_LT(w->velocidad, 0) << "walks towards the runner";
            EXPECT_EQ(w->look == "skeleton", b.underworld);
            // It walks over flat ground, with no obstacle, up to where it is met and further.
            EXPECT_GE(left(*w), 12 - kEps);
            for (int c = 0; c < std::ceil(right(*w)); ++c)
                EXPECT_EQ(column(b, c), Column::Ground) << "column " << c;
            for (const BlockObject* o : ofKind(b, Kind::Obstacle))
                EXPECT_GT(left(*o), right(*w)) << o->name << " is in its way";
        }
    }
}

TEST_F(RealBlocks, PortalsLeadIntoTheUnderworldOn22AndOutOn28) {
    for (const BlockMap& b : *blocks) {
        SCOPED_TRACE(b.file);
        bool underworld = (b.index >= 23 && b.index <= 26) || b.index == 28;
        EXPECT_EQ(b.underworld, underworld);
        std::vector<const BlockObject*> portals = ofKind(b, Kind::Portal);
        if (b.index != 22 && b.index != 28) {
            EXPECT_TRUE(portals.empty());
            continue;
        }
        ASSERT_EQ(portals.size(), 1u);
        const BlockObject& p = *portals[0];
        EXPECT_EQ(p.entrada, b.index == 22);
        EXPECT_NEAR(p.area.x, -kPortalWidth / 2, kEps) << "at the block's centre";
        EXPECT_NEAR(p.area.w, kPortalWidth, kEps);
        EXPECT_NEAR(p.area.y, run::kGroundTop, kEps) << "standing on the ground";
        EXPECT_NEAR(p.area.h, kPortalHeight, kEps);
    }
    EXPECT_TRUE(blocks->front().objects.empty()) << "the start block holds nothing";
    EXPECT_TRUE(pits(blocks->front()).empty());
}

TEST_F(RealBlocks, EveryBlockHasItsOwnLayout) {
    std::map<std::string, int> seen;
    for (const BlockMap& b : *blocks) {
        std::string layout;
        for (int tile : b.ground)
            layout += std::to_string(tile) + ",";
        for (const BlockObject& o : b.objects)
            layout += fmt::format("|{} {} {:.2f} {:.2f} {:.2f} {:.2f} {}", int(o.kind), o.look,
                                  o.area.x, o.area.y, o.area.w, o.area.h, o.solid);
        auto [it, fresh] = seen.emplace(layout, b.index);
        EXPECT_TRUE(fresh) << "block " << b.index << " is laid out like block " << it->second;
    }
}

// A jump as the runner makes it: rising under its own gravity while the finger is held, under
// SaltoBajo more once it is lifted, and falling under Caida more. Lifting the finger early gives a
// lower, shorter jump.
class Arc {
public:
    explicit Arc(float release) {
        const float g = kWorldGravity;
        const float held = g * run::kRunnerGravityScale;
        const float lifted = held + g * (run::kLowJumpFactor - 1);
        fall_ = held + g * (run::kFallFactor - 1);
        release_ = std::min(release, run::kJumpSpeed / held);
        releaseSpeed_ = run::kJumpSpeed - held * release_;
        releaseHeight_ = run::kJumpSpeed * release_ - held * release_ * release_ / 2;
        held_ = held;
        lifted_ = lifted;
        apexTime_ = release_ + releaseSpeed_ / lifted;
        apex_ = releaseHeight_ + releaseSpeed_ * releaseSpeed_ / (2 * lifted);
    }
    float apexTime() const { return apexTime_; }
    float height(float t) const {
        if (t <= release_)
            return run::kJumpSpeed * t - held_ * t * t / 2;
        if (t <= apexTime_) {
            float u = t - release_;
            return releaseHeight_ + releaseSpeed_ * u - lifted_ * u * u / 2;
        }
        float u = t - apexTime_;
        return apex_ - fall_ * u * u / 2;
    }

private:
    float held_, lifted_, fall_, release_, releaseSpeed_, releaseHeight_, apexTime_, apex_;
};

// From the lowest jump (finger lifted at once) to the full one.
const std::vector<Arc> kAnyJump = {Arc(0), Arc(0.1f), Arc(0.2f), Arc(0.3f), Arc(1)};
const std::vector<Arc> kFullJump = {Arc(1)};

bool overlaps(const engine::Rect& a, float l, float r, float bottom, float topY) {
    return l < a.x + a.w && a.x < r && bottom < a.y + a.h && a.y < topY;
}

// Whether a runner at `speed`, jumping at moments and with finger lifts of its choosing, crosses
// the block from its left edge to its right one without touching anything deadly or falling into
// a pit. The runner is taken as its collider's bounding box.
bool crossable(const BlockMap& b, const Encounter& e, const std::vector<Arc>& jumps = kAnyJump) {
    const float step = 0.05f, half = run::kRunnerWidth / 2, width = float(b.width);
    const int cells = static_cast<int>(std::lround(width / step));
    auto supported = [&](float x) {
        return x < 0 || x >= width || column(b, static_cast<int>(x)) == Column::Ground;
    };
    // Deadly at the runner's x, its bottom y, time since the walkers started.
    auto hits = [&](float x, float bottom, float t) {
        float l = x - half, r = x + half, topY = bottom + run::kRunnerHeight;
        for (const BlockObject& o : b.objects) {
            engine::Rect area = o.area;
            area.x = left(o);
            switch (o.kind) {
                case Kind::Obstacle:
                    if (!o.solid) {  // a solid one also blocks the way: keep clear of all of it
                        area = content::obstacleDeadlyArea(o);
                        area.x += width / 2;
                    }
                    break;
                case Kind::Walker:
                    area.x -= e.walkerSpeed * t;
                    break;
                case Kind::Lava:
                case Kind::Stuck:
                    break;
                case Kind::Portal:
                case Kind::Quest:
                    continue;
            }
            if (overlaps(area, l, r, bottom, topY))
                return true;
        }
        return false;
    };
    auto timeAt = [&](float x) { return (x + e.lead) / e.speed; };
    std::vector<bool> reached(cells + 1, false);
    reached[0] = true;
    for (int i = 0; i <= cells; ++i) {
        if (!reached[i])
            continue;
        if (i == cells)
            return true;
        float x0 = i * step;
        if (supported(x0 + step) && !hits(x0 + step, run::kGroundTop, timeAt(x0 + step)))
            reached[i + 1] = true;
        for (const Arc& arc : jumps) {
            for (float t = 0.005f;; t += 0.005f) {
                float x = x0 + e.speed * t, y = arc.height(t);
                if (t > arc.apexTime() && y <= 0) {
                    if (!supported(x))
                        break;  // into a pit
                    if (x >= width)
                        return true;
                    reached[std::max(i + 1, static_cast<int>(std::lround(x / step)))] = true;
                    break;
                }
                if (hits(x, run::kGroundTop + y, timeAt(x0) + t))
                    break;
            }
        }
    }
    return false;
}

TEST_F(RealBlocks, EveryBlockCanBeCrossedAtEverySpeedWithOneJumpPerHazard) {
    for (const BlockMap& b : *blocks) {
        SCOPED_TRACE(b.file);
        std::vector<Encounter> cases;
        for (const BlockObject* w : ofKind(b, Kind::Walker))
            cases = encounters(*w);
        if (cases.empty())
            for (int v = run::kStartSpeed; v <= run::kTopSpeed; ++v)
                cases.push_back({v, run::kGenerationDistance + run::kSafeZone, 0});
        // Up to the medium blocks a held finger (full jumps only) gets through.
        bool fullJumps = b.index <= 11;
        for (const Encounter& e : cases)
            EXPECT_TRUE(crossable(b, e, fullJumps ? kFullJump : kAnyJump))
                << "speed " << e.speed << ", lead " << e.lead << ", walker " << e.walkerSpeed;
    }
}

// The crossing check itself: it must refuse what no jump can clear.
TEST_F(BlockMapFiles, TheCrossingCheckRefusesAnUnclearableBlock) {
    const int px = run::kTilePixels;
    json map = validMap();
    json& data = groundLayer(map)["data"];
    json& objects = map["layers"][1]["objects"];
    objects = json::array();
    // A lava pit 8 m wide: beyond a full jump at the slowest speed (about 7 m), within one at the
    // top speed (about 10 m).
    for (int row = kGroundRow; row < run::kMapRows; ++row)
        for (int c = 6; c < 14; ++c)
            data[row * run::kBlockWidth + c] = 0;
    objects.push_back(rectObject(1, "lava", "lava", 6 * px, 9 * px, 8 * px, 3 * px));
    BlockMap wide = load(map);
    EXPECT_FALSE(crossable(wide, {run::kStartSpeed, 40, 0}));
    EXPECT_TRUE(crossable(wide, {run::kTopSpeed, 40, 0}));

    // A wall of crates taller than the jump.
    map = validMap();
    map["layers"][1]["objects"] = {rectObject(1, "crate", "obstacle", 9 * px, 4 * px, px, 4 * px,
                                              {property("look", "string", "crate")})};
    EXPECT_FALSE(crossable(load(map), {run::kTopSpeed, 40, 0}));
}

}  // namespace
