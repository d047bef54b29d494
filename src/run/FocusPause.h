// When the game loses the player's attention (another window takes focus, the window is
// minimised, a phone sends the app to the background, a game controller is unplugged), a run whose
// world moves or is about to (intro, countdown, running, the shield after a second chance) pauses
// through its pause panel, and the music holds while the window is hidden. The continue offer holds
// its own countdown.
#pragma once

#include "engine/scene.h"

class sceneController;

class FocusPause : public engine::ComponentOf<FocusPause> {
public:
    sceneController* run = nullptr;
    void Awake() override;
    void Update() override;

private:
    bool wasAttentive_ = true;
    bool wasVisible_ = true;
    bool musicHeld_ = false;
};
