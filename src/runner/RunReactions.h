// What the runner and the course's areas ask of the run controller, which sits above them: the
// run controller implements it. The runner finds it on the object the scene builder wires as its
// `escena`; a stuck area or portal finds it in the scene when the runner enters, and a scene
// without one (a test of the runner alone) has nothing react.
#pragma once

#include "challenges/ProgressReports.h"

class RunReactions : public ProgressReports {
public:
    // A stuck area caught the runner.
    virtual void Atascado() = 0;
    // The runner went through a portal.
    virtual void TransicionNether() = 0;
    // Challenge progress (ProgressReports): a report of one of challenges::TipoProgreso about
    // challenge `numero`.

protected:
    ~RunReactions() = default;
};
