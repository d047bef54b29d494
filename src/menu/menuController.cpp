// src/menu: the menu scene's controller: panels, audio switches, play, the skin selector.
#include "menu/menuController.h"

#include <cassert>
#include <string>

#include "challenges/Catalogo.h"
#include "challenges/questController.h"
#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/text.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "menu/StatsBoard.h"
#include "save/SaveKeys.h"
#include "save/Stats.h"

namespace {

constexpr engine::Color kTintDesbloqueada{255, 255, 255, 225};
constexpr engine::Color kTintBloqueada{10, 10, 10, 170};
constexpr float kDuracionPagina = 0.6f;    // a skins page slides in this long
constexpr float kEsperaMapa = 0.5f;        // the map's closing animation fits in this
constexpr float kDuracionFundido = 1.0f;   // the fade in at start and out before play
// Squared, so it stands for a distance of 0.00001. The selector is set to a slot's own
// coordinates, so this has only rounding to absorb.
constexpr float kDistanciaSlot2 = 1e-10f;  // squared distance that counts as "at the slot"

engine::RectTransform& rectDe(engine::GameObject& o) {
    auto* rt = o.GetComponent<engine::RectTransform>();
    assert(rt && "menu object without a rect transform");
    return *rt;
}

void activar(engine::GameObject& o, bool activo) {
    if (o.activeSelf() != activo)
        o.SetActive(activo);
}

}  // namespace

// Skin 1 needs no unlocking and has no flag. Numbers outside 1 to 6 count as locked, which keeps
// ElegirEnSlot() from storing them.
bool menuController::skinUnlocked(int n) const {
    switch (n) {
        case 1:
            return true;
        case 2:
            return skin2Unlocked;
        case 3:
            return skin3Unlocked;
        case 4:
            return skin4Unlocked;
        case 5:
            return skin5Unlocked;
        case 6:
            return skin6Unlocked;
        default:
            return false;
    }
}

void menuController::Awake() {
    engine().setTargetFrameRate(60);
    // The unlock flags and the count are not stored themselves: DesbloquearSkins() rebuilds them
    // from the stored challenges in Start().
    skin2Unlocked = skin3Unlocked = skin4Unlocked = skin5Unlocked = skin6Unlocked = false;
    // paginaActual is still 0 here, so this places the selector without turning a page.
    RecordarPosSelector();
    misionesCompletadas = 0;
}

void menuController::Start() {
    engine::Prefs& prefs = engine().prefs();
    list = std::vector<int>();
    save::flags.pausa = false;
    pulsado = false;
    requisitosLocked->text = "";

    charSelectPanel->SetActive(false);
    // Left active, unlike the other panels, because counting completed challenges relies on its
    // slots having been created.
    challengesPanel->SetActive(true);
    infoPanel->SetActive(false);
    infoMap->SetActive(false);
    statsPanel->SetActive(false);

    // The home positions are taken before any slide begins; GoBack() sends the panels back to
    // them.
    pos0PanelesDerecha = rectDe(*charSelectPanel).anchoredPosition;
    pos0PanelesAbajo = rectDe(*infoPanel).anchoredPosition;

    cartelHighscore->text =
        "HIGHSCORE \n" + std::to_string(save::read(prefs, save::HighScore)) + "m";

    // Needed before the switch below, which may mute it, and by Efecto(), which plays through it.
    sonido = gameObject().GetComponent<engine::AudioSource>();
    if (save::soundOn(prefs)) {
        soundToggleUI->setIsOn(true);
        // Both branches write the value back, so the store holds an explicit 0 or 1 from here on.
        prefs.setInt(save::Sonido.name, 1);
    } else {
        soundToggleUI->setIsOn(false);
        prefs.setInt(save::Sonido.name, 0);
        sonido->setMute(true);
    }
    // The music switch shows "on" when the music is off.
    if (save::read(prefs, save::Musica) == 1) {
        musicToggleUI->setIsOn(false);
        prefs.setInt(save::Musica.name, 1);
        musica->Play();
    } else {
        musicToggleUI->setIsOn(true);
        prefs.setInt(save::Musica.name, 0);
        musica->Stop();
    }

    // Written only when flipped: a store without the key plays as before.
    reducedMotionToggleUI->setIsOn(save::calmOn(prefs));

    engine().tweens().alpha(*transicion, 0, kDuracionFundido);
    // Has to run before the tinting and the highlight switches below: it sets the unlock flags and
    // may raise skinsBrillando from 0 to 1.
    DesbloquearSkins();
    prefs.deleteKey(save::VecesPerdido.name);

    tintSkins();

    // 0 means no unlock has been announced, 1 that the highlight is waiting to be seen, 2 that the
    // skins panel has been opened since. The flags are rebuilt on each visit, so it is the stored
    // 2 that keeps old unlocks from lighting the highlight again.
    switch (save::read(prefs, save::skinsBrillando)) {
        case 0:
            skinsHighlight->SetActive(false);
            break;
        case 1:
            activar(*skinsHighlight, true);
            break;
        case 2:
            activar(*skinsHighlight, false);
            break;
        default:
            break;
    }
    // Opening the challenges panel puts this back to 0, not on to a "seen" state as with the
    // skins, so it can be lit again later.
    switch (save::read(prefs, save::questsBrillando)) {
        case 0:
            activar(*questsHighlight, false);
            break;
        case 1:
            activar(*questsHighlight, true);
            break;
        default:
            break;
    }

    // The skins panel opens on page 1.
    segundaPaginaSkins->SetActive(false);
    ChLeftArrow->interactable = false;
}

void menuController::Update() {
    if (!engine().input().backDown())
        return;
    if (PanelActivo())
        GoBack();
    else
        engine().quit();
}

// ---- Panels ----

engine::GameObject* menuController::PanelActivo() const {
    // The stats panel comes first: active only while it is open (or closing), it is what a back
    // press means then, not the challenges panel that may still be active at its home.
    for (engine::GameObject* p : {statsPanel, charSelectPanel, challengesPanel, infoPanel})
        if (p->activeSelf())
            return p;
    // Null tells Update() to quit and GoBack() to do nothing.
    return nullptr;
}

bool menuController::AbrirPanel(engine::GameObject& panel) {
    // pulsado is one lock for the panel openers and the play action. It stays set while a panel is
    // open and until DesactivarPaneles() has hidden it, so presses during a slide are ignored.
    if (pulsado)
        return false;
    activar(panel, true);
    engine().tweens().anchoredPosition(rectDe(panel), {0, 0}, tiempoTransicion);
    pulsado = true;
    return true;
}

void menuController::Efecto(const engine::ClipPtr& clip, float volume) {
    // The setting is read at each effect, so flipping the switch takes hold at once.
    if (save::soundOn(engine().prefs()))
        sonido->PlayOneShot(clip, volume);
}

void menuController::MostrarCharSelect() {
    if (!AbrirPanel(*charSelectPanel))
        return;
    engine::Prefs& prefs = engine().prefs();
    // Opening the panel counts as having seen the new skin, so the highlight goes out and its
    // state moves on to 2.
    if (save::read(prefs, save::skinsBrillando) == 1) {
        prefs.setInt(save::skinsBrillando.name, 2);
        activar(*skinsHighlight, false);
    }
    Efecto(swoosh, 0.4f);
}

void menuController::MostrarQuests() {
    if (!AbrirPanel(*challengesPanel))
        return;
    engine::Prefs& prefs = engine().prefs();
    if (save::read(prefs, save::questsBrillando) == 1) {
        prefs.setInt(save::questsBrillando.name, 0);
        activar(*questsHighlight, false);
    }
    Efecto(swoosh, 0.4f);
}

void menuController::MostrarInfo() {
    if (!AbrirPanel(*infoPanel))
        return;
    // Each opening starts at the first page, whichever was left showing.
    showHowToPage(1);
    Efecto(swoosh, 0.4f);
}

void menuController::showHowToPage(int page) {
    // Other numbers keep the current page; without this check both pages would be hidden.
    if (page != 1 && page != 2)
        return;
    activar(*howToPage1, page == 1);
    activar(*howToPage2, page == 2);
}

void menuController::MostrarStats() {
    if (!AbrirPanel(*statsPanel))
        return;
    // Read only after the opening was accepted, so an ignored press leaves the board as it was.
    statsBoard->show(save::readStats(engine().prefs()));
    Efecto(swoosh, 0.4f);
}

void menuController::GoBack() {
    engine::GameObject* panel = PanelActivo();
    if (!panel)
        return;
    // The skins panel's home also serves the statistics and challenges panels; only the
    // information panel has another.
    engine::Vec2 destino = pos0PanelesDerecha;
    if (panel == charSelectPanel) {
        RecordarPosSelector();
        // RecordarPosSelector() has just turned to the chosen skin's page. With skin 5 chosen and
        // page 1 showing, the page is now 2 and page 1 is hidden here; with skin 2 chosen and page
        // 2 showing, the page is now 1 and page 1 stays.
        if (paginaActual == 2)
            primeraPaginaSkins->SetActive(false);
    } else if (panel == infoPanel) {
        destino = pos0PanelesAbajo;
    }
    engine().tweens().anchoredPosition(rectDe(*panel), destino, tiempoTransicion);
    StartRoutine(DesactivarPaneles());
}

engine::Routine menuController::DesactivarPaneles() {
    // The same time as the slide in GoBack(), so the panel is not hidden before it reaches its
    // home.
    co_await engine::Wait(tiempoTransicion);
    // Whichever panel is first active by now: two quick GoBacks close two panels.
    if (engine::GameObject* panel = PanelActivo())
        panel->SetActive(false);
    pulsado = false;
}

void menuController::MostrarInfoMap() {
    auto* animator = infoMap->GetComponent<engine::Animator>();
    if (infoMap->activeSelf())
        animator->ResetTrigger("leave");
    infoMap->SetActive(true);
}

void menuController::CerrarInfoMap() {
    // The map stays active while its closing animation plays; DesactivarMapa() hides it after the
    // wait.
    infoMap->GetComponent<engine::Animator>()->SetTrigger("leave");
    StartRoutine(DesactivarMapa());
}

engine::Routine menuController::DesactivarMapa() {
    co_await engine::Wait(kEsperaMapa);
    infoMap->SetActive(false);
}

// ---- Play ----

void menuController::MenuTocado() {
    if (pulsado)
        return;
    StartRoutine(SiguienteScene(nextScene));
    // Keeps a second tap from starting another load, and the panels from opening during the fade.
    pulsado = true;
}

// The name is taken by value so that the routine holds its own copy across the wait; a reference
// could outlive the string it was given.
engine::Routine menuController::SiguienteScene(std::string escena) {
    engine().tweens().alpha(*transicion, 1, kDuracionFundido);
    co_await engine::Wait(kDuracionFundido);
    engine().loadScene(escena);
}

// ---- Sound and music ----

void menuController::soundToggle() {
    const bool on = save::flip(engine().prefs(), save::Sonido);
    // Unmuted before the click is played, so that switching on is heard; switching off is silent.
    sonido->setMute(!on);
    if (on)
        sonido->PlayOneShot(switchToggle, 1);
}

void menuController::musicToggle() {
    // Follows the value flip() returns and not the toggle's look, which is inverted for music.
    if (save::flip(engine().prefs(), save::Musica))
        musica->Play();
    else
        musica->Stop();
}

void menuController::reducedMotionToggle() {
    save::flip(engine().prefs(), save::ReducedMotion);
}

// ---- Skin selector ----

const engine::Vec3& menuController::PosDeSlot(int slot) const {
    assert(slot >= 1 && slot <= 3);
    return slot == 1 ? primeraPos : slot == 2 ? segundaPos : terceraPos;
}

// The slot is not stored anywhere: it is worked out from where the selector stands, so code that
// moves the selector elsewhere makes this return 0.
int menuController::SlotDelSelector() const {
    engine::Vec2 at = rectDe(*posicionSelector).anchoredPosition;
    for (int slot = 1; slot <= 3; ++slot) {
        engine::Vec2 d = at - PosDeSlot(slot).xy();
        if (d.x * d.x + d.y * d.y < kDistanciaSlot2)
            return slot;
    }
    return 0;
}

void menuController::MoverSlots(const engine::Vec3& primera, const engine::Vec3& segunda,
                                const engine::Vec3& tercera) {
    // Read before the places change, since afterwards the selector would be compared with the new
    // ones. A selector at x -220 is in slot 1; if that place moves to -150, the selector follows
    // to -150. At no slot, it is left where it is.
    const int slot = SlotDelSelector();
    primeraPos = primera;
    segundaPos = segunda;
    terceraPos = tercera;
    if (slot != 0)
        MoverSelector(PosDeSlot(slot));
}

void menuController::MoverSelector(const engine::Vec3& pos) {
    rectDe(*posicionSelector).anchoredPosition = pos.xy();
}

// The number of completed challenges a skin needs. Skin 1 and unknown numbers give 0.
int menuController::Umbral(int skin) const {
    switch (skin) {
        case 2:
            return numChallengesSkin2;
        case 3:
            return numChallengesSkin3;
        case 4:
            return numChallengesSkin4;
        case 5:
            return numChallengesSkin5;
        case 6:
            return numChallengesSkin6;
        default:
            return 0;
    }
}

void menuController::Perso(int numero) {
    int slot = SlotDelSelector();
    // Presses are ignored while the selector stands at no slot.
    if (slot == 0)
        return;
    // A skin's number decides its slot, whichever one the selector is at: 5 gives 4 % 3 + 1 = 2,
    // and 6 gives 3. Other numbers keep the current slot and are turned away in ElegirEnSlot().
    if (numero >= 1 && numero <= 6)
        slot = (numero - 1) % 3 + 1;
    switch (slot) {
        case 1:
            goToPrimeraPos(numero);
            break;
        case 2:
            goToSegundaPos(numero);
            break;
        default:
            goToTerceraPos(numero);
            break;
    }
}

void menuController::goToPrimeraPos(int numero) {
    ElegirEnSlot(1, numero);
}

void menuController::goToSegundaPos(int numero) {
    ElegirEnSlot(2, numero);
}

void menuController::goToTerceraPos(int numero) {
    ElegirEnSlot(3, numero);
}

void menuController::ElegirEnSlot(int slot, int numero) {
    Efecto(click, 1);
    // Slot 2, for example, takes skins 2 and 5. The click has already sounded for a number refused
    // here.
    if (numero != slot && numero != slot + 3)
        return;
    // The frame marks the chosen skin: a locked one shows its requirement and is not chosen.
    if (skinUnlocked(numero)) {
        MoverSelector(PosDeSlot(slot));
        requisitosLocked->text = "";
        engine().prefs().setInt(save::Skin.name, numero);
    } else {
        // The threshold itself, not how many are still missing.
        requisitosLocked->text =
            "COMPLETE " + std::to_string(Umbral(numero)) + " CHALLENGES TO UNLOCK";
    }
}

void menuController::CambiarPaginaSkins(const std::string& lado) {
    engine::Tweens& tweens = engine().tweens();
    if (lado == "izquierda") {
        // The arriving page is activated before it slides, because Start() hides page 2 and
        // GoBack() can hide page 1.
        activar(*primeraPaginaSkins, true);
        tweens.anchoredPosition(rectDe(*primeraPaginaSkins), {0, 0}, kDuracionPagina);
        tweens.anchoredPosition(rectDe(*segundaPaginaSkins), posInicialPagina2, kDuracionPagina);
        ChLeftArrow->interactable = false;
        ChRightArrow->interactable = true;
        paginaActual = 1;
    } else if (lado == "derecha") {
        activar(*segundaPaginaSkins, true);
        tweens.anchoredPosition(rectDe(*primeraPaginaSkins), posFinalPagina1, kDuracionPagina);
        tweens.anchoredPosition(rectDe(*segundaPaginaSkins), {0, 0}, kDuracionPagina);
        ChLeftArrow->interactable = true;
        ChRightArrow->interactable = false;
        paginaActual = 2;
    } else {
        // An unknown side leaves the page, the arrows and the requirement text untouched.
        return;
    }
    AcomodarPos();
}

void menuController::AcomodarPos() {
    // Turning the page chooses nothing: the frame stays with the chosen skin, shown only on its
    // own page, and a requirement shown for the other page goes.
    const int skin = save::read(engine().prefs(), save::Skin);
    // Skin 4 gives 3 % 3 + 1 = 1, the same slot as skin 1. A stored number outside 1 to 6 leaves
    // the selector where it is.
    if (skin >= 1 && skin <= 6)
        MoverSelector(PosDeSlot((skin - 1) % 3 + 1));
    requisitosLocked->text = "";
}

void menuController::RecordarPosSelector() {
    int skin = save::read(engine().prefs(), save::Skin);
    if (skin >= 1 && skin <= 3) {
        MoverSelector(PosDeSlot(skin));
        // Turns the page only when the other one is showing. CambiarPaginaSkins() then places the
        // selector again through AcomodarPos(), at the same slot.
        if (paginaActual == 2)
            CambiarPaginaSkins("izquierda");
    } else if (skin >= 4 && skin <= 6) {
        MoverSelector(PosDeSlot(skin - 3));
        if (paginaActual == 1)
            CambiarPaginaSkins("derecha");
    }
    requisitosLocked->text = "";
}

// ---- Unlocking ----

void menuController::CuantasMisionesCompletadas() {
    activar(*challengesPanel, true);
    // The slots set the bound when they are created, which activating their panel does.
    misionesCompletadas += storedCompleted();
    textoCompletadas->text = "Completed: " + std::to_string(misionesCompletadas);
}

void menuController::recountCompleted() {
    // CuantasMisionesCompletadas(), reached through DesbloquearSkins(), adds to this count.
    // Without the reset, 3 completed challenges would become 6 on a recount and unlock skins too
    // early.
    misionesCompletadas = 0;
    // Flags already set stay set, so a recount can add unlocks but not take one back.
    DesbloquearSkins();
    tintSkins();
}

int menuController::storedCompleted() const {
    const engine::Prefs& prefs = engine().prefs();
    int n = 0;
    // Challenge numbers start at 1 and the bound is included. One counts only when it was both
    // given to a slot and completed.
    for (int i = 1; i <= questController::cantidadMisiones; ++i)
        if (prefs.getInt(save::myList(i), save::challengeKeyDefault) == 1 &&
            prefs.getInt(save::Mision(i), save::challengeKeyDefault) == challenges::kCompletado)
            ++n;
    return n;
}

void menuController::tintSkins() {
    // In skin order from 2, so skin n is at n - 2; the flags in DesbloquearSkins() are laid out
    // the same way.
    engine::GameObject* pictures[] = {objSkin2, objSkin3, objSkin4, objSkin5, objSkin6};
    for (int n = 2; n <= 6; ++n)
        pictures[n - 2]->GetComponent<engine::Image>()->setColor(skinUnlocked(n) ? kTintDesbloqueada
                                                                                 : kTintBloqueada);
}

void menuController::DesbloquearSkins() {
    // The count has to be fresh before it is compared with the thresholds.
    CuantasMisionesCompletadas();
    engine::Prefs& prefs = engine().prefs();
    bool* flags[] = {&skin2Unlocked, &skin3Unlocked, &skin4Unlocked, &skin5Unlocked,
                     &skin6Unlocked};
    for (int n = 2; n <= 6; ++n) {
        bool& unlocked = *flags[n - 2];
        // Each skin is checked against its own threshold, so one call can unlock several: with the
        // default thresholds, 6 completed challenges unlock skins 2, 3 and 4 and leave 5 and 6
        // locked.
        if (misionesCompletadas < Umbral(n) || unlocked)
            continue;
        unlocked = true;
        // From now on the slots draw from every challenge.
        if (n == 2)
            prefs.setInt(save::masDeUnaSkin.name, 1);
        // Only the first announcement lights the highlight; once the state is 1 or 2, later
        // unlocks leave it alone.
        if (save::read(prefs, save::skinsBrillando) == 0) {
            prefs.setInt(save::skinsBrillando.name, 1);
            activar(*skinsHighlight, true);
        }
    }
}
