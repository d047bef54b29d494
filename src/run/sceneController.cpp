// src/run: the run controller, which leads one run of the run scene from start to end.
#include "run/sceneController.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

#include "ads/anuncios.h"
#include "challenges/Catalogo.h"
#include "challenges/Progress.h"
#include "course/ObjectPooler.h"
#include "engine/animation.h"
#include "engine/cameras.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "runner/playerController.h"
#include "save/SaveKeys.h"

namespace {

int readInt(engine::Prefs& p, save::IntKey k) {
    return save::read(p, k);
}

}  // namespace

// Pads by size, not by a width format: 42 takes "00" and gives "0042 m", while 12345 takes no
// prefix and keeps its five digits.
std::string sceneController::textoDistancia(int metros) {
    std::string prefix = metros <= 9 ? "000" : metros <= 99 ? "00" : metros <= 999 ? "0" : "";
    return prefix + std::to_string(metros) + " m";
}

// The limit comes before the cast because converting a double beyond int's range is undefined.
// Update has already floored puntos, so the cast drops no fraction.
int sceneController::metrosEnteros() const {
    return static_cast<int>(std::min(puntos, static_cast<double>(INT_MAX)));
}

void sceneController::playOnce(const engine::ClipPtr& clip) {
    if (clip && save::soundOn(engine().prefs()))
        sonido->PlayOneShot(clip, 1);
}

// ---- Creation and start ----

void sceneController::Awake() {
    // The run scene's builders wire all of these; a missing one is their mistake.
    assert(jugador && vcam1 && vcamIntro && vcamStuck && VirtualCamera && musica &&
           "the run scene wires the runner, the cameras and the music");
    assert(introTimeline && countdownTimeline && stuckTimeline && infoPanelAnim && infoPanel &&
           countdownGO && inGameGUI && pausePanel && continuePanel && endPanel && newRecordPanel &&
           errorPanel && "the run's interface wires its sequences and panels");
    assert(timer && transicion && transicionNether && botonDePausa && puntuacionInGame &&
           highScoreInGame && textoPuntuacion && textoHighScore && cuentaAtras && errorText &&
           "the run's interface wires its labels, images and pause button");
    assert(endPanel->GetComponent<engine::RectTransform>() &&
           "the end panel slides in by its rect");
    // Calm mode paints over the overlay's colour, so the wired one is kept here for
    // TransicionNether to put back.
    flashColor_ = transicionNether->color;
    sonido = gameObject().GetComponent<engine::AudioSource>();
    virtualCameraNoise = VirtualCamera->gameObject().GetComponent<engine::CameraNoise>();
    _anuncios = scene().findFirst<anuncios>();
    assert(sonido && virtualCameraNoise && _anuncios &&
           "the run controller has a source of its own, a shaking camera and an ads controller");
}

void sceneController::Start() {
    // A new run never begins stuck, nor immune because the last run was left during an immunity.
    playerController::stuck = false;
    playerController::inmune = false;

    // The course starts behind x 0, and 99 is an index ElegirBloque does not produce, so the first
    // block cannot count as a repeat.
    puntero = -7;
    anteriorIndice = 99;
    spawnNether = false;
    inNether = false;
    ShakeElapsedTime = 0;
    introTimeline->gameObject().SetActive(false);
    InicializarParametros();
    // The world stays frozen until AcabaCountdown clears this, whichever way the run starts below.
    pausa = true;
    EscribirScore(readInt(engine().prefs(), save::HighScore), highScoreInGame);
    if (readInt(engine().prefs(), save::HasPlayed) == 0) {
        MostrarInfo();
    } else {
        botonDePausa->interactable = false;
        // Before any counted loss the run opens on the intro camera, and EmpezarIntro starts the
        // sequence after a wait; later runs start it at once on the main camera.
        // InicializarParametros has just turned vcam1 on, so it has to be turned off here.
        if (readInt(engine().prefs(), save::VecesPerdido) < 1) {
            vcam1->SetActive(false);
            vcamIntro->SetActive(true);
            StartRoutine(EmpezarIntro());
        } else {
            introTimeline->gameObject().SetActive(true);
            vcam1->SetActive(true);
        }
    }
    engine().tweens().alpha(*transicion, 0, 4);
    if (readInt(engine().prefs(), save::Sonido) == 0)
        sonido->setMute(true);
}

// ---- Frame step ----

void sceneController::Update() {
    if (jugador->activeSelf()) {
        // With originMetres at 2000 and the runner at x 13.7 this gives 2013. It is updated only
        // while the runner is active, so after a death it keeps the final distance for the end
        // screen.
        puntos = std::floor(static_cast<double>(originMetres) + jugador->position().x);
        if (!pausa)
            runRecord_.seconds += engine().time().deltaTime;
        puntuacionInGame->text = textoDistancia(metrosEnteros());
        // Builds as many blocks as the distance ahead needs. With the header's defaults and the
        // runner at x 0 the limit is 40, so puntero goes from -7 to 13, 33 and 53 in three blocks.
        while (puntero < jugador->position().x + distanciaDeGeneracion + zonaSegura)
            ConstruirBloque();
        // Between the frame's steps and its drawing, with the course ahead already built.
        if (originShiftBy > 0 && jugador->position().x >= originShiftAt)
            scene().shiftOrigin({-static_cast<float>(originShiftBy), 0});
    } else if (!perdiste) {
        // An inactive runner is how a death shows here. perdiste lets this branch run once for
        // each life, until InicializarParametros clears it; a death without a cause adds nothing
        // to the record.
        if (auto* runner = jugador->GetComponent<playerController>())
            if (const auto causa = runner->takeDeathCause())
                ++runRecord_.deaths[static_cast<size_t>(*causa)];
        CameraShake();
        _anuncios->HideBanner();
        perdiste = true;
        pausa = true;
        playOnce(golpe);
        inGameGUI->SetActive(false);
        musica->Stop();
        if (anuncios::limite) {
            StartRoutine(MostrarEndScreen());
        } else {
            continuePanel->SetActive(true);
        }
    }

    if (continuePanel->activeSelf()) {
        CountdownTick();
    } else if (countdownGO->activeSelf()) {
        // This starts a routine on every frame the countdown object is active; yaAcaboCountdown
        // makes all but the first end at once.
        StartRoutine(AcabaCountdown());
    }

    if (engine().input().backDown())
        StartRoutine(SiguienteScene(nextScene));
    // A controller's Start is the pause button, while a finger could press it.
    if (engine().input().keyDown(engine::Key::PadStart) && botonDePausa->interactable &&
        engine().ui().reachable(*botonDePausa))
        botonDePausa->press();

    ShakeTick();
}

// by.x is negative when the world moves back, so puntero falls with the blocks and originMetres
// grows by as much. For a shift of -2000, a runner at 2005.4 lands at 5.4 and the score stays
// 2005.
void sceneController::OnOriginShift(engine::Vec2 by) {
    puntero += by.x;
    originMetres -= std::llround(by.x);
}

// Shared by the scene's start and the second chance. It resets panels, cameras and the offer's
// clock but leaves the distance, the course and the run's record alone, so a continued run goes on
// counting. The screen is left covered, and both callers then fade the cover out.
void sceneController::InicializarParametros() {
    perdiste = false;
    infoPanel->SetActive(false);
    inGameGUI->SetActive(true);
    for (engine::GameObject* p : {pausePanel, continuePanel, endPanel, newRecordPanel, errorPanel})
        p->SetActive(false);
    timeLeft = 10;
    vcamStuck->SetActive(false);
    vcam1->SetActive(true);
    nuevoRecord = false;
    yaAcaboCountdown = false;
    engine().tweens().alpha(*transicion, 1, 0);
    if (readInt(engine().prefs(), save::Musica) == 1)
        musica->Play();
}

// ---- Pause, info, countdown ----

void sceneController::Pausa() {
    pausa = true;
    pausePanel->SetActive(true);
    if (musica->isPlaying())
        musica->Pause();
    // Lets the next countdown end this pause; left true, AcabaCountdown would return at once and
    // the world would stay frozen.
    yaAcaboCountdown = false;
    // Makes any countdown or intro routine now waiting give up when it wakes, so that it cannot
    // act on a paused run.
    ++pausas_;
    engine::log::info("Pausado");
}

void sceneController::PausaSinAtencion() {
    // The offer and the end screen wait for the player, as do the pause and the instructions
    // (unless the instructions are leaving and the countdown already plays).
    if (perdiste || pausePanel->activeSelf() ||
        (infoPanel->activeSelf() && !countdownTimeline->playing()))
        return;
    // The intro gives way to the countdown that resuming plays, on the main camera; a stopped
    // sequence takes down the words it showed.
    for (engine::Timeline* t : {introTimeline, countdownTimeline}) {
        t->Stop();
        for (const engine::Timeline::ActivationTrack& track : t->tracks)
            if (track.target)
                track.target->SetActive(false);
    }
    // Left active, it would make Update start AcabaCountdown on a following frame, and the pause
    // would end by itself half a second later.
    countdownGO->SetActive(false);
    // A pause during the intro's opening wait finds this camera off, and EmpezarIntro, cancelled
    // by the pause, will not turn it on.
    vcam1->SetActive(true);
    Pausa();
}

void sceneController::MostrarInfo() {
    if (infoPanelAnim->gameObject().activeSelf())
        infoPanelAnim->ResetTrigger("leave");
    infoPanel->SetActive(true);
    inGameGUI->SetActive(false);
    pausePanel->SetActive(false);
}

// The panel stays active for another second, until BorrarMapa hides it, to give its leaving
// animation time. The pause button comes back only when the countdown ends.
void sceneController::CerrarInfo() {
    infoPanelAnim->SetTrigger("leave");
    StartRoutine(BorrarMapa());
    inGameGUI->SetActive(true);
    botonDePausa->interactable = false;
    countdownTimeline->Play();
}

engine::Routine sceneController::AcabaCountdown() {
    if (yaAcaboCountdown)
        co_return;
    // Set before the wait, not after it, because Update calls again on the next frame.
    yaAcaboCountdown = true;
    const int pausa0 = pausas_;
    co_await engine::Wait(0.5);
    if (pausas_ != pausa0)
        co_return;
    pausePanel->SetActive(false);
    inGameGUI->SetActive(true);
    pausa = false;
    botonDePausa->interactable = true;
    if (readInt(engine().prefs(), save::Musica) == 1 && !musica->isPlaying()) {
        // A paused track picks up where it stopped.
        musica->UnPause();
        // UnPause does not start a track that was stopped or never played, as when the music was
        // switched off and on again in the pause panel; such a track plays from its beginning.
        if (!musica->isPlaying())
            musica->Play();
    }
    engine::log::info("acaba countdown");
}

engine::Routine sceneController::EmpezarIntro() {
    const int pausa0 = pausas_;
    co_await engine::Wait(2);
    if (pausas_ != pausa0)
        co_return;
    introTimeline->gameObject().SetActive(true);
    vcam1->SetActive(true);
}

engine::Routine sceneController::BorrarMapa() {
    co_await engine::Wait(1);
    infoPanel->SetActive(false);
}

void sceneController::QuitarPausa() {
    countdownTimeline->Play();
    botonDePausa->interactable = false;
    pausePanel->SetActive(false);
    engine::log::info("Despausado");
}

// The name is taken by value so that the routine has its own copy after the wait. The wait is as
// long as the fade, so the scene changes once the screen is covered.
engine::Routine sceneController::SiguienteScene(std::string escena) {
    engine().tweens().alpha(*transicion, 1, 1);
    _anuncios->HideBanner();
    co_await engine::Wait(1);
    engine().loadScene(escena);
}

void sceneController::BackToMenu() {
    StartRoutine(SiguienteScene(nextScene));
}

// After more than three counted losses, a draw above 0.4 hands over to an ad, and this call then
// loads nothing itself. Otherwise the active scene is loaded again, which starts a new run.
void sceneController::RestartPartida() {
    if (readInt(engine().prefs(), save::VecesPerdido) > 3 && engine().random().value() > 0.4f) {
        _anuncios->ShowAd(anuncios::kEntreCarreras);
        return;
    }
    engine().loadScene(engine().activeSceneName());
}

// ---- Score and end screen ----

void sceneController::EscribirScore(int valorPuntos, engine::Text* textoPuntos) {
    textoPuntos->text = textoDistancia(valorPuntos);
}

void sceneController::CheckHighscore() {
    // Only a longer run counts: with a best of 500, a run of 500 changes nothing and one of 501 is
    // stored.
    if (puntos > readInt(engine().prefs(), save::HighScore)) {
        engine().prefs().setInt(save::HighScore.name, metrosEnteros());
        nuevoRecord = true;
    }
}

engine::Routine sceneController::MostrarEndScreen() {
    // The offer is over, declined or run out: a video it asked for that comes later grants
    // nothing.
    _anuncios->cancelRequest();
    endPanel->SetActive(true);
    // Goes before the labels are written, so that the best score shown already includes this run.
    CheckHighscore();
    EscribirScore(metrosEnteros(), textoPuntuacion);
    EscribirScore(readInt(engine().prefs(), save::HighScore), textoHighScore);
    // The steps are nested, so one long run reports to each challenge it reaches: 1200 m counts
    // for the 500 m and the 1000 m ones, but not for 1500 m.
    if (puntos >= 500) {
        ProgresoMision(challenges::kReach500mTwice, challenges::kAddOne);
        if (puntos >= 1000) {
            ProgresoMision(challenges::kReach1000m, challenges::kComplete);
            if (puntos >= 1500)
                ProgresoMision(challenges::kReach1500m, challenges::kComplete);
        }
    }
    // A run that reached the target of "jump 40 times in one run" completes it before the count
    // starts again; otherwise it could never be completed.
    constexpr int kEnUnaCarrera = challenges::kJump40TimesInOneRun;
    engine::Prefs& prefs = engine().prefs();
    if (prefs.getInt(save::myList(kEnUnaCarrera), 0) == 1 &&
        prefs.getInt(save::Mision(kEnUnaCarrera), 0) >= challenges::mision(kEnUnaCarrera).total)
        ProgresoMision(kEnUnaCarrera, challenges::kComplete);
    ProgresoMision(kEnUnaCarrera, challenges::kReset);
    // Counted here and not at the death, so a run saved by a second chance counts as one loss when
    // it finally ends, although runRecord_ may hold two deaths.
    prefs.setInt(save::VecesPerdido.name, save::plusOne(readInt(prefs, save::VecesPerdido)));
    // Has to be set before recordRun, which otherwise would get a run of zero metres.
    runRecord_.metres = metrosEnteros();
    save::recordRun(prefs, runRecord_);
    engine().raiseGameEvent(kRunEnded);
    if (readInt(prefs, save::HasPlayed) == 0)
        prefs.setInt(save::HasPlayed.name, 1);
    co_await engine::Wait(0.3);
    // These two gain one at each run's end screen, so a run left before it adds nothing to them.
    ProgresoMision(challenges::kStart14Runs, challenges::kAddOne);
    ProgresoMision(challenges::kStart30Runs, challenges::kAddOne);
    playOnce(swoosh);
    engine().tweens().anchoredPosition(*endPanel->GetComponent<engine::RectTransform>(), {0, 0},
                                       0.5f);
    if (nuevoRecord) {
        co_await engine::Wait(0.6);
        newRecordPanel->SetActive(true);
        // Cleared before the two-second wait, once the panel is already showing the record.
        nuevoRecord = false;
        co_await engine::Wait(2);
        newRecordPanel->SetActive(false);
    } else if (newRecordPanel->activeSelf()) {
        co_await engine::Wait(2);
        newRecordPanel->SetActive(false);
    }
}

// ---- Continue offer and errors ----

void sceneController::CountdownTick() {
    // The offer's time holds while nobody is watching it.
    if (!engine().focused() || !engine().visible())
        return;
    if (timeLeft > 0) {
        timeLeft -= engine().time().deltaTime;
        // Adding one before flooring makes the label show the second under way: 9.98 reads 10 and
        // 0.3 reads 1. A last tick that takes timeLeft just below zero shows 0, and the next one
        // gives up the offer.
        cuentaAtras->text = std::to_string(static_cast<int>(std::floor(timeLeft + 1)));
        timer->fillAmount = timeLeft / 10;
    } else {
        Rendirse();
    }
}

// Reached from the offer's own clock when it runs out. Closing the panel stops Update from ticking
// the offer; left open with no time remaining, it would start another end screen on every frame.
void sceneController::Rendirse() {
    StartRoutine(MostrarEndScreen());
    continuePanel->SetActive(false);
    timeLeft = 10;
}

// Resumes at once, with no countdown, under immunity. perdiste is cleared and the runner
// reactivated in the same call; if the runner were still inactive at the next Update, that would
// be taken as another death. He returns 5 m further on, at a fixed height.
void sceneController::Continuar() {
    InicializarParametros();
    pausa = false;
    engine().tweens().alpha(*transicion, 0, 2);
    jugador->SetActive(true);
    playerController::inmune = true;
    engine::Vec3 p = jugador->position();
    jugador->setPosition({p.x + 5, -1.43f, p.z});
}

void sceneController::ErrorMessage(int numeroError) {
    static const char* const kMensajes[] = {
        "ERROR #1 - The ad couldn't load",
        "ERROR #2 - The ad was skipped before reaching the end",
        "ERROR #3 - The ad didn't finish playing",
        "ERROR #4 - Ad not ready",
    };
    if (!errorPanel->activeSelf())
        errorPanel->SetActive(true);
    // Numbers 1 to 4 pick entries 0 to 3. With any other number the panel still opens, showing the
    // text it had before.
    if (numeroError >= 1 && numeroError <= 4)
        errorText->text = kMensajes[numeroError - 1];
}

void sceneController::CerrarError() {
    if (errorPanel->activeSelf())
        errorPanel->SetActive(false);
}

// ---- Underworld flash, stuck sequence, shake ----

void sceneController::TransicionNether() {
    // A second call while the overlay is up is ignored, since the first call's routine would hide
    // it partway through the new fade.
    if (transicionNether->gameObject().activeSelf())
        return;
    transicionNether->gameObject().SetActive(true);
    if (save::calmOn(engine().prefs())) {
        // The backgrounds change worlds in this frame; under a veil of the old world's tone the
        // picture stays about as bright as it was, then eases into the new one. The portal
        // sets inNether after this call: it still names the world being left.
        transicionNether->color = inNether ? calmUnderworldTone : calmSurfaceTone;
        transicionNether->alpha = calmFlashAlpha;
    } else {
        // An earlier flash in calm mode may have left its tint on the overlay.
        transicionNether->color = flashColor_;
    }
    engine().tweens().alpha(*transicionNether, 0, 2);
    StartRoutine(DesactivarTransicionNether());
}

engine::Routine sceneController::DesactivarTransicionNether() {
    co_await engine::Wait(2);
    transicionNether->gameObject().SetActive(false);
    // The fade ended at zero, so the opacity is restored while the overlay is hidden; otherwise
    // the next flash outside calm mode would start invisible.
    engine().tweens().alpha(*transicionNether, 1, 0.1f);
}

// Only x follows the main camera: with vcam1 at 120 and the default offset of 4, the stuck camera
// goes to 124 and keeps its own height and depth. Turning it off and on activates it afresh, even
// if an earlier call left it on.
void sceneController::Atascado() {
    stuckTimeline->Play();
    engine::Vec3 own = vcamStuck->position();
    vcamStuck->setPosition({vcam1->position().x + alejamientoStuck, own.y, own.z});
    vcamStuck->SetActive(false);
    vcamStuck->SetActive(true);
    StartRoutine(MatarJugador());
}

// Checks again after the wait, because the runner may have broken free or died in the meantime.
// The cause is set before he is deactivated, so that Update finds it when it handles the death.
engine::Routine sceneController::MatarJugador() {
    co_await engine::Wait(tiempoHastaIntro);
    if (jugador->activeSelf() && playerController::stuck) {
        if (auto* runner = jugador->GetComponent<playerController>())
            runner->setDeathCause(save::Death::Stuck);
        jugador->SetActive(false);
    }
}

void sceneController::CameraShake() {
    if (!save::calmOn(engine().prefs()))
        ShakeElapsedTime = ShakeDuration;
}

// ShakeElapsedTime holds the seconds left, not those gone by. It runs down while the world is
// frozen too, as it must, since a death sets pausa in the same frame that starts the shake.
void sceneController::ShakeTick() {
    if (ShakeElapsedTime > 0) {
        virtualCameraNoise->amplitudeGain = ShakeAmplitude;
        virtualCameraNoise->frequencyGain = ShakeFrequency;
        ShakeElapsedTime -= engine().time().deltaTime;
    } else {
        virtualCameraNoise->amplitudeGain = 0;
        ShakeElapsedTime = 0;
    }
}

// ---- Course ----

void sceneController::ConstruirBloque() {
    // The first block is always index 1. With blocks of 20 it covers -7 to 13 and is placed by its
    // middle, at x 3.
    if (puntero < 0)
        indiceBloque = 1;
    // indiceBloque still holds the block built last, so it normally starts equal and is drawn
    // again until it differs; no index is built twice in a row.
    while (indiceBloque == anteriorIndice)
        ElegirBloque();
    // The pooler is the scene's, not wired here: it registers itself when it wakes, after this
    // controller, and a scene with the runner on plain ground has none.
    if (ObjectPooler::instance)
        ObjectPooler::instance->SpawnFromPool(
            std::to_string(indiceBloque), {puntero + static_cast<float>(tamañoBloque / 2), 0, 0});
    anteriorIndice = indiceBloque;
    puntero += static_cast<float>(tamañoBloque);
    // The block that ends the underworld, 28, sets the cooldown while it is being chosen and so
    // counts as the first of the eight. Seven more are chosen under it before it lifts.
    if (netherCooldown) {
        ++bloquesDesdeNether;
        if (bloquesDesdeNether >= 8) {
            bloquesDesdeNether = 0;
            netherCooldown = false;
        }
    }
    // Counts blocks built while the runner is inside, not all those of the underworld; once it
    // passes 4, ElegirBloque picks 28.
    if (inNether)
        ++duracionNether;
}

// The bands go by the runner's distance, not the block's place. With the default reach, a block
// starting at 230 can still come from the band below 200, as it is built while the runner is short
// of that mark.
void sceneController::ElegirBloque() {
    engine::Random& rnd = engine().random();
    if (spawnNether) {
        indiceBloque = duracionNether > 4 ? 28 : rnd.range(23, 28);
    } else if (puntos < 200) {
        indiceBloque = rnd.range(2, 7);
    } else if (puntos < 600) {
        indiceBloque = rnd.range(7, 12);
    } else if (puntos < 900) {
        indiceBloque = rnd.range(12, 17);
    } else if (puntos < 1200) {
        // The cooldown lowers the upper bound from 23 to 22, to hold back block 22, which opens
        // the underworld.
        indiceBloque = netherCooldown ? rnd.range(10, 22) : rnd.range(17, 23);
    } else {
        indiceBloque = netherCooldown ? rnd.range(10, 22) : rnd.range(10, 23);
    }
    if (indiceBloque == 22 && !spawnNether) {
        // From here the picks come from the underworld's own range until 28 closes it.
        spawnNether = true;
    } else if (indiceBloque == 28 && spawnNether) {
        netherCooldown = true;
        spawnNether = false;
        duracionNether = 0;
    }
    // Replaced before ConstruirBloque compares it with the last block, so an 18 drawn right after
    // a 16 counts as a repeat of 8 and is drawn again.
    if (indiceBloque == 16 || indiceBloque == 18)
        indiceBloque = 8;
    if (indiceBloque == 27)
        indiceBloque = 26;
}

// ---- Challenge progress ----

void sceneController::ProgresoMision(int numero, int tipoProgreso) {
    engine::Prefs& prefs = engine().prefs();
    const bool antes = challenges::isCompleted(prefs, numero);
    challenges::ProgresoMision(prefs, numero, tipoProgreso);
    // Comparing before and after tells of a challenge only on the report that completes it. The
    // callback is tested first because calling an empty std::function throws.
    if (!antes && challenges::isCompleted(prefs, numero) && onChallengeCompleted)
        onChallengeCompleted(numero);
}

void sceneController::BrillarQuests() {
    challenges::BrillarQuests(engine().prefs());
}
