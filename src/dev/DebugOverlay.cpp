/*
 * Gathers frame figures after each frame and paints them as a text panel over the finished draw
 * list. The constructor installs both engine hooks: frameEnded handles the key and keeps the sums,
 * and draw lays out whatever lines() returns. The sums run on while the panel is hidden, so it has
 * figures ready as soon as it is switched on.
 */
#include "dev/DebugOverlay.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/physics2d.h"
#include "engine/ui.h"
#include "run/sceneController.h"

namespace dev {
namespace {

constexpr double kPublishEvery = 0.5;  // seconds of real time between new frame figures
// Placement in canvas units: at the left, below the run's distance and best labels and away from
// the pause button at the top right.
constexpr engine::Vec2 kPanelAt{24, 200};
constexpr float kFontSize = 30;
constexpr float kLineHeight = 40;
constexpr float kPadding = 14;
constexpr float kCharWidth = 0.56f;  // a character's average width, in font sizes
constexpr int kCooldownBlocks = 8;   // placements until the underworld may open again

// Upper bounds are exclusive: 199.9 is in the first band and 200 in the second.
std::string band(double puntos) {
    if (puntos < 200)
        return "0-199";
    if (puntos < 600)
        return "200-599";
    if (puntos < 900)
        return "600-899";
    if (puntos < 1200)
        return "900-1199";
    return "1200+";
}

}  // namespace

// Both hooks capture this object's address, which is why it cannot be copied. Each hook holds a
// single function, so a second overlay on the same engine would replace this one.
DebugOverlay::DebugOverlay(engine::Engine& engine) : engine_(engine) {
    engine_.afterFrame = [this](engine::Engine&) { frameEnded(); };
    engine_.onDraw = [this](engine::DrawList& list) { draw(list); };
}

// Without this the engine would call into a destroyed object on its next frame.
DebugOverlay::~DebugOverlay() {
    engine_.afterFrame = nullptr;
    engine_.onDraw = nullptr;
}

void DebugOverlay::frameEnded() {
    if (engine_.input().keyDown(engine::Key::F3))
        shown_ = !shown_;
    ++frames_;
    // Unscaled time keeps the figures going while the game's clock is slowed or stopped.
    seconds_ += engine_.time().unscaledDeltaTime;
    costSum_ += engine_.lastFrameCost();
    costMax_ = std::max(costMax_, engine_.lastFrameCost());
    paintSum_ += engine_.lastPaintCost();
    // The very first frame is published at once so the panel does not open on zeros. After that,
    // 30 frames in 0.5 s give 60 fps, and 0.06 s of summed cost over them gives 2 ms.
    if (seconds_ >= kPublishEvery || !published_) {
        fps_ = seconds_ > 0 ? frames_ / seconds_ : 0;
        costMs_ = costSum_ / frames_ * 1000;
        costMaxMs_ = costMax_ * 1000;
        paintMs_ = paintSum_ / frames_ * 1000;
        published_ = true;
    }
    // The sums restart only after a full period, so the first frame, though published early, still
    // counts in the first period.
    if (seconds_ >= kPublishEvery) {
        frames_ = 0;
        seconds_ = costSum_ = costMax_ = paintSum_ = 0;
    }
}

std::vector<std::string> DebugOverlay::courseLines(const sceneController& run) {
    std::string underworld = run.spawnNether ? "building" : "no";
    if (sceneController::inNether)
        underworld += ", runner inside";
    if (run.duracionNether > 0)
        underworld += fmt::format(", {} built inside", run.duracionNether);
    return {
        fmt::format("band {} m (at {:.0f} m)", band(run.puntos), run.puntos),
        "underworld " + underworld,
        run.netherCooldown
            ? fmt::format("cooldown {} of {} blocks", run.bloquesDesdeNether, kCooldownBlocks)
            : std::string("cooldown off"),
    };
}

std::vector<std::string> DebugOverlay::lines() const {
    std::vector<std::string> out{fmt::format("{:.0f} fps  {:.3f} ms (max {:.3f})  paint {:.1f} ms",
                                             fps_, costMs_, costMaxMs_, paintMs_)};
    // Asking for the scene needs an active one, so this test comes first.
    if (!engine_.hasActiveScene())
        return out;
    engine::Scene& scene = engine_.scene();
    const sceneController* run = scene.findFirst<sceneController>();
    if (!run)
        return out;  // the menu: frame figures only
    const engine::Physics2D& physics = scene.physics();
    out.push_back(
        fmt::format("bodies {} awake / {}", physics.awakeBodyCount(), physics.bodyCount()));
    for (std::string& l : courseLines(*run))
        out.push_back(std::move(l));
    return out;
}

void DebugOverlay::draw(engine::DrawList& list) const {
    if (!shown_ || !engine_.hasActiveScene())
        return;
    const std::vector<std::string> text = lines();
    size_t longest = 0;
    for (const std::string& l : text)
        longest = std::max(longest, l.size());
    const float s = engine_.ui().scale();
    // The text is not measured: the width is guessed from the longest line. With 50 characters it
    // is 50 * 30 * 0.56 + 28 = 868 canvas units, scaled to pixels by s below.
    const float w = longest * kFontSize * kCharWidth + 2 * kPadding;
    const float h = text.size() * kLineHeight + 2 * kPadding;

    engine::DrawCommand panel;
    panel.kind = engine::DrawCommand::Kind::FillRect;
    panel.dst = {kPanelAt.x * s, kPanelAt.y * s, w * s, h * s};
    panel.color = {0, 0, 0, 170};
    list.commands.push_back(panel);
    for (size_t i = 0; i < text.size(); ++i) {
        engine::DrawCommand line;
        line.kind = engine::DrawCommand::Kind::Text;
        line.dst = {(kPanelAt.x + kPadding) * s, (kPanelAt.y + kPadding + i * kLineHeight) * s,
                    (w - 2 * kPadding) * s, kLineHeight * s};
        line.color = {235, 255, 235, 255};
        line.text = text[i];
        line.fontSize = kFontSize * s;
        line.alignX = -1;
        line.alignY = 0;
        list.commands.push_back(std::move(line));
    }
}

}  // namespace dev
