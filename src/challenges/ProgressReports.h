// Where the course's challenge triggers send their reports: the run controller, which sits above
// them, implements it (its ProgresoMision), so that every report of a run passes through it and
// the run can tell the player of a challenge completed. A scene without one (a test of the
// triggers alone) reports straight to the store.
#pragma once

class ProgressReports {
public:
    // A report of one of challenges::TipoProgreso about challenge `numero`.
    virtual void ProgresoMision(int numero, int tipoProgreso) = 0;

protected:
    ~ProgressReports() = default;
};
