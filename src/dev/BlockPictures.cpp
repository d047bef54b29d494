#include "dev/BlockPictures.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "dev/CourseRun.h"
#include "engine/cameras.h"
#include "engine/paint/canvas.h"
#include "engine/render.h"
#include "run/sceneController.h"
#include "save/ProcessFlags.h"
#include "scenes/RunSettings.h"

namespace dev {
namespace {

namespace run = scenes::run;

constexpr int kWidth = 1920, kHeight = 1080;  // the game's picture of one panel, as drawn
constexpr float kPanelScale = 0.5f;           // four panels, two by two
// Each panel shows the block with 6 m of the ground before it, where a walker may be met and
// the jumps over it begin, and 2 m after it.
constexpr float kBefore = 6, kAfter = 2;
constexpr float kViewWidth = kBefore + run::kBlockWidth + kAfter;
constexpr float kPixelsPerMetre = kWidth / kViewWidth;
constexpr float kHalfHeight = kHeight / kPixelsPerMetre / 2;

const engine::Color kTap{40, 230, 255, 255};
const engine::Color kHold{255, 140, 30, 255};
const engine::Color kInk{255, 255, 255, 255};
const engine::Color kFault{255, 70, 70, 255};

// Window pixels of the full panel for a world point, the camera at `centre`.
engine::Vec2 toPixels(engine::Vec2 world, engine::Vec2 centre) {
    return {(world.x - centre.x) * kPixelsPerMetre + kWidth / 2.0f,
            (centre.y - world.y) * kPixelsPerMetre + kHeight / 2.0f};
}

engine::Rect intersect(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The panel's commands, scaled into its quarter of the picture and cut at its edge.
void place(const std::vector<engine::DrawCommand>& from, engine::Vec2 at,
           std::vector<engine::DrawCommand>& to) {
    const engine::Rect panel{at.x, at.y, kWidth * kPanelScale, kHeight * kPanelScale};
    for (engine::DrawCommand c : from) {
        auto scale = [&](engine::Rect r) {
            return engine::Rect{at.x + r.x * kPanelScale, at.y + r.y * kPanelScale,
                                r.w * kPanelScale, r.h * kPanelScale};
        };
        c.dst = scale(c.dst);
        c.clip = c.clip.w > 0 ? intersect(scale(c.clip), panel) : panel;
        c.fontSize *= kPanelScale;
        c.outline *= kPanelScale;
        to.push_back(std::move(c));
    }
}

engine::DrawCommand fill(engine::Rect r, engine::Color c) {
    engine::DrawCommand d;
    d.kind = engine::DrawCommand::Kind::FillRect;
    d.dst = r;
    d.color = c;
    return d;
}

engine::DrawCommand text(const std::string& words, engine::Rect r, float size, engine::Color c,
                         int alignX = -1) {
    engine::DrawCommand d;
    d.kind = engine::DrawCommand::Kind::Text;
    d.dst = r;
    d.text = words;
    d.fontSize = size;
    d.color = c;
    d.alignX = alignX;
    d.alignY = 0;
    d.bold = true;
    d.outline = 3;
    d.outlineColor = {0, 0, 0, 255};
    return d;
}

// A jump's path (the runner's centre) drawn at the runner's feet as a line, dashed or not, with a
// dark edge under it so that it stands out on the sky and the hills alike.
void arc(const std::vector<engine::Vec2>& path, engine::Vec2 centre, engine::Color c, bool dashed,
         std::vector<engine::DrawCommand>& out) {
    const float feet = run::kRunnerHeight / 2;
    for (float size : {10.0f, 6.0f}) {
        const engine::Color ink = size > 6 ? engine::Color{0, 0, 0, 160} : c;
        for (size_t i = 1; i < path.size(); ++i) {
            engine::Vec2 a = toPixels({path[i - 1].x, path[i - 1].y - feet}, centre);
            engine::Vec2 b = toPixels({path[i].x, path[i].y - feet}, centre);
            const int steps = 4;
            for (int k = 0; k < steps; ++k) {
                if (dashed && (i / 2) % 2)
                    continue;
                float t = static_cast<float>(k) / steps;
                engine::Vec2 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                out.push_back(fill({p.x - size / 2, p.y - size / 2, size, size}, ink));
            }
        }
    }
}

void outline(const engine::Rect& world, engine::Vec2 centre, engine::Color c,
             std::vector<engine::DrawCommand>& out) {
    engine::Vec2 a = toPixels({world.x, world.y + world.h}, centre);
    engine::Vec2 b = toPixels({world.x + world.w, world.y}, centre);
    const float t = 4;
    out.push_back(fill({a.x, a.y, b.x - a.x, t}, c));
    out.push_back(fill({a.x, b.y - t, b.x - a.x, t}, c));
    out.push_back(fill({a.x, a.y, t, b.y - a.y}, c));
    out.push_back(fill({b.x - t, a.y, t, b.y - a.y}, c));
}

void marks(const SpeedCheck& s, engine::Vec2 centre, std::vector<engine::DrawCommand>& out) {
    const float groundY = toPixels({0, run::kGroundTop}, centre).y;
    int row = 0;
    for (const HazardCheck& h : s.hazards) {
        if (h.slot != kCheckedSlot)
            continue;
        struct Kind {
            const Window* w;
            engine::Color c;
            const char* name;
        };
        for (Kind k : {Kind{&h.tap, kTap, "tap"}, Kind{&h.hold, kHold, "hold"}}) {
            if (!k.w->clears)
                continue;
            arc(k.w->earliestPath, centre, k.c, false, out);
            arc(k.w->latestPath, centre, k.c, true, out);
            // A walker is drawn where the map puts it: where the jumps met it, it is outlined.
            if (h.kind == "walker") {
                outline(k.w->earliestPassed, centre, k.c, out);
                outline(k.w->latestPassed, centre, k.c, out);
            }
            const float from = toPixels(k.w->earliestPath.front(), centre).x;
            const float to = toPixels(k.w->latestPath.front(), centre).x;
            const float y = groundY + 14 + 56 * static_cast<float>(row % 4);
            out.push_back(fill({from - 2, y, std::max(6.0f, to - from + 4), 14}, k.c));
            out.push_back(text(fmt::format("{}: {} {:.0f} ms", h.name, k.name, k.w->ms()),
                               {from, y + 12, 600, 30}, 26, k.c));
            ++row;
        }
        if (h.needs == "none") {
            const float x = toPixels({h.left, 0}, centre).x;
            out.push_back(
                text("NO JUMP CLEARS " + h.name, {x - 200, groundY + 20, 600, 40}, 32, kFault));
        }
    }
    std::string title = fmt::format("speed {} m/s: ", s.speed);
    if (!s.clears)
        title += "CANNOT be cleared (" + s.fault + ")";
    else if (s.narrowest.empty())
        title += "no jump needed";
    else
        title += fmt::format("narrowest window {:.0f} ms ({})", s.narrowestMs, s.narrowest);
    out.push_back(text(title, {30, 20, kWidth - 60.0f, 70}, 56, s.clears ? kInk : kFault));
    out.push_back(
        text("solid: earliest take-off   dashed: latest", {30, 90, kWidth - 60.0f, 50}, 36, kInk));
}

}  // namespace

bool writeBlockPicture(const content::BlockMap& map, const content::BlockMap& start,
                       const std::vector<SpeedCheck>& speeds, const std::string& path,
                       std::string& error) {
    // Flat ground either side, of the block's own world.
    content::BlockMap flat = flatGround(start);
    if (map.underworld) {
        namespace terrain = content::terrain;
        for (int& tile : flat.ground)
            tile = tile == terrain::kGrassTop ? terrain::kNetherrackTop
                   : tile                     ? terrain::kNetherrack
                                              : 0;
        for (content::GroundRun& r : flat.runs)
            r.tile = r.tile == terrain::kGrassTop ? terrain::kNetherrackTop : terrain::kNetherrack;
        flat.underworld = true;
    }
    // Every block laid at once, in the countdown's first frame, while the walkers still stand
    // where the map has them; the camera over the block, without the runner or the run's
    // interface.
    std::vector<CourseSlot> course = checkCourse({&map}, start, flat, kLaidAtHorizon);
    for (CourseSlot& slot : course)
        slot.layAhead = 1000;
    CourseRun game(course, run::kStartSpeed);
    game.frame();
    // The underworld's backgrounds behind an underworld block.
    save::flags.inNether = map.underworld;
    engine::Engine& e = game.engine();
    auto* controller = e.scene().findFirst<sceneController>();
    // The runner, hidden, where the camera that follows it looks at the block, and the
    // backgrounds that follow it with it.
    const float middle = CourseRun::slotLeft(kCheckedSlot) - kBefore + kViewWidth / 2;
    engine::GameObject& runner = game.runner();
    runner.setPosition({middle - run::kCameraLead, run::kRunnerStartY, 0});
    for (auto* r : runner.GetComponentsInChildren<engine::SpriteRenderer>(true))
        r->visible = false;
    if (auto* cam = controller->vcam1->GetComponent<engine::VirtualCamera>())
        cam->orthographicSize = kHalfHeight;
    for (const char* canvas : {"Canvas", "Secuencias", "Overlay"})
        if (engine::GameObject* ui = e.scene().findObject(canvas))
            ui->SetActive(false);
    game.frame();
    game.frame();
    const engine::Vec2 centre{controller->vcam1->position().x, controller->vcam1->position().y};

    engine::DrawList world;
    e.buildDrawList(world);
    engine::DrawList picture;
    picture.width = kWidth;
    picture.height = kHeight;
    // Above the backgrounds' reach the taller view shows the sky's colour; the underworld's
    // sky is its dark red.
    picture.clear = map.underworld ? engine::Color{28, 8, 10, 255} : world.clear;
    for (size_t i = 0; i < speeds.size() && i < 4; ++i) {
        std::vector<engine::DrawCommand> panel = world.commands;
        marks(speeds[i], centre, panel);
        place(panel,
              {kWidth * kPanelScale * static_cast<float>(i % 2),
               kHeight * kPanelScale * static_cast<float>(i / 2)},
              picture.commands);
    }
    // The panels' edges.
    picture.commands.push_back(fill({kWidth / 2.0f - 2, 0, 4, float(kHeight)}, {0, 0, 0, 255}));
    picture.commands.push_back(fill({0, kHeight / 2.0f - 2, float(kWidth), 4}, {0, 0, 0, 255}));
    try {
        engine::SoftwareCanvas canvas(kWidth, kHeight);
        canvas.paint(picture, e.textures());
        if (!canvas.savePng(path, error)) {
            error = path + ": " + error;
            return false;
        }
    } catch (const std::exception& ex) {
        error = path + ": " + ex.what();
        return false;
    }
    return true;
}

}  // namespace dev
