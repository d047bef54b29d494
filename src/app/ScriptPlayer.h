// Plays a parsed script into the engine: each action is carried out at the start of the first
// frame that is due for it, as a finger, the mouse or a key would.
#pragma once

#include <string>
#include <vector>

#include "app/script.h"
#include "engine/engine.h"

namespace app {

class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptAction> actions, std::string source);
    // Called at the start of every frame (Engine::beforeInput).
    void beforeFrame(engine::Engine& engine);
    // Set when an action could not be carried out; the engine has been told to quit.
    const std::string& error() const { return error_; }
    bool finished() const { return next_ >= actions_.size() && releases_.empty(); }

private:
    struct Release {
        uint64_t frame;  // release at the start of this frame, or
        double time;     // at this game time (when frame is 0)
        bool isKey;
        engine::Key key;
        engine::Vec2 point;
    };
    void perform(engine::Engine& e, const ScriptAction& a);
    void fail(engine::Engine& e, const ScriptAction& a, const std::string& what);

    std::vector<ScriptAction> actions_;
    std::string source_;
    size_t next_ = 0;
    std::vector<Release> releases_;
    engine::Vec2 lastPoint_;
    std::string error_;
};

}  // namespace app
