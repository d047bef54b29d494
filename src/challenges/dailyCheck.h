// Once a calendar day, asks the challenge slots below it to refill the completed ones, and shows
// the come-back notice while all three are completed.
#pragma once

#include "engine/calendar.h"
#include "engine/scene.h"

class dailyCheck : public engine::ComponentOf<dailyCheck> {
public:
    engine::DateTime ultimoDia;
    engine::GameObject* comeBack = nullptr;  // its first child carries a text label

    void Awake() override;
    void Start() override;
    void CallDoDaily();
    void ComeBackTomorrow();
    void CheckQuedanMisiones();
    void remap(const engine::CloneMap& m) override { m.fix(comeBack); }
};
