// A headless engine with an in-memory store, for tests that build the smallest scene they need.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/scene.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : EngineTest(engine::makeHeadlessPlatform(1920, 1080)) {}
    // The same on another backend.
    explicit EngineTest(std::unique_ptr<engine::Platform> backend)
        : log(),
          platform(std::move(backend)),
          prefs(engine::Prefs::open(":memory:")),
          eng(*platform, *prefs, ads, 42) {
        engine::log::clearCaptured();
    }

    // Registers a scene under `name`, loads it at once and returns it.
    engine::Scene& load(std::function<void(engine::Scene&)> build,
                        const std::string& name = "Test") {
        eng.registerScene(name, std::move(build));
        eng.loadScene(name);
        return eng.scene();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            eng.frame();
    }
    // As many 1/60 s frames as make `s` seconds, rounded.
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }

    // Hooks write here; declared before the engine so it outlives the scene's teardown.
    std::vector<std::string> log;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Prefs> prefs;
    engine::LocalAdService ads;
    engine::Engine eng;
};

// Writes each hook it hears into a shared log as "<id>.<hook>".
struct Probe : engine::ComponentOf<Probe> {
    std::vector<std::string>* out = nullptr;
    std::string id;
    std::function<void(Probe&)> onAwake, onStart, onUpdate, onFixed, onDisable;
    std::function<void(Probe&, engine::GameObject&)> onTrigger, onCollision;
    bool logFixed = false;  // physics steps are many; note them only when asked

    Probe() = default;
    Probe(std::vector<std::string>& log, std::string name) : out(&log), id(std::move(name)) {}
    void note(const char* hook) {
        if (out)
            out->push_back(id + "." + hook);
    }
    void Awake() override {
        note("Awake");
        if (onAwake)
            onAwake(*this);
    }
    void OnEnable() override { note("OnEnable"); }
    void Start() override {
        note("Start");
        if (onStart)
            onStart(*this);
    }
    void Update() override {
        note("Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void FixedUpdate() override {
        if (logFixed)
            note("FixedUpdate");
        if (onFixed)
            onFixed(*this);
    }
    void OnDisable() override {
        note("OnDisable");
        if (onDisable)
            onDisable(*this);
    }
    void OnDestroy() override { note("OnDestroy"); }
    void OnTriggerEnter2D(engine::GameObject& other) override {
        if (out)
            out->push_back(id + ".Trigger:" + other.name);
        if (onTrigger)
            onTrigger(*this, other);
    }
    void OnCollisionEnter2D(engine::GameObject& other) override {
        if (out)
            out->push_back(id + ".Collision:" + other.name);
        if (onCollision)
            onCollision(*this, other);
    }
};

// The entries of `log` that start with `prefix`, in order.
inline std::vector<std::string> only(const std::vector<std::string>& log, const std::string& hook) {
    std::vector<std::string> out;
    for (auto& l : log)
        if (l.find(hook) != std::string::npos)
            out.push_back(l);
    return out;
}

}  // namespace testsupport
