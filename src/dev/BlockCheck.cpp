#include "dev/BlockCheck.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <thread>

#include "dev/CourseRun.h"
#include "engine/physics2d.h"
#include "runner/moverRB.h"
#include "runner/playerController.h"
#include "scenes/RunSettings.h"

namespace dev {
namespace {

namespace run = scenes::run;
using Kind = content::BlockObject::Kind;

constexpr int kMaxAirFrames = 4 * kCheckFrameRate;  // longer than any jump lasts
constexpr int kMaxPath = kMaxAirFrames + 1;
// A take-off further than this from a hazard, in seconds of closing, cannot carry the runner
// over it: a full jump lasts about 1.02 s.
constexpr float kReachSeconds = 1.25f;
constexpr float kReachSlack = 1;  // metres
// A jump counts from the ground the runner stands on, not once it has walked off an edge (it may
// still jump then, once), and it clears a hazard only if it never comes down below that ground on
// the way: one that does fell into a pit and was saved, if at all, by the rim's corner.
constexpr float kOnGround = 0.1f;  // m/s up or down: standing, not falling off an edge
constexpr float kBelowGround = 0.05f;

enum class JumpKind { Tap, Hold };

// One hazard of the checked course, and where to find it while the course plays.
struct Hazard {
    const content::BlockObject* object;
    int slot;
    int walker;         // its index among its block's walkers, or -1
    engine::Rect area;  // world metres, bottom-left, where the map has it
};

// What a trial jump did, as the child process that played it reports it.
struct Outcome {
    int tookOff = 0;  // 0: no jump came of the press (the runner was not on the ground)
    int cleared = 0;
    int landing = 0;  // the frame the runner stood past the hazard
    int release = 0;  // the frame the finger came up before
    float gap = 0;    // ground between the runner's front and the hazard at take-off
    float closing = 0;
    engine::Vec2 start;   // the runner's centre at the press
    engine::Rect passed;  // the hazard's box when the runner was right over it
    int points = 0;
    engine::Vec2 path[kMaxPath];
};

struct Press {
    int down, up;  // the frames before which Space goes down and up
};

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Obstacle:
            return "obstacle";
        case Kind::Lava:
            return "lava";
        case Kind::Walker:
            return "walker";
        case Kind::Stuck:
            return "stuck";
        default:
            return "other";
    }
}

// What the report says of a hazard before it is judged: which it is, where, and where its block
// was laid.
HazardCheck describe(const Hazard& h, const std::vector<CourseSlot>& course) {
    HazardCheck c;
    c.name = h.object->name;
    c.kind = kindName(h.object->kind);
    c.slot = h.slot;
    c.left = h.area.x;
    c.right = h.area.x + h.area.w;
    c.laidAhead = course[static_cast<size_t>(h.slot)].layAhead;
    return c;
}

std::vector<Hazard> hazardsOf(const content::BlockMap& map, int slot) {
    std::vector<Hazard> out;
    int walkers = 0;
    const float centre = CourseRun::slotLeft(slot) + map.width / 2.0f;
    for (const content::BlockObject& o : map.objects) {
        if (o.kind == Kind::Portal || o.kind == Kind::Quest)
            continue;
        engine::Rect area = o.area;
        area.x += centre;
        out.push_back({&o, slot, o.kind == Kind::Walker ? walkers++ : -1, area});
    }
    return out;
}

// The hazard's box now: a walker where it has walked to, anything else where the map has it.
engine::Rect boxNow(CourseRun& run, const Hazard& h) {
    if (h.walker >= 0) {
        std::vector<moverRB*> walkers = run.walkersOf(h.slot);
        if (static_cast<size_t>(h.walker) < walkers.size() &&
            walkers[static_cast<size_t>(h.walker)]->gameObject().activeInHierarchy())
            if (auto* c = walkers[static_cast<size_t>(h.walker)]
                              ->gameObject()
                              .GetComponent<engine::Collider2D>())
                return c->bounds();
    }
    return h.area;
}

float closingSpeed(CourseRun& run, const Hazard& h) {
    float v = static_cast<float>(run.pc().velocidad);
    return h.walker >= 0 ? v + std::max(0.0f, -h.object->velocidad) : v;
}

float front(CourseRun& run) {
    return run.runner().position().x + run::kRunnerWidth / 2;
}
float back(CourseRun& run) {
    return run.runner().position().x - run::kRunnerWidth / 2;
}

bool standing(CourseRun& run) {
    return run.pc().isOnGround() && !run.pc().hasJumped();
}

// Plays one jump from where `run` stands: Space down now, up after the take-off frame (a tap)
// or once the runner starts to fall (held to the top), then on until the runner stands past the
// hazard, dies or gives up.
void playJump(CourseRun& run, const Hazard& h, JumpKind kind, Outcome& out) {
    const float groundY = run.runner().position().y;
    out.gap = boxNow(run, h).x - front(run);
    out.closing = closingSpeed(run, h);
    out.start = {run.runner().position().x, run.runner().position().y};
    run.frame(+1);
    if (!run.pc().hasJumped())
        return;
    out.tookOff = 1;
    bool held = true;
    float nearest = std::numeric_limits<float>::max();
    for (int i = 0; i < kMaxAirFrames; ++i) {
        int press = 0;
        if (held && (kind == JumpKind::Tap || run.velocityY() < 0)) {
            press = -1;
            held = false;
            out.release = run.frames();
        }
        run.frame(press);
        if (!run.alive())
            return;
        // Down into the pit, and out again only over its rim: no clear.
        const engine::Rect b = boxNow(run, h);
        if (run.runner().position().y < groundY - kBelowGround && back(run) < b.x + b.w &&
            front(run) > b.x)
            return;
        if (out.points < kMaxPath) {
            engine::Vec3 p = run.runner().position();
            out.path[out.points++] = {p.x, p.y};
        }
        if (float d = std::fabs(run.runner().position().x - (b.x + b.w / 2)); d < nearest) {
            nearest = d;
            out.passed = b;
        }
        if (!held && standing(run) && back(run) > b.x + b.w) {
            out.cleared = 1;
            out.landing = run.frames();
            return;
        }
    }
}

// The same jump in a copy of this process, so that `run` stays where it is for the next one. The
// copies run side by side, a few at a time; each hands its outcome back through a pipe.
struct Pending {
    pid_t pid = -1;
    int fd = -1;
    int frame = 0;
    JumpKind kind = JumpKind::Tap;
};

Pending startJump(CourseRun& run, const Hazard& h, JumpKind kind) {
    Pending p{-1, -1, run.frames(), kind};
    int fds[2];
    if (pipe(fds) != 0)
        return p;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Outcome out{};
        playJump(run, h, kind, out);
        const char* bytes = reinterpret_cast<const char*>(&out);
        size_t left = sizeof out;
        while (left > 0) {
            ssize_t n = write(fds[1], bytes, left);
            if (n <= 0)
                break;
            bytes += n;
            left -= static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return p;
    }
    p.pid = child;
    p.fd = fds[0];
    return p;
}

// The outcome of a jump started by startJump; one that took off nowhere when the copy failed.
Outcome finishJump(const Pending& p) {
    Outcome out{};
    if (p.pid < 0)
        return out;
    char* bytes = reinterpret_cast<char*>(&out);
    size_t got = 0;
    while (got < sizeof out) {
        ssize_t n = read(p.fd, bytes + got, sizeof out - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(p.fd);
    int status = 0;
    waitpid(p.pid, &status, 0);
    if (got != sizeof out)
        out = Outcome{};
    return out;
}

// How many jumps are played side by side.
size_t sideBySide() {
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
}

void widen(Window& w, const Outcome& o, int frame) {
    const TakeOff at{o.closing > 0 ? o.gap / o.closing * 1000 : 0, o.gap};
    std::vector<engine::Vec2> path{o.start};
    path.insert(path.end(), o.path, o.path + o.points);
    if (!w.clears) {
        w.clears = true;
        w.first = frame;
        w.earliest = at;
        w.earliestPath = path;
        w.earliestPassed = o.passed;
    }
    w.last = frame;
    w.latest = at;
    w.latestPath = std::move(path);
    w.latestPassed = o.passed;
}

struct Chain {
    std::vector<Press> presses;
    int resumeAt = 0;
};

// A run of the course replayed up to `chain.resumeAt`.
std::unique_ptr<CourseRun> replay(const std::vector<CourseSlot>& course, int speed,
                                  const Chain& chain) {
    auto run = std::make_unique<CourseRun>(course, speed);
    run->untilRunning();
    while (run->frames() < chain.resumeAt && run->alive()) {
        int press = 0;
        for (const Press& p : chain.presses) {
            if (p.down == run->frames())
                press = +1;
            else if (p.up == run->frames())
                press = -1;
        }
        run->frame(press);
    }
    return run;
}

// Plays the course, hazard after hazard, as the check goes: `judged` says which of them are
// measured; the others are only jumped (with the first jump found that clears them).
SpeedCheck playCourse(const std::vector<CourseSlot>& course, std::vector<Hazard> hazards,
                      const std::vector<bool>& judged, int speed) {
    SpeedCheck result;
    result.speed = speed;
    std::vector<bool> done(hazards.size(), false);
    Chain chain;
    std::string lastJumped;
    for (;;) {
        auto run = replay(course, speed, chain);
        if (!run->alive()) {
            result.clears = false;
            result.fault = "the runner did not survive the jumps before the next hazard";
            return result;
        }
        // Hazards the last jump carried the runner past are done with it.
        for (size_t i = 0; i < hazards.size(); ++i) {
            if (done[i])
                continue;
            engine::Rect b = boxNow(*run, hazards[i]);
            if (b.x + b.w < back(*run)) {
                done[i] = true;
                if (judged[i]) {
                    HazardCheck c = describe(hazards[i], course);
                    c.needs = lastJumped.empty() ? "no jump" : "with " + lastJumped;
                    result.hazards.push_back(c);
                }
            }
        }
        bool measuring = false;
        for (size_t i = 0; i < hazards.size(); ++i)
            measuring |= judged[i] && !done[i];
        if (!measuring)
            break;
        // The next hazard is the one the runner would reach first.
        std::optional<size_t> next;
        float soonest = std::numeric_limits<float>::max();
        for (size_t i = 0; i < hazards.size(); ++i) {
            if (done[i])
                continue;
            float t = (boxNow(*run, hazards[i]).x - front(*run)) / closingSpeed(*run, hazards[i]);
            if (t < soonest) {
                soonest = t;
                next = i;
            }
        }
        if (!next)
            break;
        const Hazard& h = hazards[*next];
        HazardCheck c = describe(h, course);
        std::optional<Outcome> best;
        int bestFrame = 0;
        bool walkedPast = false;
        std::deque<Pending> pending;
        auto take = [&](const Pending& p) {
            Outcome o = finishJump(p);
            if (!o.tookOff || !o.cleared)
                return;
            widen(p.kind == JumpKind::Tap ? c.tap : c.hold, o, p.frame);
            if (!best || o.landing < best->landing) {
                best = o;
                bestFrame = p.frame;
            }
        };
        for (int guard = 0; guard < 60 * kCheckFrameRate; ++guard) {
            engine::Rect b = boxNow(*run, h);
            const bool onGround = standing(*run) && std::fabs(run->velocityY()) < kOnGround;
            if (back(*run) > b.x + b.w && standing(*run)) {
                walkedPast = true;
                break;
            }
            const float gap = b.x - front(*run);
            if (onGround && gap <= closingSpeed(*run, h) * kReachSeconds + kReachSlack) {
                if (judged[*next]) {
                    for (JumpKind kind : {JumpKind::Tap, JumpKind::Hold}) {
                        pending.push_back(startJump(*run, h, kind));
                        if (pending.size() >= sideBySide()) {
                            take(pending.front());
                            pending.pop_front();
                        }
                    }
                } else {
                    // Only a way past it: the first jump that clears it.
                    for (JumpKind kind : {JumpKind::Tap, JumpKind::Hold}) {
                        take(startJump(*run, h, kind));
                        if (best)
                            break;
                    }
                    if (best)
                        break;
                }
            }
            run->frame();
            if (!run->alive())
                break;
        }
        for (const Pending& p : pending)
            take(p);
        done[*next] = true;
        if (walkedPast && !best) {
            c.needs = "no jump";
            chain.resumeAt = run->frames();
            lastJumped.clear();
        } else if (!best) {
            c.needs = "none";
            result.clears = false;
            result.fault = h.object->name;
            if (judged[*next])
                result.hazards.push_back(c);
            return result;
        } else {
            c.needs = c.tap.clears ? "tap" : "hold";
            chain.presses.push_back({bestFrame, best->release});
            c.landingX = best->points ? best->path[best->points - 1].x : 0;
            chain.resumeAt = best->landing;
            lastJumped = h.object->name;
        }
        if (judged[*next])
            result.hazards.push_back(c);
    }
    for (const HazardCheck& c : result.hazards) {
        if (c.needs != "tap" && c.needs != "hold")
            continue;
        if (result.narrowest.empty() || c.roomMs() < result.narrowestMs) {
            result.narrowestMs = c.roomMs();
            result.narrowest = c.name;
        }
    }
    return result;
}

// The moments a walker can be met at: its block laid at the horizon at this speed, or earlier
// by as much as the runner lost when it ran the way there one speed slower (a speed step on the
// way). The first block after the start block is laid at the start, as close as it lies.
std::vector<float> phasesOf(const content::BlockMap& map, int speed) {
    bool walker = std::any_of(map.objects.begin(), map.objects.end(),
                              [](const auto& o) { return o.kind == Kind::Walker; });
    std::vector<float> out{kLaidAtHorizon};
    if (!walker)
        return out;
    if (speed > run::kStartSpeed) {
        const float slower = kLaidAtHorizon * speed / (speed - 1.0f);
        out.push_back((kLaidAtHorizon + slower) / 2);
        out.push_back(slower);
    }
    if (speed == run::kStartSpeed && map.index >= 2 && map.index <= 6)
        out.push_back(-CourseRun::slotLeft(1) + run::kRunnerStartX);
    return out;
}

}  // namespace

float HazardCheck::roomMs() const {
    return std::max(tap.ms(), hold.ms());
}

float HazardCheck::earliestTakeOff() const {
    float x = std::numeric_limits<float>::max();
    for (const Window* w : {&tap, &hold})
        if (w->clears && !w->earliestPath.empty())
            x = std::min(x, w->earliestPath.front().x);
    return x;
}

float HazardCheck::latestTakeOff() const {
    float x = std::numeric_limits<float>::lowest();
    for (const Window* w : {&tap, &hold})
        if (w->clears && !w->latestPath.empty())
            x = std::max(x, w->latestPath.front().x);
    return x;
}

content::BlockMap flatGround(const content::BlockMap& filler) {
    content::BlockMap f = filler;
    f.objects.clear();
    f.index = 0;
    return f;
}

std::vector<CourseSlot> checkCourse(const std::vector<const content::BlockMap*>& checked,
                                    const content::BlockMap& start, const content::BlockMap& flat,
                                    float layAhead) {
    std::vector<CourseSlot> course{
        {&start, kLaidAtHorizon}, {&flat, kLaidAtHorizon}, {&flat, kLaidAtHorizon}};
    for (const content::BlockMap* m : checked)
        course.push_back({m, layAhead});
    course.push_back({&flat, kLaidAtHorizon});
    course.push_back({&flat, kLaidAtHorizon});
    return course;
}

SpeedCheck checkBlock(const content::BlockMap& map, const content::BlockMap& start, int speed) {
    const content::BlockMap flat = flatGround(start);
    std::optional<SpeedCheck> worst;
    for (float ahead : phasesOf(map, speed)) {
        auto course = checkCourse({&map}, start, flat, ahead);
        auto hazards = hazardsOf(map, kCheckedSlot);
        SpeedCheck r = playCourse(course, hazards, std::vector<bool>(hazards.size(), true), speed);
        if (!worst) {
            worst = r;
            continue;
        }
        if (!r.clears && worst->clears) {
            worst = r;
            continue;
        }
        // Hazard by hazard, the phase that leaves the least room.
        for (HazardCheck& w : worst->hazards)
            for (const HazardCheck& c : r.hazards)
                if (c.name == w.name && c.slot == w.slot && c.roomMs() < w.roomMs() &&
                    (c.needs == "tap" || c.needs == "hold"))
                    w = c;
        if (r.clears && r.narrowestMs < worst->narrowestMs) {
            worst->narrowestMs = r.narrowestMs;
            worst->narrowest = r.narrowest;
        }
    }
    return *worst;
}

SpeedCheck playSeam(const content::BlockMap& first, const content::BlockMap& second,
                    const content::BlockMap& start, int speed) {
    const content::BlockMap flat = flatGround(start);
    auto course = checkCourse({&first, &second}, start, flat, kLaidAtHorizon);
    auto hazards = hazardsOf(first, kCheckedSlot);
    auto more = hazardsOf(second, kCheckedSlot + 1);
    // Measured: the last hazard before the seam and the hazards of the next block's first
    // half, with its walkers, which walk towards the seam.
    std::vector<bool> judged(hazards.size(), false);
    float lastLeft = -1e9f;
    for (const Hazard& h : hazards)
        lastLeft = std::max(lastLeft, h.area.x);
    for (size_t i = 0; i < hazards.size(); ++i)
        judged[i] = hazards[i].area.x == lastLeft;
    const float middle = CourseRun::slotLeft(kCheckedSlot + 1) + second.width / 2.0f;
    for (const Hazard& h : more) {
        hazards.push_back(h);
        judged.push_back(h.walker >= 0 || h.area.x < middle);
    }
    return playCourse(course, hazards, judged, speed);
}

}  // namespace dev

namespace dev {
namespace {

// Where the runner stands again after the last jump a block needs (world x), or the block's
// left edge when it needs none.
float lastLanding(const SpeedCheck& s, int slot) {
    float x = CourseRun::slotLeft(slot);
    for (const HazardCheck& h : s.hazards)
        if (h.slot == slot && h.needsJump())
            x = std::max(x, h.landingX);
    return x;
}

const HazardCheck* firstJump(const SpeedCheck& s, int slot) {
    for (const HazardCheck& h : s.hazards)
        if (h.slot == slot && h.needsJump())
            return &h;
    return nullptr;
}

// Plain ground at the ground's height, nothing over it, from column `from` to the block's end.
bool flatFrom(const content::BlockMap& map, int from) {
    const int groundRow = static_cast<int>(run::kMapTop - run::kGroundTop);
    for (int col = std::max(0, from); col < map.width; ++col) {
        if (!map.ground[static_cast<size_t>(groundRow * map.width + col)])
            return false;
        for (int row = 0; row < groundRow; ++row)
            if (map.ground[static_cast<size_t>(row * map.width + col)])
                return false;
    }
    return true;
}

constexpr float kSettle = 1;  // metres on the ground after a landing before a take-off counts

}  // namespace

SeamCheck checkSeam(const content::BlockMap& first, const SpeedCheck& firstAlone,
                    const content::BlockMap& second, const SpeedCheck& secondAlone,
                    const content::BlockMap& start) {
    SeamCheck seam;
    seam.after = first.index;
    seam.before = second.index;
    seam.speed = firstAlone.speed;
    const float v = static_cast<float>(seam.speed);
    // In the checks alone both blocks sit in the same slot; the second one is a block further
    // on after the first.
    const float shift = static_cast<float>(first.width);
    const float landing = lastLanding(firstAlone, kCheckedSlot);
    const HazardCheck* next = firstJump(secondAlone, kCheckedSlot);
    bool apart =
        firstAlone.clears && secondAlone.clears &&
        flatFrom(first,
                 static_cast<int>(std::floor(landing - CourseRun::slotLeft(kCheckedSlot)))) &&
        (!next || next->earliestTakeOff() + shift - landing >= kSettle);
    for (const HazardCheck& h : secondAlone.hazards)
        if (h.kind == "walker" && h.needsJump()) {
            const Window& w = h.tap.clears ? h.tap : h.hold;
            apart &= w.earliestPath.front().x + run::kRunnerWidth / 2 + w.earliest.metres >
                     CourseRun::slotLeft(kCheckedSlot) + kSettle;
        }
    if (apart) {
        if (next) {
            seam.hasRoom = true;
            seam.roomMetres = next->latestTakeOff() + shift - landing;
            seam.roomMs = seam.roomMetres / v * 1000;
        }
        return seam;
    }
    seam.played = true;
    seam.result = playSeam(first, second, start, seam.speed);
    seam.clears = seam.result.clears;
    seam.fault = seam.result.fault;
    const HazardCheck* after = nullptr;
    for (const HazardCheck& h : seam.result.hazards)
        if (h.slot == kCheckedSlot && h.needsJump())
            after = &h;
    const HazardCheck* before = firstJump(seam.result, kCheckedSlot + 1);
    if (seam.clears && before) {
        seam.hasRoom = true;
        seam.roomMetres = before->latestTakeOff() -
                          (after ? after->landingX : CourseRun::slotLeft(kCheckedSlot + 1));
        seam.roomMs = seam.roomMetres / v * 1000;
    }
    return seam;
}

}  // namespace dev
