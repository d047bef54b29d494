// Stand-ins for everything the run scene's builders wire into the run controller, for a test that
// puts a run controller into a scene of its own and lets it wake.
#pragma once

#include "ads/anuncios.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/cameras.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "engine/ui.h"
#include "run/sceneController.h"

namespace testsupport {

// Wires `run` as the run scene does, with `runner` as its runner and, for each camera, panel,
// sequence and label, a plain object named after its field: empty timelines, a music source
// without a track, a sound source on the controller's own object and an ads controller with
// stand-ins of its own. None of them is on a canvas, so none is drawn or takes a touch. They start
// as the scene's do: the intro camera and sequence, the stuck camera, the underworld flash and the
// countdown's finisher off, the rest on. Its sound effects stay empty.
inline void wireRunStandIns(engine::Scene& s, sceneController& run, engine::GameObject& runner) {
    auto object = [&](const char* name, bool active = true) -> engine::GameObject& {
        engine::GameObject& o = s.create(name);
        o.SetActive(active);
        return o;
    };
    auto text = [&](const char* name) { return &object(name).AddComponent<engine::Text>(); };

    run.gameObject().AddComponent<engine::AudioSource>();
    run.jugador = &runner;
    run.musica = &object("musica").AddComponent<engine::AudioSource>();
    engine::GameObject& main = object("vcam1");
    run.VirtualCamera = &main.AddComponent<engine::VirtualCamera>();
    main.AddComponent<engine::CameraNoise>();
    run.vcam1 = &main;
    run.vcamIntro = &object("vcamIntro", false);
    run.vcamStuck = &object("vcamStuck", false);

    run.introTimeline = &object("introTimeline", false).AddComponent<engine::Timeline>();
    run.countdownTimeline = &object("countdownTimeline").AddComponent<engine::Timeline>();
    run.stuckTimeline = &object("stuckTimeline").AddComponent<engine::Timeline>();
    run.countdownGO = &object("countdownGO", false);
    run.infoPanel = &object("infoPanel");
    run.infoPanelAnim = &run.infoPanel->AddComponent<engine::Animator>();
    run.inGameGUI = &object("inGameGUI");
    run.pausePanel = &object("pausePanel");
    run.continuePanel = &object("continuePanel");
    run.endPanel = &object("endPanel");
    run.endPanel->AddComponent<engine::RectTransform>();
    run.newRecordPanel = &object("newRecordPanel");
    run.errorPanel = &object("errorPanel");

    run.timer = &object("timer").AddComponent<engine::Image>();
    run.transicion = &object("transicion").AddComponent<engine::Image>();
    run.transicionNether = &object("transicionNether", false).AddComponent<engine::Image>();
    run.botonDePausa = &object("botonDePausa").AddComponent<engine::Button>();
    run.puntuacionInGame = text("puntuacionInGame");
    run.highScoreInGame = text("highScoreInGame");
    run.textoPuntuacion = text("textoPuntuacion");
    run.textoHighScore = text("textoHighScore");
    run.cuentaAtras = text("cuentaAtras");
    run.errorText = text("errorText");

    auto& ads = object("anuncios").AddComponent<anuncios>();
    ads.textoRestantes = text("textoRestantes");
    ads.boton = &object("boton").AddComponent<engine::Button>();
    ads._sceneController = &run;
}

}  // namespace testsupport
