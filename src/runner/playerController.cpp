#include "runner/playerController.h"

#include <cassert>

#include "challenges/Catalogo.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "runner/RunReactions.h"
#include "save/SaveKeys.h"

void playerController::Awake() {
    rb = gameObject().GetComponent<engine::Body2D>();
    playerAnimator = gameObject().GetComponent<engine::Animator>();
    sonido = gameObject().GetComponent<engine::AudioSource>();
    // The run scene's builder gives the runner all of these; a missing one is its mistake.
    assert(rb && playerAnimator && sonido && "the runner needs a body, an animator and a source");
    assert(escena && escena->GetComponent<RunReactions>() && "escena holds the run controller");
    assert(polvoCaida && particulasInmune && inmuneUI && inmuneCancelTextObject && botonDePausa &&
           inmuneText && "the runner's dust, sparks and immunity display are wired");
    _sceneController = escena->GetComponent<RunReactions>();
}

void playerController::Start() {
    timeoutActive = false;
    enSuelo = false;
    Timer = 0;
    prevTiempo = tiempoInmunidad;
    inmunidadRestante = tiempoInmunidad;
    tiempoActual = segundoHastaIncremento * kTicksPerSecond;

    inmuneUI->SetActive(false);
    haSaltado = false;
    particulasInmune->SetActive(false);
    inmuneCancelTextObject->SetActive(false);

    trote = 0.8f;
    playerAnimator->SetFloat("runMultiplier", 0.8f);

    int skin = save::read(engine().prefs(), save::Skin);
    const engine::ControllerPtr* chosen = nullptr;
    switch (skin) {
        case 1:
            chosen = &defaultController;
            break;
        case 2:
            chosen = &korvakOverrideController;
            break;
        case 3:
            chosen = &bilmoOverrideController;
            break;
        case 4:
            chosen = &darvuOverrideController;
            break;
        case 5:
            chosen = &quiltoOverrideController;
            break;
        case 6:
            chosen = &farnekOverrideController;
            break;
        default:
            break;  // the editor's controller stays
    }
    if (chosen)
        playerAnimator->setController(*chosen);
    if (skin >= 2 && skin <= 6)
        _sceneController->ProgresoMision(challenges::kPlayWithADifferentSkin,
                                         challenges::kComplete);
}

void playerController::playOnce(const engine::ClipPtr& clip) {
    if (clip && save::soundOn(engine().prefs()))
        sonido->PlayOneShot(clip, 1);
}

void playerController::Update() {
    if (save::flags.pausa) {
        if (enSuelo && !playerAnimator->GetBool("quieto")) {
            playerAnimator->SetBool("quieto", true);
            engine::log::info("quieto");
        }
        rb->setVelocity({0, 0});
        rb->setAngularVelocity(0);
        rb->Sleep();
        return;
    }

    bool quieto = playerAnimator->GetBool("quieto");
    if (quieto && !stuck) {
        playerAnimator->SetBool("quieto", false);
    } else if (!quieto && stuck) {
        playerAnimator->SetBool("quieto", true);
    }

    validateInput();

    engine::Input& in = engine().input();
    if (in.touchCount() > 0 && validInput && enSuelo && !stuck) {
        bool skip = false;
        if (inmune) {
            if (!(inmunidadRestante < tiempoInmunidad / 1.2f)) {
                skip = true;
            } else {
                tiempoInmunidad = 0.1f;
                StartRoutine(BeginTimeout());
            }
        }
        if (!skip)
            jump();
    }

    // Counted in sixtieths of a second of game time, so the steps come at the same moment of a
    // run at every frame rate (a 60th is exactly one frame at 60 a second).
    tiempoActual -= static_cast<float>(double(engine().time().deltaTime) * kTicksPerSecond);
    if (tiempoActual < 0) {
        if (velocidad <= 9) {
            velocidad += 1;
            trote += 0.1f;
            playerAnimator->SetFloat("runMultiplier", trote);
        }
        if (footStepRate < 4.3f)
            footStepRate += 0.3f;
        // What the count went past zero by is carried into the next one, so the steps keep
        // one pace at any frame rate: one tick more than the setting apart, as at 60 frames a
        // second, where the count always ends at -1 (a step on the frame after it runs out).
        tiempoActual += segundoHastaIncremento * kTicksPerSecond + 1;
    }

    if (engine().time().time > Timer && enSuelo && !stuck) {
        Timer = engine().time().time + 1 / footStepRate;
        footStepsRandomize();
    }

    if (inmune) {
        if (stuck)
            stuck = false;
        if (botonDePausa->interactable)
            botonDePausa->interactable = false;
        inmuneUI->SetActive(true);
        if (!playerAnimator->GetBool("isInmune"))
            playerAnimator->SetBool("isInmune", true);
        if (!particulasInmune->activeSelf())
            particulasInmune->SetActive(true);
        inmunidadRestante -= engine().time().deltaTime;
        inmuneText->text = engine::formatF1(inmunidadRestante);
        if (inmunidadRestante < tiempoInmunidad / 1.2f && !inmuneCancelTextObject->activeSelf())
            inmuneCancelTextObject->SetActive(true);
        if (!timeoutActive)
            StartRoutine(BeginTimeout());
    }
}

void playerController::jump() {
    enSuelo = false;
    rb->setVelocity({0, Salto});
    if (!audioSaltos.empty()) {
        int i = engine().random().range(0, static_cast<int>(audioSaltos.size()));
        playOnce(audioSaltos[static_cast<size_t>(i)]);
    }
    playerAnimator->SetTrigger("salto");
    haSaltado = true;
}

void playerController::validateInput() {
    engine::Input& in = engine().input();
    // Judged only when the first touch begins; the verdict then holds while that touch lasts, so
    // sliding off a control does not turn it into a jump.
    if (in.touchCount() == 0 || in.touch(0).phase != engine::TouchPhase::Began)
        return;
    validInput = !engine().ui().isPointerOverUI(in, in.touch(0).fingerId);
}

void playerController::footStepsRandomize() {
    if (footSteps.empty())
        return;
    int i = engine().random().range(0, static_cast<int>(footSteps.size()));
    playOnce(footSteps[static_cast<size_t>(i)]);
}

void playerController::FixedUpdate() {
    if (save::flags.pausa)
        return;
    float gy = engine().physics().gravity().y;
    float dt = engine().time().deltaTime;
    engine::Vec2 v = rb->velocity();
    if (v.y > 0 && !engine().input().mouseButtonHeld(0)) {
        v.y += gy * (SaltoBajo - 1) * dt;
        rb->setVelocity(v);
        if (playerAnimator->GetBool("cayendo"))
            playerAnimator->SetBool("cayendo", false);
    } else if (v.y < 0) {
        v.y += gy * (Caida - 1) * dt;
        rb->setVelocity(v);
        if (!playerAnimator->GetBool("cayendo") && haSaltado)
            playerAnimator->SetBool("cayendo", true);
    }
    rb->setVelocity({static_cast<float>(velocidad), rb->velocity().y});
}

void playerController::OnCollisionEnter2D(engine::GameObject&) {
    // Only ground met from below is a landing: a pit's wall or the side of a crate is no floor
    // to jump from.
    if (engine().physics().contactNormal().y < kLandingNormal)
        return;
    enSuelo = true;
    playerAnimator->ResetTrigger("salto");
    if (!haSaltado)
        return;
    engine::Vec3 p = gameObject().position();
    scene().instantiate(*polvoCaida, {p.x, p.y - alturaPolvo, p.z}, polvoCaida->localRotation());
    playOnce(audioCaida);
    if (!playerAnimator->GetBool("cayendo")) {
        playerAnimator->SetTrigger("resetSalto");
    } else {
        playerAnimator->SetBool("cayendo", false);
    }
    _sceneController->ProgresoMision(challenges::kJump40TimesInOneRun, challenges::kAddOne);
    _sceneController->ProgresoMision(challenges::kJump99Times, challenges::kAddOne);
    haSaltado = false;
}

void playerController::OnDisable() {
    // Switching the runner off drops a waiting time-out with it; none is waiting any more, so the
    // next immunity starts its own.
    timeoutActive = false;
}

void playerController::ChocaConObstaculo() {
    gameObject().SetActive(false);
    _sceneController->ProgresoMision(challenges::kDie10Times, challenges::kAddOne);
    _sceneController->ProgresoMision(challenges::kDie40Times, challenges::kAddOne);
    inmuneCancelTextObject->SetActive(false);
}

engine::Routine playerController::BeginTimeout() {
    timeoutActive = true;
    // The shield's time is play time: a pause, and the countdown after it, hold it as they hold
    // the world.
    for (float left = tiempoInmunidad; left > 0;) {
        co_await engine::NextFrame();
        if (!save::flags.pausa)
            left -= engine().time().deltaTime;
    }
    inmune = false;
    tiempoInmunidad = prevTiempo;
    inmunidadRestante = prevTiempo;
    timeoutActive = false;
    botonDePausa->interactable = true;
    inmuneUI->SetActive(false);
    if (playerAnimator->GetBool("isInmune"))
        playerAnimator->SetBool("isInmune", false);
    if (particulasInmune->activeSelf())
        particulasInmune->SetActive(false);
}
