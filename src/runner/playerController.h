// The runner: runs right by itself, jumps on a touch that does not begin on a control, shapes its
// arc, speeds up in steps, makes its sounds and dust, is immune for a while after a second
// chance, and dies through ChocaConObstaculo.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "runner/RunnerSettings.h"
#include "save/ProcessFlags.h"
#include "save/Stats.h"

namespace engine {
class Body2D;
class Button;
class Text;
}  // namespace engine
class RunReactions;

class playerController : public engine::ComponentOf<playerController> {
public:
    // Kept across scene loads (their home is save::flags).
    static inline bool& inmune = save::flags.inmune;  // the runner is immune
    static inline bool& stuck = save::flags.stuck;    // the runner is stuck

    int velocidad = runner::kStartSpeed;
    float Salto = runner::kJumpSpeed;
    float SaltoBajo = runner::kLowJumpFactor;
    float Caida = runner::kFallFactor;
    float footStepRate = runner::kFootStepRate;
    std::vector<engine::ClipPtr> footSteps;
    std::vector<engine::ClipPtr> audioSaltos;
    float segundoHastaIncremento = runner::kSecondsToSpeedStep;
    float tiempoInmunidad = runner::kImmunitySeconds;
    float alturaPolvo = runner::kDustBelow;
    engine::ControllerPtr defaultController;
    engine::ControllerPtr korvakOverrideController;
    engine::ControllerPtr bilmoOverrideController;
    engine::ControllerPtr darvuOverrideController;
    engine::ControllerPtr quiltoOverrideController;
    engine::ControllerPtr farnekOverrideController;
    engine::GameObject* escena = nullptr;
    engine::GameObject* polvoCaida = nullptr;
    engine::GameObject* particulasInmune = nullptr;
    engine::GameObject* inmuneUI = nullptr;
    engine::GameObject* inmuneCancelTextObject = nullptr;
    engine::Button* botonDePausa = nullptr;
    engine::Text* inmuneText = nullptr;
    engine::ClipPtr audioCaida;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter2D(engine::GameObject& other) override;
    void OnDisable() override;

    // The runner dies: its object goes off, and the death challenges count.
    void ChocaConObstaculo();
    // What ended the runner's life, told by whatever switches it off, for the statistics; the
    // run controller takes it as it handles the death.
    void setDeathCause(save::Death causa) { deathCause_ = causa; }
    std::optional<save::Death> takeDeathCause() { return std::exchange(deathCause_, std::nullopt); }

    // Read by tests, the report and the autopilot.
    bool isOnGround() const { return enSuelo; }
    bool hasJumped() const { return haSaltado; }
    float tiempoRestante() const { return inmunidadRestante; }
    float currentTrote() const { return trote; }
    // Sixtieths of a second of game time until the next speed step.
    float ticksToSpeedStep() const { return tiempoActual; }

private:
    // tiempoActual's unit: a sixtieth of a second.
    static constexpr int kTicksPerSecond = 60;
    // A contact whose normal points up at least this much (cos 60 degrees) is ground underfoot.
    static constexpr float kLandingNormal = 0.5f;

    void validateInput();
    void footStepsRandomize();
    void jump();
    void playOnce(const engine::ClipPtr& clip);
    engine::Routine BeginTimeout();

    engine::Animator* playerAnimator = nullptr;
    engine::Body2D* rb = nullptr;
    bool enSuelo = false;
    bool timeoutActive = false;
    bool validInput = true;
    float trote = 0.8f;
    bool haSaltado = false;
    float tiempoActual = 0;
    double Timer = 0;
    float prevTiempo = 0;
    float inmunidadRestante = 0;
    RunReactions* _sceneController = nullptr;
    engine::AudioSource* sonido = nullptr;
    std::optional<save::Death> deathCause_;
};
