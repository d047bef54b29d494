// The menu controller: the main screen's fade-in, high score, sound and music switches, the
// sliding skins, challenges and information panels with their highlights, the map overlay, the
// back key, the skin selector with its unlocking, and the play action.
#pragma once

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "save/ProcessFlags.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
class Toggle;
}  // namespace engine
class StatsBoard;

class menuController : public engine::ComponentOf<menuController> {
public:
    // The challenge numbers in use during this visit of the menu (its home is save::flags).
    static inline std::vector<int>& list = save::flags.list;

    engine::Vec3 primeraPos{-220, 0, 0};
    engine::Vec3 segundaPos{0, 0, 0};
    engine::Vec3 terceraPos{220, 0, 0};
    engine::GameObject* posicionSelector = nullptr;
    std::string nextScene = "Run";
    float tiempoTransicion = 0.5f;
    int numChallengesSkin2 = 2;
    int numChallengesSkin3 = 4;
    int numChallengesSkin4 = 6;
    int numChallengesSkin5 = 9;
    int numChallengesSkin6 = 12;
    engine::GameObject* objSkin2 = nullptr;
    engine::GameObject* objSkin3 = nullptr;
    engine::GameObject* objSkin4 = nullptr;
    engine::GameObject* objSkin5 = nullptr;
    engine::GameObject* objSkin6 = nullptr;
    engine::Image* transicion = nullptr;
    engine::GameObject* charSelectPanel = nullptr;
    engine::GameObject* challengesPanel = nullptr;
    engine::GameObject* infoPanel = nullptr;
    engine::GameObject* infoMap = nullptr;
    // The how-to's two pages: the basics with the credits, and the pits, the portal and the shield.
    engine::GameObject* howToPage1 = nullptr;
    engine::GameObject* howToPage2 = nullptr;
    // The statistics panel, and what fills it when it opens.
    engine::GameObject* statsPanel = nullptr;
    StatsBoard* statsBoard = nullptr;
    engine::GameObject* skinsHighlight = nullptr;
    engine::GameObject* questsHighlight = nullptr;
    engine::Text* cartelHighscore = nullptr;
    engine::Text* requisitosLocked = nullptr;
    engine::Text* textoCompletadas = nullptr;
    engine::Toggle* soundToggleUI = nullptr;
    engine::Toggle* musicToggleUI = nullptr;
    // Calm mode's switch, on while "ReducedMotion" is 1.
    engine::Toggle* reducedMotionToggleUI = nullptr;
    engine::GameObject* primeraPaginaSkins = nullptr;
    engine::GameObject* segundaPaginaSkins = nullptr;
    engine::Button* ChLeftArrow = nullptr;
    engine::Button* ChRightArrow = nullptr;
    engine::Vec2 posInicialPagina2{1400, 0};
    engine::Vec2 posFinalPagina1{-1400, 0};
    engine::ClipPtr swoosh;
    engine::ClipPtr switchToggle;
    engine::ClipPtr click;
    engine::ClipPtr tap;
    engine::ClipPtr error;
    engine::AudioSource* musica = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;

    void MenuTocado();
    void MostrarCharSelect();
    void MostrarQuests();
    void MostrarInfo();
    // The how-to's page buttons: shows page 1 or 2 in place of the other.
    void showHowToPage(int page);
    int howToPage() const { return howToPage2->activeSelf() ? 2 : 1; }
    // The STATS button: opens the statistics panel, filled from the store, as the others open.
    void MostrarStats();
    void MostrarInfoMap();
    void CerrarInfoMap();
    void GoBack();
    void soundToggle();
    void musicToggle();
    // Flips "ReducedMotion" between 0 and 1; the next portal or death follows it.
    void reducedMotionToggle();
    void Perso(int numero);
    void CambiarPaginaSkins(const std::string& lado);
    void DesbloquearSkins();
    void CuantasMisionesCompletadas();
    // A slot completed its challenge while the menu shows (one that finds its count reached as it
    // starts, after this controller counted): the count and the unlocks follow at once.
    void recountCompleted();
    // Challenges given to a slot and completed, as the store has them now.
    int storedCompleted() const;
    // Each locked skin's picture darkened, each unlocked one shown.
    void tintSkins();

    // The plates' three places moved (the window turned upright or back): the selector keeps
    // its slot at the new place.
    void MoverSlots(const engine::Vec3& primera, const engine::Vec3& segunda,
                    const engine::Vec3& tercera);

    // Read by tests and the report.
    bool isPulsado() const { return pulsado; }
    int completadas() const { return misionesCompletadas; }
    int pagina() const { return paginaActual; }
    bool skinUnlocked(int n) const;

private:
    void RecordarPosSelector();
    void goToPrimeraPos(int numero);
    void goToSegundaPos(int numero);
    void goToTerceraPos(int numero);
    void AcomodarPos();
    engine::Routine DesactivarPaneles();
    engine::Routine DesactivarMapa();
    engine::Routine SiguienteScene(std::string escena);

    // The first active panel in the order statistics, skins, challenges, information, or null.
    engine::GameObject* PanelActivo() const;
    // Steps shared by the three panel openers up to their highlight; false when ignored.
    bool AbrirPanel(engine::GameObject& panel);
    // Plays a sound effect on `sonido` when sound is on.
    void Efecto(const engine::ClipPtr& clip, float volume);
    // The slot the selector is at (1 to 3), or 0 when it is at none.
    int SlotDelSelector() const;
    const engine::Vec3& PosDeSlot(int slot) const;
    void MoverSelector(const engine::Vec3& pos);
    // Moves the selector to `slot`, which holds skins `slot` and `slot + 3`, and chooses
    // `numero` when it is one of them.
    void ElegirEnSlot(int slot, int numero);
    int Umbral(int skin) const;

    bool pulsado = false;
    bool skin2Unlocked = false;
    bool skin3Unlocked = false;
    bool skin4Unlocked = false;
    bool skin5Unlocked = false;
    bool skin6Unlocked = false;
    int misionesCompletadas = 0;
    engine::Vec2 pos0PanelesDerecha;
    engine::Vec2 pos0PanelesAbajo;
    int paginaActual = 0;
    engine::AudioSource* sonido = nullptr;
};
