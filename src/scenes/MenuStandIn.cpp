/*
 * Builds a title screen with the high score and a play button under a black overlay, and leads on
 * to the run scene. The overlay starts opaque; Start fades it out, and a press on play fades it
 * back in before the load. PlayScreen works through pointers to the label and the overlay, which
 * the builder fills in after adding the component.
 */
#include "scenes/MenuStandIn.h"

#include "engine/engine.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "run/sceneController.h"
#include "save/SaveKeys.h"
#include "scenes/Art.h"
#include "scenes/UiBuild.h"

namespace scenes {
namespace {

using namespace ui;

// Shows the high score, fades in, and on play fades out and loads the run scene.
class PlayScreen : public engine::ComponentOf<PlayScreen> {
public:
    engine::Image* transicion = nullptr;
    engine::Text* highScore = nullptr;

    void Start() override {
        // The menu ends any run: the world is no longer frozen, and the run counter starts over.
        sceneController::pausa = false;
        engine().prefs().deleteKey(save::VecesPerdido.name);
        engine().setTargetFrameRate(60);
        if (highScore)
            highScore->text = "HIGHSCORE \n" +
                              std::to_string(save::read(engine().prefs(), save::HighScore)) + "m";
        if (transicion)
            engine().tweens().alpha(*transicion, 0, 1);
    }
    void Update() override {
        if (engine().input().keyDown(engine::Key::Escape))
            engine().quit();
    }
    void MenuTocado() {
        // A second press during the fade would start another routine and ask for the scene twice.
        if (leaving_)
            return;
        leaving_ = true;
        StartRoutine(Leave());
    }

private:
    engine::Routine Leave() {
        if (transicion)
            engine().tweens().alpha(*transicion, 1, 1);
        // Lasts as long as the fade above, so the screen has gone black by the time the scene
        // changes.
        co_await engine::Wait(1);
        engine().loadScene("Run");
    }
    bool leaving_ = false;
};

}  // namespace

void buildMenuStandIn(engine::Scene& s) {
    art::makeAll(s.engine().textures());
    s.background = {70, 130, 200, 255};
    engine::GameObject& menu = s.create("menu");
    auto& screen = menu.AddComponent<PlayScreen>();

    engine::GameObject& c = canvas(s, "Canvas", 0);
    engine::GameObject& sky = fill(s, c, "fondo");
    image(sky, {255, 255, 255, 255}, "bg_sky").raycastTarget = false;
    engine::GameObject& logo = rect(s, c, "titulo", kTop, {0, 120}, {1024, 256});
    image(logo, {255, 255, 255, 255}, "logo").raycastTarget = false;
    screen.highScore = &label(s, c, "highScoreLabel", "HIGHSCORE \n0m", kCentre, {0, 60},
                              {900, 160}, 60, kInk, 0, true);
    button(s, c, "MenuTocado", kBottom, {0, -170}, {520, 150}, "ui_play", "PLAY",
           [&screen] { screen.MenuTocado(); });

    engine::GameObject& top = canvas(s, "Overlay", 10);
    engine::GameObject& fade = fill(s, top, "transicion");
    auto& black = image(fade, {0, 0, 0, 255});
    // The overlay still covers the whole screen once it has faded to clear, so it must let touches
    // through to the play button.
    black.raycastTarget = false;
    screen.transicion = &black;
}

}  // namespace scenes
