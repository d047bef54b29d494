#include "scenes/MenuScene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "challenges/dailyCheck.h"
#include "challenges/questController.h"
#include "content/Art.h"
#include "content/Sounds.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/tween.h"
#include "menu/StatsBoard.h"
#include "menu/menuController.h"
#include "save/Stats.h"
#include "scenes/MenuSettings.h"
#include "scenes/Music.h"
#include "scenes/UiBuild.h"

namespace scenes {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using namespace ui;
using namespace menu;

constexpr const char* kNombreSkin[6] = {"CLASSIC", "KORVAK", "BILMO", "DARVU", "QUILTO", "FARNEK"};

constexpr engine::Color kWhite{255, 255, 255, 255};
constexpr engine::Color kMuted{200, 200, 220, 255};
constexpr engine::Color kPlate{130, 140, 185, 255};  // tint of the card's inner plates
constexpr engine::Color kWarning{255, 140, 110, 255};

// ---- Look-only helpers ----

// Makes the highlight badge breathe: the glow ring's alpha rises and falls.
class Glow : public engine::ComponentOf<Glow> {
public:
    engine::Image* ring = nullptr;
    void Update() override {
        double t = engine().time().time;
        ring->alpha = 0.25f + 0.55f * static_cast<float>(0.5 + 0.5 * std::sin(t * 4));
    }
};

// A panel's veil stays over the whole screen and darkens as its panel slides in, lightening as
// it slides home; it catches touches only while its panel is out.
class VeloPanel : public engine::ComponentOf<VeloPanel> {
public:
    engine::RectTransform* panel = nullptr;
    engine::Image* veil = nullptr;
    Vec2 home;
    void Update() override {
        float shown = 0;
        if (panel->gameObject().activeInHierarchy()) {
            Vec2 at = panel->anchoredPosition;
            float away = std::hypot(at.x, at.y) / std::hypot(home.x, home.y);
            shown = std::clamp(1 - away, 0.0f, 1.0f);
        }
        veil->alpha = shown;
        veil->raycastTarget = shown > 0;
    }
};

// The sound and music switches stand aside while a panel slides past them: from the moment a
// panel leaves its home or its open place until it rests in one of them they are faded out and
// take no touch, so no control covers another mid-slide. With a panel open or none, they show
// and act as ever.
class SwitchesAside : public engine::ComponentOf<SwitchesAside> {
public:
    struct Panel {
        engine::RectTransform* rect;
        Vec2 home;
    };
    std::vector<Panel> panels;
    std::vector<GameObject*> switches;

    void Awake() override {
        for (GameObject* sw : switches)
            for (engine::Image* img : sw->GetComponentsInChildren<engine::Image>(true))
                looks_.push_back({img, img->alpha, img->raycastTarget});
    }
    void Update() override {
        bool sliding = false;
        for (const Panel& p : panels) {
            const Vec2 at = p.rect->anchoredPosition;
            sliding |=
                p.rect->gameObject().activeInHierarchy() && !(at == Vec2{}) && !(at == p.home);
        }
        for (const Look& l : looks_) {
            l.image->alpha = sliding ? 0 : l.alpha;
            l.image->raycastTarget = !sliding && l.raycastTarget;
        }
    }

private:
    struct Look {
        engine::Image* image;
        float alpha;
        bool raycastTarget;
    };
    std::vector<Look> looks_;
};

// The skins page on show (1 or 2) when it is in place; 0 while it slides.
int paginaQuieta(const menuController& menu) {
    const int page = menu.pagina() == 2 ? 2 : 1;
    GameObject* onShow = page == 2 ? menu.segundaPaginaSkins : menu.primeraPaginaSkins;
    const bool inPlace = onShow->activeSelf() &&
                         onShow->GetComponent<engine::RectTransform>()->anchoredPosition == Vec2{};
    return inPlace ? page : 0;
}

// The frame marks the chosen skin: it shows on the page that holds it once that page is in
// place, not on the other page nor while a page slides (when it would hang over nothing).
class MarcoDeLaElegida : public engine::ComponentOf<MarcoDeLaElegida> {
public:
    const menuController* menu = nullptr;
    void Update() override {
        const int skin = save::read(engine().prefs(), save::Skin);
        const int itsPage = skin >= 4 && skin <= 6 ? 2 : 1;
        const bool show = paginaQuieta(*menu) == itsPage;
        if (menu->posicionSelector->activeSelf() != show)
            menu->posicionSelector->SetActive(show);
    }
};

// The requirement text shows only while the skins page on show is in place, so it changes as the
// page's cards arrive rather than when they set off.
class RequisitoConPagina : public engine::ComponentOf<RequisitoConPagina> {
public:
    const menuController* menu = nullptr;
    engine::Text* text = nullptr;
    void Update() override { text->alpha = paginaQuieta(*menu) != 0 ? 1 : 0; }
};

// The map overlay's animations: "leave" fades it out while it slides down, well within the half
// second before the menu switches it off; shown again, it is back in place at once.
engine::ControllerPtr mapController() {
    using C = engine::AnimatorController;
    constexpr float kSalida = 0.35f;
    auto fadeAll = [](GameObject& o, float alpha, float duration) {
        for (engine::Image* img : o.GetComponentsInChildren<engine::Image>(true))
            o.scene().tweens().alpha(*img, alpha, duration);
    };
    auto c = std::make_shared<C>();
    c->name = "infoMap";
    c->parameters = {{"leave", C::ParamKind::Trigger, 0}};
    C::State shown{"shown", {}, "", [fadeAll](GameObject& o) {
                       fadeAll(o, 1, 0);
                       auto& rt = *o.GetComponent<engine::RectTransform>();
                       o.scene().tweens().anchoredPosition(rt, {0, 0}, 0);
                   }};
    C::State leaving{"leaving", {}, "", [fadeAll](GameObject& o) {
                         fadeAll(o, 0, kSalida);
                         auto& rt = *o.GetComponent<engine::RectTransform>();
                         o.scene().tweens().anchoredPosition(rt, {0, 160}, kSalida);
                     }};
    c->states = {shown, leaving};
    c->transitions = {{0, 1, {{"leave", C::Test::Trigger, 0}}, -1}};
    return c;
}

// ---- Builders ----

engine::Image& picture(GameObject& o, const std::string& name) {
    engine::Image& img = image(o, kWhite, name);
    img.raycastTarget = false;
    return img;
}

// A square button showing only an icon.
engine::Button& iconButton(engine::Scene& s, GameObject& parent, const std::string& name,
                           Vec2 anchor, Vec2 position, float side, const std::string& icon,
                           std::function<void()> onClick) {
    return button(s, parent, name, anchor, position, {side, side}, icon, "", std::move(onClick));
}

// A glowing "!" badge on the top-right corner of a button, inactive until the menu raises it.
GameObject& highlight(engine::Scene& s, GameObject& button, const std::string& name) {
    GameObject& badge = rect(s, button, name, kTopRight, {-4, 4}, {84, 84}, kCentre);
    engine::Image& glow =
        image(rect(s, badge, "brillo", kCentre, {0, 0}, {132, 132}), kAccent, "ui_ring");
    glow.raycastTarget = false;
    // A square under the ring fills it in to a disc.
    image(rect(s, badge, "fondo", kCentre, {0, 0}, {58, 58}), {200, 50, 40, 255}).raycastTarget =
        false;
    picture(rect(s, badge, "aro", kCentre, {0, 0}, {84, 84}), "ui_ring").color = kAccent;
    label(s, badge, "signo", "!", kCentre, {0, 2}, {84, 84}, 50, kWhite, 0, true);
    badge.AddComponent<Glow>().ring = &glow;
    badge.SetActive(false);
    return badge;
}

// A panel at its home with its veil and card; returns the card to fill.
// `uprightCard` is the card's size on an upright canvas: as wide as the canvas less a margin, and
// taller than on a wide one.
GameObject& panel(engine::Scene& s, GameObject& canvas, const std::string& name, Vec2 home,
                  const std::string& title, Vec2 uprightCard, GameObject*& panelOut) {
    GameObject& velo = rect(s, canvas, name + "Velo", kCentre, {0, 0}, kVelo);
    uprightFill(velo, 400);  // the upright canvas is taller than any wide one
    GameObject& p = rect(s, canvas, name, kCentre, home, kTarjeta);
    auto& fade = velo.AddComponent<VeloPanel>();
    fade.panel = p.GetComponent<engine::RectTransform>();
    fade.veil = &image(velo, kShade);
    fade.veil->alpha = 0;
    fade.home = home;
    GameObject& card = rect(s, p, "tarjeta", kCentre, {0, 0}, kTarjeta);
    image(card, kWhite, "ui_panel");
    upright(card, kCentre, kTarjetaUpright, uprightCard);
    engine::Text& t =
        label(s, card, "titulo", title, kTop, {0, 36}, {1000, 100}, 80, kAccent, 0, true);
    // The picture's frame grows with the card: the title comes down with it.
    upright(t.gameObject(), kTop, {0, 60}, {uprightCard.x - 160, 100});
    panelOut = &p;
    return card;
}

void backButton(engine::Scene& s, GameObject& card, menuController& menu) {
    iconButton(s, card, "GoBack", kTopRight, {-28, 28}, 110, "ui_close",
               [&menu] { menu.GoBack(); });
}

void buildMainScreen(engine::Scene& s, GameObject& c, menuController& menu) {
    // Sky and hills keep their shape and reach past the sides of the widest phones; the sky
    // also reaches the top of a 4:3 screen's higher canvas.
    // Upright, the sky grows to the top of the tallest phone and the screen stacks from the top
    // (logo, notice, best) and from the bottom (the buttons in one column).
    GameObject& sky = rect(s, c, "cielo", kBottom, {0, 0}, {2880, 1440});
    picture(sky, "bg_sky");
    upright(sky, kBottom, {0, 0}, {5600, 2800});
    picture(rect(s, c, "colinas", kBottom, {0, 0}, {2560, 1280}), "bg_hills");
    GameObject& logo = rect(s, c, "logo", kTop, {0, 90}, {1024, 256});
    picture(logo, "logo");
    upright(logo, kTop, {0, 200}, {880, 220});

    // Told where the player looks first when this session's progress cannot be kept, or a save
    // that could not be read was moved aside.
    if (const std::string& notice = s.engine().prefs().notice(); !notice.empty()) {
        GameObject& band = rect(s, c, "avisoGuardado", kTop, {0, 300}, {1240, 112});
        image(band, {20, 24, 40, 210}).raycastTarget = false;
        upright(band, kTop, {0, 430}, {1000, 130});
        engine::Text& text =
            label(s, band, "texto", notice, kCentre, {0, 0}, {1200, 104}, 32, kWhite, 0, true);
        text.wrap = true;
        upright(text.gameObject(), kCentre, {0, 0}, {960, 124});
    }

    GameObject& plaque = rect(s, c, "placaHighscore", kCentre, {0, 30}, {560, 200});
    image(plaque, kWhite, "ui_panel").raycastTarget = false;
    upright(plaque, kCentre, {0, -60}, {560, 200});
    menu.cartelHighscore = &label(s, plaque, "cartelHighscore", "HIGHSCORE \n0m", kCentre, {0, 0},
                                  {520, 180}, 60, kAccent, 0, true);

    engine::Button& play = button(s, c, "MenuTocado", kBottom, {0, -150}, {520, 150}, "ui_play",
                                  "PLAY", [&menu] { menu.MenuTocado(); });
    upright(play.gameObject(), kBottom, {0, -500}, {520, 150});

    engine::Button& skins = button(s, c, "MostrarCharSelect", kBottomLeft, {60, -330}, {520, 124},
                                   "ui_skins", "SKINS", [&menu] { menu.MostrarCharSelect(); });
    menu.skinsHighlight = &highlight(s, skins.gameObject(), "skinsHighlight");
    upright(skins.gameObject(), kBottom, {0, -340}, {520, 124});
    engine::Button& quests = button(s, c, "MostrarQuests", kBottomLeft, {60, -190}, {520, 124},
                                    "ui_quests", "CHALLENGES", [&menu] { menu.MostrarQuests(); });
    menu.questsHighlight = &highlight(s, quests.gameObject(), "questsHighlight");
    upright(quests.gameObject(), kBottom, {0, -200}, {520, 124});
    engine::Button& info = button(s, c, "MostrarInfo", kBottomLeft, {60, -50}, {520, 124},
                                  "ui_info", "HOW TO", [&menu] { menu.MostrarInfo(); });
    upright(info.gameObject(), kBottom, {0, -60}, {520, 124});
    // Atop the column of panel buttons, clear of the logo and the high score's plaque; upright,
    // where the column has no room left on a tablet, at the head of the switches' row.
    engine::Button& stats = button(s, c, "MostrarStats", kBottomLeft, {60, -470}, {520, 124},
                                   "ui_stats", "STATS", [&menu] { menu.MostrarStats(); });
    upright(stats.gameObject(), kTopLeft, {40, 36}, {400, 124});
}

// Built after the panels, so the switches lie above their veils and act while a panel is open;
// stacked in the margin right of the cards, they leave the cards' close controls free.
void buildSwitches(engine::Scene& s, GameObject& c, menuController& menu) {
    menu.soundToggleUI = &iconToggle(s, c, "soundToggleUI", kTopRight, {-40, 32}, "ui_sound_off",
                                     "ui_sound_on", [&menu] { menu.soundToggle(); });
    // On means the music is off.
    menu.musicToggleUI = &iconToggle(s, c, "musicToggleUI", kTopRight, {-40, 192}, "ui_music_on",
                                     "ui_music_off", [&menu] { menu.musicToggle(); });
    // On means calm mode: the bolt struck through.
    menu.reducedMotionToggleUI =
        &iconToggle(s, c, "reducedMotionToggleUI", kTopRight, {-40, 352}, "ui_calm_off",
                    "ui_calm_on", [&menu] { menu.reducedMotionToggle(); });
    // Upright, they stand in a row along the top, clear of the logo below them.
    upright(menu.soundToggleUI->gameObject(), kTopRight, {-40, 32}, {132, 132});
    upright(menu.musicToggleUI->gameObject(), kTopRight, {-192, 32}, {132, 132});
    upright(menu.reducedMotionToggleUI->gameObject(), kTopRight, {-344, 32}, {132, 132});
    auto& aside = s.create("switchesAside").AddComponent<SwitchesAside>();
    for (GameObject* p :
         {menu.charSelectPanel, menu.challengesPanel, menu.infoPanel, menu.statsPanel}) {
        auto* rt = p->GetComponent<engine::RectTransform>();
        aside.panels.push_back({rt, rt->anchoredPosition});  // built at home
    }
    aside.switches = {&menu.soundToggleUI->gameObject(), &menu.musicToggleUI->gameObject(),
                      &menu.reducedMotionToggleUI->gameObject()};
}

void buildSkinsPanel(engine::Scene& s, GameObject& c, menuController& menu) {
    GameObject& card =
        panel(s, c, "charSelectPanel", kHomeDerecha, "SKINS", kTarjetaSkins, menu.charSelectPanel);
    menu.textoCompletadas =
        &label(s, card, "textoCompletadas", "Completed: 0", kTop, {0, 140}, {800, 56}, 40, kInk);
    upright(menu.textoCompletadas->gameObject(), kTop, {0, 170}, {800, 56});

    // A frame behind the plates around the chosen one; hollow, so a page sliding past shows
    // through it.
    constexpr Vec2 kMarco{300, 460};
    constexpr float kBorde = 16;
    GameObject& selector = rect(s, card, "posicionSelector", kCentre, kSlot[0].xy(), kMarco);
    for (auto [side, size] :
         {std::pair{kTop, Vec2{kMarco.x, kBorde}}, std::pair{kBottom, Vec2{kMarco.x, kBorde}},
          std::pair{kLeft, Vec2{kBorde, kMarco.y}}, std::pair{kRight, Vec2{kBorde, kMarco.y}}})
        image(rect(s, selector, "borde", side, {0, 0}, size), kAccent).raycastTarget = false;
    menu.posicionSelector = &selector;

    // The window the pages slide through: between the arrows, so cards pass out of sight under
    // neither the arrows nor the main screen.
    // The pages show across the card up to its frame, so a card sliding out or in is cut at the
    // panel's own edge rather than short of it (the arrows stay over them).
    constexpr float kMarcoTarjeta = 72;  // the panel picture's frame, in canvas units
    GameObject& window =
        rect(s, card, "paginas", kCentre, {0, 0}, {kTarjeta.x - 2 * kMarcoTarjeta, 520});
    window.AddComponent<engine::RectMask>();
    upright(window, kCentre, {0, -40}, {kTarjetaSkins.x - 2 * kMarcoTarjeta, 520});
    GameObject* pictures[6] = {};
    for (int page = 0; page < 2; ++page) {
        GameObject& p = rect(s, window, page == 0 ? "primeraPaginaSkins" : "segundaPaginaSkins",
                             kCentre, page == 0 ? Vec2{0, 0} : kPagina2Fuera, kTarjeta);
        (page == 0 ? menu.primeraPaginaSkins : menu.segundaPaginaSkins) = &p;
        for (int slot = 0; slot < 3; ++slot) {
            int n = page * 3 + slot + 1;
            GameObject& plate =
                rect(s, p, "Perso" + std::to_string(n), kCentre, kSlot[slot].xy(), {260, 420});
            image(plate, kPlate, "ui_panel");
            upright(plate, kCentre, kSlotUpright[slot].xy(), {260, 420});
            plate.AddComponent<engine::Button>().onClick = [&menu, n] { menu.Perso(n); };
            // The portrait is drawn 1.5 times its size: whole pixels in a 720p window.
            GameObject& face =
                rect(s, plate, "skin" + std::to_string(n), kTop, {0, 22}, {192, 324});
            picture(face, "runner_" + std::to_string(n) + "_portrait");
            pictures[n - 1] = &face;
            label(s, plate, "nombre", kNombreSkin[n - 1], kBottom, {0, -14}, {240, 48}, 34, kInk, 0,
                  true);
        }
    }
    menu.objSkin2 = pictures[1];
    menu.objSkin3 = pictures[2];
    menu.objSkin4 = pictures[3];
    menu.objSkin5 = pictures[4];
    menu.objSkin6 = pictures[5];

    menu.ChLeftArrow = &button(s, card, "ChLeftArrow", kLeft, {30, 0}, {120, 160}, "ui_arrow_left",
                               "", [&menu] { menu.CambiarPaginaSkins("izquierda"); });
    menu.ChRightArrow =
        &button(s, card, "ChRightArrow", kRight, {-30, 0}, {120, 160}, "ui_arrow_right", "",
                [&menu] { menu.CambiarPaginaSkins("derecha"); });
    menu.requisitosLocked = &label(s, card, "requisitosLocked", "", kBottom, {0, -60}, {1300, 60},
                                   44, kWarning, 0, true);
    // Upright, the arrows go under the plates and the requirement breaks into lines below them.
    upright(menu.ChLeftArrow->gameObject(), kBottom, {-200, -170}, {120, 160});
    upright(menu.ChRightArrow->gameObject(), kBottom, {200, -170}, {120, 160});
    upright(menu.requisitosLocked->gameObject(), kBottom, {0, -50}, {kTarjetaSkins.x - 100, 110})
        .tallWrap = true;
    // The selector moves between the plates' places, which the window's turn moves.
    card.GetComponent<engine::Upright>()->onTurn = [&menu](bool up) {
        const auto& slots = up ? kSlotUpright : kSlot;
        menu.MoverSlots(slots[0], slots[1], slots[2]);
    };
    card.AddComponent<MarcoDeLaElegida>().menu = &menu;
    auto& requisito = menu.requisitosLocked->gameObject().AddComponent<RequisitoConPagina>();
    requisito.menu = &menu;
    requisito.text = menu.requisitosLocked;
    backButton(s, card, menu);
}

void buildChallengesPanel(engine::Scene& s, GameObject& c, menuController& menu) {
    GameObject& card = panel(s, c, "challengesPanel", kHomeDerecha, "CHALLENGES", kTarjetaRetos,
                             menu.challengesPanel);
    // Inactive at load: the slots and the daily check are created when the menu activates this
    // panel in its start, and start after the menu has emptied the list of challenges in use.
    menu.challengesPanel->SetActive(false);

    GameObject& slots = fill(s, card, "misiones");
    for (int k = 1; k <= 3; ++k) {
        GameObject& row = rect(s, slots, "fila" + std::to_string(k), kTop,
                               {0, 170 + 180 * float(k - 1)}, {1300, 150});
        image(row, kPlate, "ui_panel");
        upright(row, kTop, {0, 170 + 240 * float(k - 1)}, {kTarjetaRetos.x - 80, 210});
        picture(rect(s, row, "icono", kLeft, {28, 0}, {84, 84}), "ui_quests");
        engine::Text& description = label(s, row, "mision" + std::to_string(k), "", kLeft, {136, 0},
                                          {860, 120}, 44, kInk, -1);
        // Upright, the description breaks into lines in a narrower box; the counter stays at
        // its right.
        upright(description.gameObject(), kLeft, {130, 0}, {kTarjetaRetos.x - 80 - 440, 190})
            .tallWrap = true;
        // The counter must be the description's first child. It ends clear of the row's end cap.
        label(s, description.gameObject(), "contador", "", kRight, {240, 0}, {250, 120}, 46, kInk,
              1, true);
        auto& slot = description.gameObject().AddComponent<questController>();
        slot.casilla = k;
        slot.onCompleted = [&menu] { menu.recountCompleted(); };
    }
    // Made after the slots, so it starts after them: the refill and the notice then see what the
    // slots found in this visit, and a challenge completed in the last run is refilled today.
    auto& daily = slots.AddComponent<dailyCheck>();

    GameObject& notice = rect(s, card, "comeBack", kBottom, {0, -50}, {1300, 110});
    image(notice, {18, 20, 34, 230});
    upright(notice, kBottom, {0, -50}, {kTarjetaRetos.x - 80, 200});
    engine::Text& comeBack = label(s, notice, "texto", "Come back tomorrow for new challenges!",
                                   kCentre, {0, 0}, {1260, 100}, 44, kAccent, 0, true);
    upright(comeBack.gameObject(), kCentre, {0, 0}, {kTarjetaRetos.x - 120, 190}).tallWrap = true;
    notice.SetActive(false);
    daily.comeBack = &notice;
    backButton(s, card, menu);
}

// The how-to's second page: three scenes of the course, drawn from the game's own pictures, each
// over what it shows.
void buildHowToPage2(engine::Scene& s, GameObject& page, menuController& menu) {
    struct Topic {
        const char* name;
        const char* picture;
        const char* title;
        const char* text;
    };
    static constexpr Topic kTopics[3] = {
        {"temaTelarana", "ui_howto_stuck", "COBWEB PITS",
         "Fall into a cobweb and you are stuck: no jumping, and the run ends in a moment. "
         "Only the shield of a second chance frees you."},
        {"temaPortal", "ui_howto_portal", "THE PORTAL",
         "Past 900 m a purple portal may take you down into the underworld of lava and "
         "skeletons, until a teal portal brings you back up."},
        {"temaEscudo", "ui_howto_shield", "THE SHIELD",
         "After a second chance you come back under a shield: spikes, cacti, lava and "
         "creatures cannot hurt you, crates let you through and it carries you over pits. "
         "Tap to jump and it drops."},
    };
    // Side by side in three columns; upright, in three rows, each scene left of its words.
    constexpr float kColumn = 420, kGap = 24;
    constexpr Vec2 kFila{kTarjetaInfo.x - 144, 290};
    constexpr Vec2 kDibujo{300, 210};
    constexpr float kTexto = kFila.x - kDibujo.x - 20;
    for (int i = 0; i < 3; ++i) {
        const Topic& t = kTopics[i];
        GameObject& column =
            rect(s, page, t.name, kTop, {(float(i) - 1) * (kColumn + kGap), 150}, {kColumn, 680});
        upright(column, kTop, {0, 160 + 300 * float(i)}, kFila);
        GameObject& scene = rect(s, column, "dibujo", kTop, {0, 0}, {400, 280});
        picture(scene, t.picture);
        upright(scene, kTopLeft, {0, 0}, kDibujo);
        engine::Text& title = label(s, column, "titulo", t.title, kTop, {0, 292}, {kColumn, 52}, 38,
                                    kAccent, 0, true);
        upright(title.gameObject(), kTopRight, {0, 0}, {kTexto, 52});
        engine::Text& text = label(s, column, "texto", t.text, kTop, {0, 352}, {kColumn, 320}, 31);
        text.wrap = true;
        text.alignY = -1;
        upright(text.gameObject(), kTopRight, {0, 58}, {kTexto, kFila.y - 58}).tallWrap = true;
    }
    iconButton(s, page, "howToBack", kTopLeft, {28, 28}, 110, "ui_arrow_left",
               [&menu] { menu.showHowToPage(1); });
}

void buildInfoPanel(engine::Scene& s, GameObject& c, menuController& menu) {
    GameObject& card =
        panel(s, c, "infoPanel", kHomeAbajo, "HOW TO PLAY", kTarjetaInfo, menu.infoPanel);
    GameObject& page1 = fill(s, card, "howToPage1");
    GameObject& page2 = fill(s, card, "howToPage2");
    menu.howToPage1 = &page1;
    menu.howToPage2 = &page2;
    buildHowToPage2(s, page2, menu);
    page2.SetActive(false);
    // Upright, the texts break into lines in the narrower card and everything moves down.
    constexpr float kAncho = kTarjetaInfo.x - 120;
    engine::Text& rules =
        label(s, page1, "reglas",
              "Your runner runs by itself. Tap to jump:\n"
              "hold for a high jump, let go early for a short one.\n"
              "Clear spikes, lava and creatures. Past 900 m the underworld opens.\n"
              "Complete challenges to unlock new runners.",
              kTop, {0, 150}, {1300, 230}, 36, kInk);
    upright(rules.gameObject(), kTop, {0, 140}, {kAncho, 330}).tallWrap = true;
    engine::Button& seeHow = button(s, page1, "MostrarInfoMap", kTop, {-250, 410}, {460, 116},
                                    "ui_play", "SEE HOW", [&menu] { menu.MostrarInfoMap(); });
    upright(seeHow.gameObject(), kTop, {-225, 480}, {420, 116});
    engine::Button& more = button(s, page1, "howToMore", kTop, {250, 410}, {460, 116},
                                  "ui_arrow_right", "MORE", [&menu] { menu.showHowToPage(2); });
    upright(more.gameObject(), kTop, {225, 480}, {420, 116});
    GameObject& line = rect(s, page1, "linea", kTop, {0, 572}, {1200, 4});
    image(line, {108, 120, 150, 255}).raycastTarget = false;
    upright(line, kTop, {0, 622}, {kAncho, 4});
    engine::Text& creditsTitle = label(s, page1, "creditosTitulo", "CREDITS", kTop, {0, 596},
                                       {600, 60}, 44, kAccent, 0, true);
    upright(creditsTitle.gameObject(), kTop, {0, 640}, {600, 60});
    engine::Text& credits = label(s, page1, "creditos",
                                  "Game, art, sound and music: the Underrun team\n"
                                  "Text set in DejaVu Sans\n"
                                  "Made with SDL2, Box2D, SQLite, spdlog and nlohmann/json",
                                  kTop, {0, 664}, {1360, 170}, 32, kMuted);
    upright(credits.gameObject(), kTop, {0, 706}, {kAncho, 260}).tallWrap = true;
    backButton(s, card, menu);

    // The map covers the whole screen over a dim backdrop; its alpha sits in the colour so that
    // fading the images in and out leaves it translucent.
    GameObject& map = rect(s, *menu.infoPanel, "infoMap", kCentre, {0, 0}, kVelo);
    upright(map, kCentre, {0, 0}, kVeloUpright);
    auto& backdrop = map.AddComponent<engine::Image>();
    backdrop.color = {0, 0, 0, 170};
    GameObject& sheet = rect(s, map, "mapa", kCentre, {0, 0}, {1536, 864});
    upright(sheet, kCentre, {0, 0}, {1000, 562.5f});
    image(sheet, kWhite, "ui_map");
    iconButton(s, sheet, "CerrarInfoMap", kTopRight, {-24, 24}, 110, "ui_close",
               [&menu] { menu.CerrarInfoMap(); });
    map.AddComponent<engine::Animator>().setController(mapController());
    menu.infoMap = &map;
}

// A figure of the stats panel: its name on the left of a row, its value on the right, each in
// room of its own (the value's for the widest it may show).
engine::Text& figure(engine::Scene& s, GameObject& parent, const std::string& name,
                     const std::string& caption, float y, Vec2 widths, float fontSize) {
    const float h = fontSize * 1.5f;
    GameObject& row = rect(s, parent, name + "Fila", kTopLeft, {0, y}, {widths.x + widths.y, h});
    label(s, row, name + "Nombre", caption, kLeft, {0, 0}, {widths.x, h}, fontSize, kMuted, -1);
    return label(s, row, name, "0", kRight, {0, 0}, {widths.y, h}, fontSize, kWhite, 1, true);
}

// Stretches the object across its parent's width along one edge (0 top, 1 bottom), `height` high.
void alongEdge(GameObject& o, float edge, float height) {
    auto& rt = *o.GetComponent<engine::RectTransform>();
    rt.setAnchors({0, edge}, {1, edge});
    rt.pivot = {0.5f, edge};
    rt.anchoredPosition = {};
    rt.sizeDelta = {0, height};
}

void buildStatsPanel(engine::Scene& s, GameObject& c, menuController& menu) {
    GameObject& card =
        panel(s, c, "statsPanel", kHomeDerecha, "STATS", kTarjetaStats, menu.statsPanel);
    auto& board = menu.statsPanel->AddComponent<StatsBoard>();
    menu.statsBoard = &board;

    // The figures on the left, the deaths on the right, the chart across the bottom; upright,
    // the three one under the other.
    constexpr Vec2 kFigures{340, 290};
    constexpr float kFigure = 34;
    constexpr Vec2 kCifras{kFigures.x + kFigures.y, 330};
    GameObject& figures = rect(s, card, "cifras", kTopLeft, {80, 160}, kCifras);
    upright(figures, kTop, {0, 170}, kCifras);
    board.runs = &figure(s, figures, "statsRuns", "RUNS PLAYED", 0, kFigures, kFigure);
    board.distance = &figure(s, figures, "statsDistance", "TOTAL DISTANCE", 66, kFigures, kFigure);
    board.best = &figure(s, figures, "statsBest", "BEST", 132, kFigures, kFigure);
    board.average = &figure(s, figures, "statsAverage", "LAST 10 AVERAGE", 198, kFigures, kFigure);
    board.time = &figure(s, figures, "statsTime", "TIME PLAYED", 264, kFigures, kFigure);

    constexpr Vec2 kDeath{180, 140};
    constexpr float kDeathSize = 30, kGap = 24, kColumn = kDeath.x + kDeath.y;
    constexpr Vec2 kMuertes{2 * kColumn + kGap, 330};
    GameObject& deaths = rect(s, card, "muertes", kTopRight, {-80, 160}, kMuertes);
    upright(deaths, kTop, {0, 505}, kMuertes);
    label(s, deaths, "muertesTitulo", "DEATHS BY", kTop, {0, 0}, {kMuertes.x, 56}, 38, kAccent, 0,
          true);
    for (size_t i = 0; i < save::kDeathKinds; ++i) {
        const float x = i < 4 ? 0 : kColumn + kGap, y = 70 + 64 * float(i % 4);
        GameObject& column =
            rect(s, deaths, "columna" + std::to_string(i), kTopLeft, {x, 0}, {kColumn, 330});
        board.deaths[i] = &figure(s, column, std::string(save::kDeaths[i].key),
                                  std::string(save::kDeaths[i].label), y, kDeath, kDeathSize);
    }

    // The chart: a dark plate with a floor, the runs' bars standing on it, the best's dashed line.
    // The board lays the bars out across the chart's width, whichever way the canvas stands.
    GameObject& plate = rect(s, card, "graficoPlaca", kBottom, {0, -90}, {1300, 300});
    upright(plate, kBottom, {0, -80}, {kTarjetaStats.x - 160, 240});
    image(plate, {18, 20, 34, 200}).raycastTarget = false;
    label(s, plate, "graficoTitulo", "LAST 20 RUNS", kTopLeft, {24, 10}, {500, 44}, 32, kMuted, -1,
          true);
    GameObject& chart = rect(s, plate, "grafico", kBottom, {0, -24}, {1200, 190});
    upright(chart, kBottom, {0, -20}, {kTarjetaStats.x - 240, 150}).onTurn = [&board](bool) {
        board.layout();
    };
    board.chart = chart.GetComponent<engine::RectTransform>();
    GameObject& floor = rect(s, chart, "suelo", kBottom, {0, 0}, {0, 0});
    alongEdge(floor, 1, 6);
    floor.GetComponent<engine::RectTransform>()->anchoredPosition = {0, 12};
    picture(floor, "").color = {108, 120, 150, 255};
    for (size_t i = 0; i < save::kRecentRuns; ++i) {
        // Ink rim, colour inside, a lit top edge: the bevel of the game's blocks.
        GameObject& bar = rect(s, chart, "barra" + std::to_string(i + 1), kBottomLeft, {0, 0},
                               {40, 100}, kBottomLeft);
        image(bar, {26, 18, 32, 255}).raycastTarget = false;
        GameObject& inside = fill(s, bar, "relleno", 4);
        engine::Image& colour = image(inside, board.barColor);
        colour.raycastTarget = false;
        GameObject& shine = fill(s, inside, "brillo");
        alongEdge(shine, 0, 4);
        image(shine, {255, 255, 255, 90}).raycastTarget = false;
        board.bars[i] = &bar;
        board.barFills[i] = &colour;
    }
    GameObject& line = rect(s, chart, "lineaBest", kBottom, {0, 0}, {0, 0});
    alongEdge(line, 1, 4);
    line.GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
    constexpr int kTrazos = 40;
    for (int k = 0; k < kTrazos; ++k)
        image(rect(s, line, "trazo", {float(k) / kTrazos, 0.5f}, {0, 0}, {16, 4}, {0, 0.5f}),
              kAccent)
            .raycastTarget = false;
    label(s, line, "lineaBestTexto", "BEST", kRight, {0, -24}, {120, 40}, 28, kAccent, 1, true);
    board.bestLine = &line;
    board.noRuns = &label(s, chart, "sinCarreras", "Play a run to see it here", kCentre, {0, 0},
                          {900, 60}, 36, kMuted);
    upright(board.noRuns->gameObject(), kCentre, {0, 0}, {kTarjetaStats.x - 260, 60});
    backButton(s, card, menu);
}

}  // namespace

void buildMenuScene(engine::Scene& s) {
    content::art::makeAll(s.engine().textures());
    s.background = {70, 130, 200, 255};

    GameObject& root = s.create("menu");
    root.AddComponent<engine::AudioSource>();
    auto& menu = root.AddComponent<menuController>();
    menu.nextScene = "Run";
    menu.tiempoTransicion = kTiempoTransicion;
    int* thresholds[5] = {&menu.numChallengesSkin2, &menu.numChallengesSkin3,
                          &menu.numChallengesSkin4, &menu.numChallengesSkin5,
                          &menu.numChallengesSkin6};
    for (int i = 0; i < 5; ++i)
        *thresholds[i] = kRetosSkin[i];
    menu.primeraPos = kSlot[0];
    menu.segundaPos = kSlot[1];
    menu.terceraPos = kSlot[2];
    menu.posInicialPagina2 = kPagina2Fuera;
    menu.posFinalPagina1 = kPagina1Fuera;
    menu.swoosh = content::sounds::get("swoosh");
    menu.switchToggle = content::sounds::get("ready");
    menu.click = content::sounds::get("tap");
    menu.tap = content::sounds::get("tap");
    menu.error = content::sounds::get("cancel");

    menu.musica = &musicSource(s, kMenuMusic, kVolumenMusica);

    GameObject& c = canvas(s, "Canvas", 0);
    buildMainScreen(s, c, menu);
    // Drawn in this order, so the GoBack of an open panel is above that of the challenges panel,
    // which stays active at its home from the start.
    buildChallengesPanel(s, c, menu);
    buildSkinsPanel(s, c, menu);
    buildInfoPanel(s, c, menu);
    buildStatsPanel(s, c, menu);
    buildSwitches(s, c, menu);

    GameObject& overlay = canvas(s, "Overlay", 10);
    GameObject& fade = fill(s, overlay, "transicion");
    engine::Image& black = image(fade, {0, 0, 0, 255});
    black.raycastTarget = false;
    menu.transicion = &black;
}

}  // namespace scenes
