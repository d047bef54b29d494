#include "scenes/RunUi.h"

#include <algorithm>

#include "ads/anuncios.h"
#include "content/Sounds.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/timeline.h"
#include "engine/tween.h"
#include "run/ChallengeNotice.h"
#include "run/PauseSwitches.h"
#include "run/sceneController.h"
#include "runner/playerController.h"
#include "save/SaveKeys.h"
#include "scenes/UiBuild.h"

namespace scenes {
namespace {

using engine::GameObject;
using engine::Vec2;
using namespace ui;

// A centred box; callers add their veil first so that the box lies over it.
GameObject& panel(engine::Scene& s, GameObject& parent, const std::string& name, Vec2 size) {
    GameObject& p = rect(s, parent, name, kCentre, {0, 0}, size);
    image(p, {255, 255, 255, 255}, "ui_panel");
    return p;
}

// Plays a clip on `source` when sound is on (for the timelines' beeps).
std::function<void()> beep(engine::AudioSource* source, const std::string& clip) {
    // The clip is looked up once, at build time, while the sound setting is read at every beep, so
    // a change of the setting counts from the next beep on.
    engine::ClipPtr c = content::sounds::get(clip);
    // Holds the source as a bare pointer, so the audio source has to outlive the timelines that
    // carry this function.
    return [source, c] {
        if (save::soundOn(source->engine().prefs()))
            source->PlayOneShot(c, 0.8f);
    };
}

// The info panel's animator: "leave" slides the panel down and out; showing it again brings it
// back to its place.
engine::ControllerPtr infoPanelController() {
    using C = engine::AnimatorController;
    auto c = std::make_shared<C>();
    c->name = "infoPanel";
    c->parameters = {{"leave", C::ParamKind::Trigger, 0}};
    // A tween of 0 s puts the panel back at once, so it does not slide in. An object without a
    // RectTransform is left alone.
    C::State shown{"shown", {}, "", [](GameObject& o) {
                       if (auto* rt = o.GetComponent<engine::RectTransform>())
                           o.scene().tweens().anchoredPosition(*rt, {0, 0}, 0);
                   }};
    // y grows downwards, so 1200 takes the panel out below the screen, in 0.8 s.
    C::State leaving{"leaving", {}, "", [](GameObject& o) {
                         if (auto* rt = o.GetComponent<engine::RectTransform>())
                             o.scene().tweens().anchoredPosition(*rt, {0, 1200}, 0.8f);
                     }};
    c->states = {shown, leaving};
    // The numbers are positions in `states`: from 0, shown, to 1, leaving. There is no transition
    // back.
    c->transitions = {{0, 1, {{"leave", C::Test::Trigger, 0}}, -1}};
    return c;
}

// Returns the "NEW BEST!" label's object.
GameObject& buildHud(engine::Scene& s, GameObject& canvas, sceneController& run,
                     playerController& runner) {
    GameObject& gui = fill(s, canvas, "inGameGUI");
    run.inGameGUI = &gui;
    run.puntuacionInGame = &label(s, gui, "puntuacionInGame", "0000 m", kTopLeft, {48, 22},
                                  {560, 112}, 84, kInk, -1, true);
    engine::Text& best =
        label(s, gui, "bestLabel", "BEST", kTopLeft, {52, 126}, {120, 62}, 34, kAccent, -1, true);
    run.highScoreInGame = &label(s, gui, "highScoreInGame", "0000 m", kTopLeft, {172, 126},
                                 {400, 62}, 40, kAccent, -1, true);
    // Outlined, so that the distances stay readable over the white clouds.
    for (engine::Text* t : {run.puntuacionInGame, &best, run.highScoreInGame})
        t->outline = 4;
    run.botonDePausa = &button(s, gui, "botonDePausa", kTopRight, {-40, 32}, {132, 132}, "ui_pause",
                               "", [&run] { run.Pausa(); });
    // Shown by the best's flag as the runner passes it: high over the course, under the notices.
    engine::Text& newBest =
        label(s, gui, "newBest", "NEW BEST!", kTop, {0, 350}, {900, 150}, 120, kAccent, 0, true);
    newBest.outline = 7;
    newBest.gameObject().SetActive(false);

    GameObject& shield = rect(s, gui, "inmuneUI", kTop, {0, 30}, {560, 170});
    // Upright, the distances take the top's width: the shield shows under them.
    upright(shield, kTop, {0, 230}, {560, 170});
    // Opaque: the clouds drifting behind would show through as grey blocks under the seconds.
    image(shield, {100, 170, 230, 255}, "ui_panel");
    GameObject& ring = rect(s, shield, "ring", kLeft, {24, 0}, {120, 120});
    image(ring, {120, 200, 255, 255}, "ui_ring").raycastTarget = false;
    runner.inmuneText =
        &label(s, shield, "inmuneText", "5.0", kLeft, {24, 0}, {120, 120}, 46, kInk, 0, true);
    label(s, shield, "shieldLabel", "SHIELD", kLeft, {170, -28}, {320, 60}, 44,
          {150, 215, 255, 255}, -1, true);
    engine::Text& hint = label(s, shield, "inmuneCancelTextObject", "Tap to jump and drop it",
                               kLeft, {170, 30}, {360, 50}, 28, kInk, -1);
    runner.inmuneUI = &shield;
    runner.inmuneCancelTextObject = &hint.gameObject();
    runner.botonDePausa = run.botonDePausa;
    for (auto* g : {shield.GetComponent<engine::Image>()})
        g->raycastTarget = false;
    return newBest.gameObject();
}

void buildSequences(engine::Scene& s, GameObject& canvas, sceneController& run) {
    GameObject& layer = fill(s, canvas, "secuencias");
    auto big = [&](const char* name, const char* text, float size, engine::Color c) {
        engine::Text& t =
            label(s, layer, name, text, kCentre, {0, -60}, {1400, 300}, size, c, 0, true);
        t.outline = 7;
        // Upright, the widest words come down to fit the canvas's width.
        upright(t.gameObject(), kCentre, {0, -60}, {1040, 300}).tallFontSize =
            std::min(size, 130.f);
        t.gameObject().SetActive(false);
        return &t.gameObject();
    };
    GameObject* three = big("3", "3", 240, kInk);
    GameObject* two = big("2", "2", 240, kInk);
    GameObject* one = big("1", "1", 240, kInk);
    GameObject* go = big("GO", "GO!", 240, kAccent);
    GameObject* ready = big("introTitle", "GET READY", 150, kInk);
    GameObject* stuckText = big("stuckText", "STUCK!", 170, {255, 120, 90, 255});
    GameObject& goFlag = rect(s, layer, "countdownGO", kCentre, {0, 0}, {1, 1});
    goFlag.SetActive(false);
    run.countdownGO = &goFlag;

    auto* voice = &s.create("voces").AddComponent<engine::AudioSource>();
    using Track = engine::Timeline::ActivationTrack;
    auto countdownFrom = [&](engine::Timeline& t, double at) {
        t.tracks.push_back({three, at, at + 0.7});
        t.tracks.push_back({two, at + 0.7, at + 1.4});
        t.tracks.push_back({one, at + 1.4, at + 2.1});
        t.tracks.push_back({go, at + 2.1, at + 2.6});
        // The finisher flag: on for a moment at the end, off again well before any pause.
        t.tracks.push_back({&goFlag, at + 2.1, at + 2.2, Track::After::Inactive});
        t.cues.push_back({at, beep(voice, "countdown")});
        t.cues.push_back({at + 0.7, beep(voice, "countdown")});
        t.cues.push_back({at + 1.4, beep(voice, "countdown")});
        t.cues.push_back({at + 2.1, beep(voice, "go")});
        t.duration = at + 2.6;
    };

    GameObject& countdown = s.create("countdownTimeline", &layer);
    auto& ct = countdown.AddComponent<engine::Timeline>();
    countdownFrom(ct, 0);
    run.countdownTimeline = &ct;

    GameObject& intro = s.create("introTimeline", &layer);
    auto& it = intro.AddComponent<engine::Timeline>();
    it.playOnEnable = true;
    it.tracks.push_back({ready, 0, 1.2});
    countdownFrom(it, 1.2);
    // Off at load: it plays when the run controller switches it on.
    intro.SetActive(false);
    run.introTimeline = &it;

    GameObject& stuckSeq = s.create("stuckTimeline", &layer);
    auto& st = stuckSeq.AddComponent<engine::Timeline>();
    st.tracks.push_back({stuckText, 0, run.tiempoHastaIntro});
    st.duration = run.tiempoHastaIntro;
    run.stuckTimeline = &st;
}

void buildInfoPanel(engine::Scene& s, GameObject& canvas, sceneController& run) {
    GameObject& info = fill(s, canvas, "infoPanel");
    veil(s, info, "velo");
    GameObject& p = panel(s, info, "panel", {1240, 860});
    // Upright, the card is narrower and taller and the line under the map breaks in two.
    upright(p, kCentre, {0, 0}, {1000, 1000});
    engine::Text& title =
        label(s, p, "titulo", "HOW TO RUN", kTop, {0, 40}, {1000, 110}, 80, kAccent, 0, true);
    upright(title.gameObject(), kTop, {0, 40}, {840, 110});
    GameObject& map = rect(s, p, "mapa", kCentre, {0, -20}, {768, 432});
    image(map, {255, 255, 255, 255}, "ui_map").raycastTarget = false;
    upright(map, kCentre, {0, -40}, {768, 432});
    engine::Text& text =
        label(s, p, "texto", "Tap to jump. Hold for a higher jump, let go early for a short one.",
              kBottom, {0, -190}, {1100, 60}, 32);
    upright(text.gameObject(), kBottom, {0, -190}, {840, 100}).tallWrap = true;
    button(s, p, "CerrarInfo", kBottom, {0, -50}, {420, 120}, "ui_check", "GOT IT",
           [&run] { run.CerrarInfo(); });
    auto& anim = info.AddComponent<engine::Animator>();
    anim.setController(infoPanelController());
    run.infoPanel = &info;
    run.infoPanelAnim = &anim;
}

PauseSwitches& buildPausePanel(engine::Scene& s, GameObject& canvas, sceneController& run) {
    GameObject& pause = fill(s, canvas, "pausePanel");
    veil(s, pause, "velo");
    GameObject& p = panel(s, pause, "panel", {760, 880});
    label(s, p, "titulo", "PAUSED", kTop, {0, 50}, {600, 110}, 90, kInk, 0, true);
    button(s, p, "QuitarPausa", kTop, {0, 210}, {520, 130}, "ui_play", "RESUME",
           [&run] { run.QuitarPausa(); });
    button(s, p, "MostrarInfo", kTop, {0, 370}, {520, 130}, "ui_info", "HOW TO",
           [&run] { run.MostrarInfo(); });
    button(s, p, "BackToMenu", kTop, {0, 530}, {520, 130}, "ui_home", "MENU",
           [&run] { run.BackToMenu(); });
    // The menu's two switches, side by side under the buttons.
    auto& switches = pause.AddComponent<PauseSwitches>();
    switches.soundToggleUI = &iconToggle(s, p, "soundToggleUI", kTop, {-95, 700}, "ui_sound_off",
                                         "ui_sound_on", [&switches] { switches.soundToggle(); });
    // On means the music is off.
    switches.musicToggleUI = &iconToggle(s, p, "musicToggleUI", kTop, {95, 700}, "ui_music_on",
                                         "ui_music_off", [&switches] { switches.musicToggle(); });
    switches.musica = run.musica;
    switches.switchToggle = content::sounds::get("ready");
    run.pausePanel = &pause;
    return switches;
}

void buildContinuePanel(engine::Scene& s, GameObject& canvas, sceneController& run, anuncios& ads) {
    GameObject& offer = fill(s, canvas, "continuePanel");
    veil(s, offer, "velo");
    GameObject& p = panel(s, offer, "panel", {900, 900});
    label(s, p, "titulo", "SECOND CHANCE?", kTop, {0, 40}, {840, 110}, 76, kAccent, 0, true);
    GameObject& back = rect(s, p, "fondoTimer", kTop, {0, 170}, {300, 300});
    image(back, {60, 60, 90, 255}, "ui_ring").raycastTarget = false;
    GameObject& ring = rect(s, p, "timer", kTop, {0, 170}, {300, 300});
    engine::Image& timer = image(ring, kAccent, "ui_ring");
    timer.radialFill = true;
    timer.raycastTarget = false;
    run.timer = &timer;
    run.cuentaAtras =
        &label(s, p, "cuentaAtras", "10", kTop, {0, 170}, {300, 300}, 130, kInk, 0, true);
    label(s, p, "restantes", "SECOND CHANCES LEFT", kTop, {0, 484}, {600, 50}, 30,
          {200, 200, 220, 255});
    ads.textoRestantes =
        &label(s, p, "textoRestantes", "2/2", kTop, {0, 530}, {300, 64}, 54, kInk, 0, true);
    engine::Button& watch = button(s, p, "ShowAd", kBottom, {0, -176}, {720, 120}, "ui_video",
                                   "WATCH A VIDEO", [&ads] { ads.ShowAd(anuncios::kVidaExtra); });
    auto& ding = watch.gameObject().AddComponent<engine::AudioSource>();
    ding.clip = content::sounds::get("ready");
    ads.boton = &watch;
    button(s, p, "Rendirse", kBottom, {0, -40}, {420, 100}, "", "NO THANKS",
           [&run] { run.Rendirse(); });
    run.continuePanel = &offer;
}

void buildErrorPanel(engine::Scene& s, GameObject& canvas, sceneController& run) {
    // Over the offer's countdown, clear of its two buttons (and of the end screen's), so the
    // player can ask for the video again or decline without closing it first; opaque, so the
    // digits running behind it do not show through.
    GameObject& err = rect(s, canvas, "errorPanel", kCentre, {0, -71}, {1100, 430});
    image(err, {90, 30, 40, 255}, "ui_panel");
    run.errorText = &label(s, err, "errorText", "", kTop, {0, 50}, {940, 180}, 46, kInk, 0, true);
    run.errorText->wrap = true;
    // Upright, narrower and taller upwards, its bottom where it is on a wide canvas.
    upright(err, kCentre, {0, -171}, {1000, 630});
    upright(run.errorText->gameObject(), kTop, {0, 50}, {860, 380});
    button(s, err, "CerrarError", kBottom, {0, -40}, {320, 110}, "ui_close", "OK",
           [&run] { run.CerrarError(); });
    run.errorPanel = &err;
}

// The new-record notice: a flat ribbon across the end panel's top edge, its ends folded behind,
// so it reads as a notice rather than as one of the bevelled buttons.
void buildRecordRibbon(engine::Scene& s, GameObject& end, sceneController& run) {
    constexpr engine::Color kFold{190, 120, 20, 255};
    constexpr engine::Color kEdge{120, 70, 10, 255};
    // As a child of the end panel it slides in with it. It starts 50 above the panel's top edge
    // and ends 70 below it, clear of the title at 100.
    GameObject& record = rect(s, end, "newRecordPanel", kTop, {0, -50}, {820, 120});
    // Built before the edge, so they lie behind it. The edge covers 70 to 750 of the 820 width, so
    // each 150 wide fold shows 70 and tucks 80 under.
    for (auto [name, side] : {std::pair{"foldLeft", kLeft}, std::pair{"foldRight", kRight}})
        image(rect(s, record, name, side, {0, 14}, {150, 82}), kFold).raycastTarget = false;
    GameObject& edge = rect(s, record, "edge", kCentre, {0, 0}, {680, 112});
    image(edge, kEdge).raycastTarget = false;
    // 16 smaller than the edge both ways, which leaves a border 8 wide all round.
    GameObject& band = rect(s, edge, "band", kCentre, {0, 0}, {664, 96});
    image(band, kAccent).raycastTarget = false;
    label(s, band, "texto", "NEW RECORD!", kCentre, {0, 0}, {620, 90}, 64, {70, 35, 5, 255}, 0,
          true);
    run.newRecordPanel = &record;
}

void buildEndPanel(engine::Scene& s, GameObject& canvas, sceneController& run) {
    // Placed below the screen: the end screen slides it up to the centre.
    GameObject& end = rect(s, canvas, "endPanel", kCentre, {0, 1200}, {1000, 860});
    image(end, {255, 255, 255, 255}, "ui_panel");
    label(s, end, "titulo", "RUN OVER", kTop, {0, 100}, {900, 120}, 96, kInk, 0, true);
    label(s, end, "distanciaLabel", "DISTANCE", kTop, {0, 230}, {600, 60}, 40,
          {200, 200, 220, 255});
    run.textoPuntuacion =
        &label(s, end, "textoPuntuacion", "0000 m", kTop, {0, 285}, {800, 130}, 110, kInk, 0, true);
    label(s, end, "mejorLabel", "BEST", kTop, {0, 425}, {600, 60}, 40, {200, 200, 220, 255});
    run.textoHighScore =
        &label(s, end, "textoHighScore", "0000 m", kTop, {0, 478}, {800, 90}, 70, kAccent, 0, true);
    // At 215 to either side of the middle and 400 wide, the two buttons leave a gap of 30 between
    // them.
    button(s, end, "RestartPartida", kBottom, {-215, -50}, {400, 130}, "ui_restart", "AGAIN",
           [&run] { run.RestartPartida(); });
    button(s, end, "BackToMenu", kBottom, {215, -50}, {400, 130}, "ui_home", "MENU",
           [&run] { run.BackToMenu(); });
    buildRecordRibbon(s, end, run);
    run.endPanel = &end;
}

// The challenge notices: a band under the display's top row (or at the screen's top once the
// display is gone) through which the plate slides down; nothing in it takes a touch.
ChallengeNotice& buildNotices(engine::Scene& s, GameObject& canvas, sceneController& run) {
    // Low enough to fit over the offer's and the end screen's cards at the top of the shortest
    // canvas (1080 high: the cards start 90 down).
    constexpr engine::Vec2 kPlate{1000, 88};
    GameObject& band = rect(s, canvas, "avisoReto", kTop, {0, 0}, kPlate);
    band.AddComponent<engine::RectMask>();
    // A flat plate with a gold edge: a notice, not one of the bevelled panels or buttons.
    GameObject& plate = rect(s, band, "cartelReto", kTop, {0, 0}, kPlate);
    image(plate, {26, 18, 32, 255}).raycastTarget = false;  // the art's ink outline
    GameObject& edge = fill(s, plate, "borde", 3);
    image(edge, kAccent).raycastTarget = false;
    GameObject& inside = fill(s, edge, "fondo", 4);
    image(inside, kPanel).raycastTarget = false;
    label(s, inside, "tituloReto", "CHALLENGE COMPLETE", kTop, {0, 4}, {940, 34}, 30, kAccent, 0,
          true);
    engine::Text& text =
        label(s, inside, "textoReto", "", kTop, {0, 38}, {940, 34}, 28, kInk, 0, false);
    auto& notice = canvas.AddComponent<ChallengeNotice>();
    canvas.AddComponent<engine::AudioSource>();
    notice.banda = band.GetComponent<engine::RectTransform>();
    notice.cartel = plate.GetComponent<engine::RectTransform>();
    notice.texto = &text;
    notice.hud = run.inGameGUI;
    notice.pausa = run.pausePanel;
    notice.sonidoReto = content::sounds::get("challenge");
    run.onChallengeCompleted = [&notice](int numero) { notice.Anunciar(numero); };
    return notice;
}

}  // namespace

RunUi buildRunUi(engine::Scene& s, sceneController& run, anuncios& ads, playerController& runner) {
    GameObject& canvas = ui::canvas(s, "Canvas", 0);
    GameObject& newBest = buildHud(s, canvas, run, runner);
    // The countdown and the sequences' words on a canvas of their own, over every panel of the
    // run (the first run's instructions leave while the countdown already plays), under the fades.
    buildSequences(s, ui::canvas(s, "Secuencias", 5), run);
    buildContinuePanel(s, canvas, run, ads);
    buildEndPanel(s, canvas, run);
    PauseSwitches& switches = buildPausePanel(s, canvas, run);
    buildInfoPanel(s, canvas, run);
    buildErrorPanel(s, canvas, run);
    // Over every panel of the run, under the countdown's words and the fades.
    ChallengeNotice& notices = buildNotices(s, ui::canvas(s, "Avisos", 3), run);

    GameObject& overlay = ui::canvas(s, "Overlay", 10);
    GameObject& nether = fill(s, overlay, "transicionNether");
    engine::Image& flash = image(nether, {190, 70, 255, 255});
    flash.raycastTarget = false;
    nether.SetActive(false);
    run.transicionNether = &flash;
    GameObject& fade = fill(s, overlay, "transicion");
    engine::Image& black = image(fade, {0, 0, 0, 255});
    black.raycastTarget = false;
    run.transicion = &black;
    return {&notices, &newBest, &switches};
}

}  // namespace scenes
