/*
 * Assembles the whole run scene in one pass: objects are created, given components and wired
 * together by plain pointers, and play itself is left to those components. The sceneController,
 * made first, is the hub: the runner, cameras, music and panels end up in its fields, while the
 * ads, the best marker and the focus pause get a pointer to it. Order matters, since later steps
 * take what earlier ones made: the cameras follow the runner, the limits follow the main camera,
 * and the interface fills in fields of the run, ads and player controllers. Most placements and
 * sizes come from RunSettings.h.
 */
#include "scenes/RunScene.h"

#include "ads/anuncios.h"
#include "content/Art.h"
#include "content/Sounds.h"
#include "course/Destroy.h"
#include "course/ObjectPooler.h"
#include "engine/animation.h"
#include "engine/cameras.h"
#include "engine/engine.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "run/BestMarker.h"
#include "run/FocusPause.h"
#include "run/PauseSwitches.h"
#include "run/sceneController.h"
#include "runner/ImmuneLook.h"
#include "runner/OutOfWorld.h"
#include "runner/ShieldFloor.h"
#include "runner/Sparkles.h"
#include "runner/background_scroll.h"
#include "runner/movimientoFondo.h"
#include "runner/movimientoLimites.h"
#include "runner/playerController.h"
#include "scenes/CourseBuild.h"
#include "scenes/Music.h"
#include "scenes/RunSettings.h"
#include "scenes/RunUi.h"

namespace scenes {
namespace {

using engine::GameObject;
using engine::SpriteRenderer;
using engine::Vec2;
using namespace run;

// A controller with a single state and no transitions: the four pictures dust_0 to dust_3 at 10 a
// second make a puff of 0.4 s, which plays once because the clip does not loop.
engine::ControllerPtr dustController(const engine::TextureStore& store) {
    using C = engine::AnimatorController;
    auto c = std::make_shared<C>();
    c->name = "polvo";
    C::State puff{"puff", {}, "", nullptr};
    for (int k = 0; k < 4; ++k)
        puff.clip.frames.push_back(content::art::sprite(store, "dust_" + std::to_string(k)));
    puff.clip.fps = 10;
    puff.clip.loop = false;
    c->states = {puff};
    return c;
}

// Creates the player with its body, looks, sounds and effects. The controller is not complete on
// return: its shield display, the display's texts and the pause button are set later by buildHud,
// through buildRunUi.
GameObject& buildRunner(engine::Scene& s, GameObject& escena) {
    const engine::TextureStore& store = s.engine().textures();
    GameObject& p = s.create("Player");
    p.tag = "Player";
    p.setPosition({kRunnerStartX, kRunnerStartY, 0});
    auto& body = p.AddComponent<engine::Body2D>();
    body.gravityScale = kRunnerGravityScale;
    // Keeps the capsule upright: contacts could otherwise tip it over as it runs.
    body.fixedRotation = true;
    // Smooths the drawn position between physics steps, which matters doubly here because the
    // cameras follow this object.
    body.interpolate = true;
    auto& col = p.AddComponent<engine::Collider2D>();
    col.shape = engine::Collider2D::Shape::Capsule;
    col.size = {kRunnerWidth, kRunnerHeight};
    auto& look = p.AddComponent<SpriteRenderer>();
    look.sprite = content::art::sprite(store, "runner_1_run_0");
    // Moves the picture from the capsule's centre down to its lower end: centred at -1.43 and 1.14
    // high, the capsule has its bottom at -1.43 - 0.57 = -2.0.
    look.offset = {0, -kRunnerHeight / 2};
    look.sortingOrder = 6;
    auto& anim = p.AddComponent<engine::Animator>();
    anim.setController(content::art::runnerController(store, 1));
    p.AddComponent<engine::AudioSource>();
    p.AddComponent<ImmuneLook>();

    // Its speed, jump, steps and immunity start at the runner's own settings.
    auto& pc = p.AddComponent<playerController>();
    for (int i = 0; i < 3; ++i)
        pc.footSteps.push_back(content::sounds::get("footstep_" + std::to_string(i)));
    for (int i = 0; i < 2; ++i)
        pc.audioSaltos.push_back(content::sounds::get("jump_" + std::to_string(i)));
    pc.audioCaida = content::sounds::get("land");
    // The order is the skin numbering: entry i receives the art of runner i + 1, so
    // defaultController gets runner 1, the same art the animator starts with, and
    // farnekOverrideController gets runner 6. Reordering the entries would swap skins without any
    // error.
    engine::ControllerPtr* skins[] = {&pc.defaultController,        &pc.korvakOverrideController,
                                      &pc.bilmoOverrideController,  &pc.darvuOverrideController,
                                      &pc.quiltoOverrideController, &pc.farnekOverrideController};
    for (int i = 0; i < 6; ++i)
        *skins[i] = content::art::runnerController(store, i + 1);
    pc.escena = &escena;

    // A template rather than an object in play; the player controller keeps a pointer to it.
    GameObject& dust = s.createTemplate("polvoCaida");
    auto& dr = dust.AddComponent<SpriteRenderer>();
    dr.sprite = content::art::sprite(store, "dust_0");
    // The runner is drawn at 6, the dust at 7 and the sparks at 8, so both effects show in front
    // of it.
    dr.sortingOrder = 7;
    dust.AddComponent<engine::Animator>().setController(dustController(store));
    dust.AddComponent<Destroy>();
    pc.polvoCaida = &dust;

    // A child of the player, so the six sparks travel with it.
    GameObject& sparks = s.create("particulasInmune", &p);
    sparks.AddComponent<Sparkles>();
    for (int i = 0; i < 6; ++i) {
        auto& r = s.create("chispa", &sparks).AddComponent<SpriteRenderer>();
        r.sprite = content::art::sprite(store, "spark");
        r.sortingOrder = 8;
    }
    pc.particulasInmune = &sparks;
    return p;
}

// The floor that carries the shielded runner over pits: wide enough to hold the runner's capsule
// wherever a step takes it.
void buildShieldFloor(engine::Scene& s, GameObject& runner) {
    GameObject& o = s.create("sueloEscudo");
    auto& floor = o.AddComponent<ShieldFloor>();
    floor.jugador = &runner;
    floor.groundTop = kGroundTop;
    GameObject& box = s.create("suelo", &o);
    auto& c = box.AddComponent<engine::Collider2D>();
    c.size = {kShieldFloorWidth, floor.thickness};
    // The box starts switched off. ShieldFloor sits on the parent, which stays active, and reaches
    // the box through suelo.
    box.SetActive(false);
    floor.suelo = &box;
}

// What buildRunScene hands to the run controller. main and shaking belong to the same object,
// vcam1: one is the object, the other its camera component.
struct Cameras {
    GameObject* main;
    GameObject* intro;
    GameObject* stuckCam;
    engine::VirtualCamera* shaking;
};

Cameras buildCameras(engine::Scene& s, GameObject& runner) {
    s.cameras().blendTime = kCameraBlendSeconds;
    GameObject& main = s.create("vcam1");
    main.setPosition({kRunnerStartX + kCameraLead, kCameraHeight, 0});
    auto& v = main.AddComponent<engine::VirtualCamera>();
    v.follow = &runner;
    v.followOffset = {kCameraLead, 0, 0};
    // Jumps do not move the view: the camera stays at height 1 and, with a half height of 6, shows
    // y from -5 to 7 at 16:9 or wider.
    v.followY = false;
    v.orthographicSize = kViewHalfHeight;
    // Narrower windows keep a 16:9 window's width of the course and see more above and below.
    v.narrowest = {16, 9};
    main.AddComponent<engine::CameraNoise>();

    GameObject& intro = s.create("vcamIntro");
    auto& vi = intro.AddComponent<engine::VirtualCamera>();
    vi.follow = &runner;
    // Unlike the other two cameras, this one leaves followY alone, and its half height of 3.2
    // against 6 brings the runner nearly twice as close.
    vi.followOffset = {kIntroCameraOffset.x, kIntroCameraOffset.y, 0};
    vi.orthographicSize = kIntroViewHalfHeight;
    intro.SetActive(false);

    // Put in place by the run controller when it takes over; it then keeps the runner where it
    // was put, should the runner move on.
    GameObject& stuckCam = s.create("vcamStuck");
    stuckCam.setPosition({0, kStuckCameraHeight, 0});
    auto& vs = stuckCam.AddComponent<engine::VirtualCamera>();
    vs.follow = &runner;
    vs.followY = false;
    vs.offsetFromPlacement = true;
    vs.orthographicSize = kStuckViewHalfHeight;
    stuckCam.SetActive(false);
    return {&main, &intro, &stuckCam, &v};
}

// A background that follows the runner, with surface and underworld art that scroll.
void buildBackground(engine::Scene& s, GameObject& runner, const std::string& name,
                     const std::string& surface, const std::string& underworld, float y,
                     float scroll, int order) {
    const engine::TextureStore& store = s.engine().textures();
    GameObject& bg = s.create(name);
    bg.setLocalPosition({kCameraLead, y, 0});
    auto& follow = bg.AddComponent<movimientoFondo>();
    follow.jugador = &runner;
    auto layer = [&](const std::string& n, const std::string& picture) {
        GameObject& o = s.create(n, &bg);
        auto& r = o.AddComponent<SpriteRenderer>();
        r.sprite = content::art::sprite(store, picture);
        r.sprite.pivot = {0.5f, 0.5f};
        // Wide enough for a 20:9 screen at any moment of the scroll.
        r.size = {2, 1};
        // The picture repeats twice across the doubled width, so it is not stretched.
        r.material().mainTextureScale = {2, 1};
        r.sortingOrder = order;
        o.AddComponent<background_scroll>().xVelocity = scroll;
        return &o;
    };
    follow.overWorld = layer("overWorld", surface);
    follow.nether = layer("nether", underworld);
    // Both worlds' layers are built up front; a run opens with the surface one showing.
    follow.nether->SetActive(false);
}

void buildLimits(engine::Scene& s, GameObject& camera) {
    GameObject& limits = s.create("limites");
    auto& follow = limits.AddComponent<movimientoLimites>();
    follow.camara = &camera;
    follow.margen = kLimitsMargin;
    // Whatever falls below the course is gone.
    GameObject& pit = s.create("vacio", &limits);
    // The box is 2 high around -9, so it spans y from -10 to -8. As a child of limites it moves
    // along with it.
    pit.setLocalPosition({0, -9, 0});
    auto& c = pit.AddComponent<engine::Collider2D>();
    c.size = {kPitWidth, 2};
    // Falling things pass into it and are noticed, rather than landing on it.
    c.isTrigger = true;
    pit.AddComponent<OutOfWorld>();
}

// The flag at the best distance, behind the ground, so that its pole goes down into a pit.
void buildBestMarker(engine::Scene& s, sceneController& run, GameObject& aviso) {
    GameObject& o = s.create("bestMarker");
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = content::art::sprite(s.engine().textures(), "best_marker");
    r.sortingOrder = kBestMarkerOrder;
    o.AddComponent<engine::AudioSource>();
    auto& marker = o.AddComponent<BestMarker>();
    marker.run = &run;
    marker.aviso = &aviso;
    marker.sonidoMejor = content::sounds::get("best");
    marker.segundosAviso = kNewBestSeconds;
    marker.alturaSuelo = kGroundTop;
}

}  // namespace

void buildRunScene(engine::Scene& s, const RunSceneOptions& options) {
    engine::Engine& e = s.engine();
    // Must come first: the helpers below look sprites up by name in this texture store.
    content::art::makeAll(e.textures());
    s.background = {110, 170, 230, 255};

    GameObject& escena = s.create("escena");
    escena.AddComponent<engine::AudioSource>();
    auto& run = escena.AddComponent<sceneController>();
    run.tamañoBloque = kBlockWidth;
    run.distanciaDeGeneracion = kGenerationDistance;
    run.zonaSegura = kSafeZone;
    run.originShiftAt = kOriginShiftAt;
    run.originShiftBy = kOriginShiftBy;
    // The value is -5, which cancels the main camera's lead: with the runner at x = 100 the main
    // camera is at 105 and the stuck camera is put at 100.
    run.alejamientoStuck = kStuckCameraOffset;
    run.nextScene = "Menu";
    run.golpe = content::sounds::get("hit");
    run.swoosh = content::sounds::get("swoosh");
    run.tap = content::sounds::get("tap");
    run.cancel = content::sounds::get("cancel");

    // Set before buildRunUi, whose pause panel copies this pointer for its music switch, and
    // before the loop that tells the music from the effects.
    run.musica = &musicSource(s, kRunMusic, kVolumenMusica);

    GameObject& adsObject = s.create("anuncios");
    auto& ads = adsObject.AddComponent<anuncios>();
    ads._sceneController = &run;

    GameObject& runner = buildRunner(s, escena);
    run.jugador = &runner;
    buildShieldFloor(s, runner);
    Cameras cams = buildCameras(s, runner);
    run.vcam1 = cams.main;
    run.vcamIntro = cams.intro;
    run.vcamStuck = cams.stuckCam;
    run.VirtualCamera = cams.shaking;

    // The far layer sits at height 1 and the near one at 1 - 1.5 = -0.5. Orders -20 and -10 put
    // the near hills over the sky, and both behind the flag at -1.
    buildBackground(s, runner, "fondoLejano", "bg_sky", "bg_nether_sky", kCameraHeight, kFarScroll,
                    -20);
    buildBackground(s, runner, "fondoCercano", "bg_hills", "bg_nether_rocks",
                    kCameraHeight + kNearBackgroundBelow, kNearScroll, -10);
    buildLimits(s, *cams.main);

    GameObject& poolerObject = s.create("pooler");
    auto& pooler = poolerObject.AddComponent<ObjectPooler>();
    // Each block map becomes one template and one pool, named by the map's index as text. Block 1
    // gets 2 copies, the others 4. Without a block list the pooler has no pools.
    if (options.blocks) {
        for (const content::BlockMap& map : *options.blocks) {
            GameObject& tmpl = buildBlockTemplate(s, map);
            pooler.pools.push_back(
                {std::to_string(map.index), &tmpl, map.index == 1 ? 2 : kPoolSize});
        }
    }

    // Needs the run, ads and player controllers, whose interface fields it fills. Of what it
    // returns, the "NEW BEST!" label and the pause switches are used below.
    RunUi ui = buildRunUi(s, run, ads, *runner.GetComponent<playerController>());
    // Comes before the loop below, so that the flag's own sound source is collected too; a source
    // added after that loop would escape the sound switch.
    buildBestMarker(s, run, *ui.newBest);
    // Every source but the music's plays effects: the pause's sound switch mutes them all.
    for (engine::Component* c : s.components())
        if (auto* source = dynamic_cast<engine::AudioSource*>(c); source && source != run.musica)
            ui.switches->efectos.push_back(source);

    s.create("focusPause").AddComponent<FocusPause>().run = &run;

    // Runs last, when the objects it may look for exist.
    if (options.bot)
        options.bot(s, runner);
}

}  // namespace scenes
