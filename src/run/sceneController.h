// The run controller: leads one run from the scene's start to the moment the player leaves it:
// the paused start with the info panel or the intro, the countdown, the distance and the course
// ahead, pause, the death, the continue offer, the end screen, restart and the way back to the
// menu, and the visual reactions to portals, stuck areas and deaths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ads/RunCallbacks.h"
#include "engine/audio.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "runner/RunReactions.h"
#include "save/ProcessFlags.h"
#include "save/Stats.h"

namespace engine {
class Animator;
class Button;
class CameraNoise;
class Image;
class Text;
class Timeline;
class VirtualCamera;
}  // namespace engine
class anuncios;

class sceneController : public engine::ComponentOf<sceneController>,
                        public RunReactions,
                        public RunCallbacks {
public:
    // Process-wide run flags, kept across scene loads (their home is save::flags).
    static inline bool& pausa = save::flags.pausa;         // the world is frozen
    static inline float& timeLeft = save::flags.timeLeft;  // seconds left on the continue offer
    static inline bool& inNether = save::flags.inNether;   // the runner is inside the underworld

    // The distance run, in whole metres: the world's x of the runner plus what the origin has
    // moved back, as a double (exact to 2^53 m).
    double puntos = 0;
    bool perdiste = false;
    bool nuevoRecord = false;
    bool yaAcaboCountdown = false;
    int tamañoBloque = 20;
    float zonaSegura = 10;
    float distanciaDeGeneracion = 30;
    int indiceBloque = 0;
    int anteriorIndice = 99;
    float puntero = -7;
    bool spawnNether = false;
    int bloquesDesdeNether = 0;
    int duracionNether = 0;
    bool netherCooldown = false;
    std::string nextScene = "Menu";
    float tiempoHastaIntro = 2.5f;
    float alejamientoStuck = 4;
    float ShakeDuration = 0.4f;
    float ShakeAmplitude = 1.2f;
    float ShakeFrequency = 2.0f;
    float ShakeElapsedTime = 0;
    // Calm mode ("ReducedMotion" 1): the portal's flash is a veil in the tone of the world being
    // left, from calmFlashAlpha fading out as the flash does, so the new world comes in without
    // a jump in brightness; and no death shakes the camera.
    float calmFlashAlpha = 0.8f;
    engine::Color calmSurfaceTone{110, 170, 230, 255};
    engine::Color calmUnderworldTone{40, 22, 44, 255};
    // When the runner passes originShiftAt metres of world x, the whole world moves back
    // originShiftBy metres (whole blocks), so that its float positions never grow coarse; 0 never
    // moves it. originMetres counts what the world has moved back.
    float originShiftAt = 0;
    int originShiftBy = 0;
    int64_t originMetres = 0;
    engine::VirtualCamera* VirtualCamera = nullptr;
    engine::GameObject* jugador = nullptr;
    engine::GameObject* vcam1 = nullptr;
    engine::GameObject* vcamIntro = nullptr;
    engine::GameObject* vcamStuck = nullptr;
    engine::Timeline* introTimeline = nullptr;
    engine::Timeline* countdownTimeline = nullptr;
    engine::Timeline* stuckTimeline = nullptr;
    engine::Animator* infoPanelAnim = nullptr;
    engine::GameObject* infoPanel = nullptr;
    engine::GameObject* countdownGO = nullptr;
    engine::GameObject* inGameGUI = nullptr;
    engine::GameObject* pausePanel = nullptr;
    engine::GameObject* continuePanel = nullptr;
    engine::GameObject* endPanel = nullptr;
    engine::GameObject* newRecordPanel = nullptr;
    engine::GameObject* errorPanel = nullptr;
    engine::Image* timer = nullptr;
    engine::Image* transicion = nullptr;
    engine::Image* transicionNether = nullptr;
    engine::Button* botonDePausa = nullptr;
    engine::Text* puntuacionInGame = nullptr;
    engine::Text* highScoreInGame = nullptr;
    engine::Text* textoPuntuacion = nullptr;
    engine::Text* textoHighScore = nullptr;
    engine::Text* cuentaAtras = nullptr;
    engine::Text* errorText = nullptr;
    // The run's sound effects; an empty clip plays nothing.
    engine::ClipPtr golpe;
    engine::ClipPtr swoosh;
    engine::ClipPtr tap;
    engine::ClipPtr cancel;
    engine::AudioSource* musica = nullptr;
    // Told of each challenge a report of this run completes, as the menu will show it (the run's
    // notices announce it); wired by the scene builder.
    std::function<void(int numero)> onChallengeCompleted;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnOriginShift(engine::Vec2 by) override;

    // Controls of the panels.
    void Pausa();
    // The player stopped watching: a run whose world moves, or is about to through the intro or
    // the countdown, pauses, and resumes later through the countdown as from the pause button.
    void PausaSinAtencion();
    void QuitarPausa();
    void MostrarInfo();
    void CerrarInfo();
    void RestartPartida();
    void BackToMenu();
    void Rendirse();
    void CerrarError();
    // The ads controller's calls.
    void Continuar() override;
    void ErrorMessage(int numeroError) override;
    // Stuck areas and portals.
    void Atascado() override;
    void TransicionNether() override;
    // Challenge progress: a report of one of challenges::TipoProgreso about challenge `numero`,
    // as challenges::ProgresoMision rules.
    void ProgresoMision(int numero, int tipoProgreso) override;
    void BrillarQuests();

    // The game event the end screen raises as it counts a run that ended (the program keeps the
    // run's replay then).
    static constexpr std::string_view kRunEnded = "runEnded";

    // The distance label format: four digits, zero-padded, then " m".
    static std::string textoDistancia(int metros);
    // The distance as a whole number of metres for the labels and the store, at most INT_MAX.
    int metrosEnteros() const;
    // What this run adds to the statistics so far (its metres are set at the end screen).
    const save::RunRecord& runRecord() const { return runRecord_; }

private:
    void InicializarParametros();
    void EscribirScore(int valorPuntos, engine::Text* textoPuntos);
    void CheckHighscore();
    void CameraShake();
    void ShakeTick();
    void CountdownTick();
    void ConstruirBloque();
    void ElegirBloque();
    void playOnce(const engine::ClipPtr& clip);

    engine::Routine EmpezarIntro();
    engine::Routine AcabaCountdown();
    engine::Routine BorrarMapa();
    engine::Routine SiguienteScene(std::string escena);
    engine::Routine MostrarEndScreen();
    engine::Routine DesactivarTransicionNether();
    engine::Routine MatarJugador();

    engine::CameraNoise* virtualCameraNoise = nullptr;
    engine::AudioSource* sonido = nullptr;
    anuncios* _anuncios = nullptr;
    engine::Color flashColor_;  // the overlay's own colour, for the flash out of calm mode
    // One more at every pause; a countdown or intro wait begun before a pause ends with nothing.
    int pausas_ = 0;
    // This run's seconds of play and lives lost by what ended them, written at the end screen.
    save::RunRecord runRecord_;
};
