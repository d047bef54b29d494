// What the ads controller calls back on the run, which sits above it: the run controller
// implements it and the run scene's builder wires it into the controller.
#pragma once

class RunCallbacks {
public:
    // The rewarded video was watched to its end: the runner comes back.
    virtual void Continuar() = 0;
    // A video could not be had: the error panel shows error `numeroError`.
    virtual void ErrorMessage(int numeroError) = 0;

protected:
    ~RunCallbacks() = default;
};
