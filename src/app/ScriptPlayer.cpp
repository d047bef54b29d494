/*
 * Feeds a script's actions to the engine as pointer, key and window events. Each call of
 * beforeFrame first lets go of the presses that are due to end, then carries out the due actions
 * in list order. perform pushes a press at once and queues its release in releases_ for a later
 * call, so the script is finished only when both lists are spent. A failed action sets error_,
 * which stops all further actions, and asks the engine to quit.
 */
#include "app/ScriptPlayer.h"

#include <algorithm>
#include <cassert>

#include "engine/ui.h"

namespace app {

using engine::PlatformEvent;

ScriptPlayer::ScriptPlayer(std::vector<ScriptAction> actions, std::string source)
    : actions_(std::move(actions)), source_(std::move(source)) {}

void ScriptPlayer::beforeFrame(engine::Engine& e) {
    // The frame about to run; its time is that of the frame before plus nothing yet.
    uint64_t frame = e.time().frameCount + 1;
    double now = e.time().time;
    // Releases first: a tap pressed last frame comes up now.
    for (auto it = releases_.begin(); it != releases_.end();) {
        // A release with frame 0 goes by game time. The small tolerance covers rounding in a clock
        // summed from frame lengths, where sixty steps of 1/60 may end just short of 1.
        bool due = it->frame ? frame >= it->frame : now >= it->time - 1e-9;
        if (!due) {
            ++it;
            continue;
        }
        if (it->isKey) {
            e.pushKey(it->key, false);
        } else {
            e.pushPointer(PlatformEvent::Type::PointerUp, engine::kMouseFinger, it->point);
        }
        it = releases_.erase(it);
    }
    // The first action not yet due holds back those behind it, even if their own time has come.
    while (next_ < actions_.size() && error_.empty()) {
        const ScriptAction& a = actions_[next_];
        bool due = a.atFrame ? frame >= a.frame : now >= a.time - 1e-9;
        if (!due)
            break;
        ++next_;
        perform(e, a);
    }
}

void ScriptPlayer::fail(engine::Engine& e, const ScriptAction& a, const std::string& what) {
    error_ = source_ + ":" + std::to_string(a.line) + ": " + what;
    e.quit();
}

void ScriptPlayer::perform(engine::Engine& e, const ScriptAction& a) {
    // With frameCount at 9 the press goes into frame 10 and nextFrame is 11, so the engine sees
    // the press for one whole frame before the release.
    uint64_t nextFrame = e.time().frameCount + 2;
    switch (a.kind) {
        case ScriptAction::Kind::TapName: {
            // Looked up when the action runs, so the control has to be active in the scene by
            // then.
            engine::Selectable* s = e.ui().findControl(a.name);
            if (!s) {
                fail(e, a, "no active control named '" + a.name + "'");
                return;
            }
            auto* rt = s->gameObject().GetComponent<engine::RectTransform>();
            engine::Rect r = rt ? rt->rect() : engine::Rect{};
            engine::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
            e.pushPointer(PlatformEvent::Type::PointerDown, engine::kMouseFinger, c);
            // The key is only a filler here: with isKey false, beforeFrame reads the point alone.
            releases_.push_back({nextFrame, 0, false, engine::Key::Escape, c});
            lastPoint_ = c;
            break;
        }
        case ScriptAction::Kind::TapPoint:
            e.pushPointer(PlatformEvent::Type::PointerDown, engine::kMouseFinger, a.point);
            releases_.push_back({nextFrame, 0, false, engine::Key::Escape, a.point});
            lastPoint_ = a.point;
            break;
        case ScriptAction::Kind::Down:
            e.pushPointer(PlatformEvent::Type::PointerDown, engine::kMouseFinger, a.point);
            lastPoint_ = a.point;
            break;
        case ScriptAction::Kind::Up:
            // An Up has no place of its own; it lifts where the last tap or Down was.
            e.pushPointer(PlatformEvent::Type::PointerUp, engine::kMouseFinger, lastPoint_);
            break;
        case ScriptAction::Kind::Jump:
            e.pushKey(engine::Key::Space, true);
            if (a.seconds > 0) {
                // Frame 0 selects release by time: a jump of 0.25 seconds begun at 3.0 comes up in
                // the first frame whose starting time has reached 3.25.
                releases_.push_back({0, e.time().time + a.seconds, true, engine::Key::Space, {}});
            } else {
                releases_.push_back({nextFrame, 0, true, engine::Key::Space, {}});
            }
            break;
        case ScriptAction::Kind::Key:
        case ScriptAction::Kind::Pad: {
            if (a.name == "f11") {
                // The window's own key: it switches full screen there, and reaches no game.
                if (a.press != ScriptAction::Press::Up)
                    e.platform().toggleFullscreen();
                break;
            }
            const engine::Key key = scriptKey(a.kind == ScriptAction::Kind::Pad, a.name);
            assert(key != engine::Key::Count && "parseScript lets only known names through");
            if (a.press != ScriptAction::Press::Up)
                e.pushKey(key, true);
            // A Tap was pressed just above and queues its release; a Down queues none, so the key
            // stays held until the script's own Up.
            if (a.press == ScriptAction::Press::Tap)
                releases_.push_back({nextFrame, 0, true, key, {}});
            else if (a.press == ScriptAction::Press::Up)
                e.pushKey(key, false);
            break;
        }
        case ScriptAction::Kind::FocusLost:
            e.pushWindowEvent(PlatformEvent::Type::FocusLost);
            break;
        case ScriptAction::Kind::FocusGained:
            e.pushWindowEvent(PlatformEvent::Type::FocusGained);
            break;
        case ScriptAction::Kind::Quit:
            e.quit();
            break;
    }
}

}  // namespace app
