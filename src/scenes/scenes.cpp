/*
 * Registers the run and menu scenes under their names and reads a built scene's state back for
 * reports. The run's builder keeps hold of its course maps between builds. The readers take any
 * scene and search it for the controllers they need, so a scene without them gives a null or empty
 * answer.
 */
#include "scenes/scenes.h"

#include <memory>
#include <utility>

#include "ads/anuncios.h"
#include "challenges/questController.h"
#include "content/BlockMaps.h"
#include "course/ObjectPooler.h"
#include "engine/animation.h"
#include "menu/menuController.h"
#include "run/BestMarker.h"
#include "run/sceneController.h"
#include "runner/playerController.h"
#include "save/SaveKeys.h"
#include "scenes/MenuScene.h"
#include "scenes/RunScene.h"
#include "scenes/RunSettings.h"

namespace scenes {

void registerScenes(engine::Engine& engine, const Settings& settings) {
    RunSceneOptions run;
    run.bot = settings.bot;
    auto source = settings.course;
    if (!source) {
        // The course is read once per process, so every build gets the same one.
        auto blocks = std::make_shared<const std::vector<content::BlockMap>>(content::loadAllBlocks(
            settings.blockDir.empty() ? std::string(UNDERRUN_ASSET_DIR) + "/blocks"
                                      : settings.blockDir,
            run::kBlockWidth));
        source = [blocks] { return blocks; };
    }
    // Read now, so that a broken map stops the start here, then again at every later build.
    auto held = std::make_shared<std::shared_ptr<const std::vector<content::BlockMap>>>(source());
    // True until the first build, which uses the maps just read; later builds call source again.
    // The lambda's captures are const, so the flag and the maps are changed through shared
    // pointers, which copies of the lambda share too. If source throws, the previous maps stay
    // held.
    auto fresh = std::make_shared<bool>(true);
    engine.registerScene("Run", [run, held, fresh, source](engine::Scene& s) {
        if (!std::exchange(*fresh, false))
            *held = source();
        RunSceneOptions o = run;
        // A bare pointer: `held` owns the maps, and the next build may replace them, so nothing
        // may keep this pointer past that.
        o.blocks = held->get();
        buildRunScene(s, o);
    });
    engine.registerScene("Menu", buildMenuScene);
}

bool sceneAvailable(const engine::Engine& engine, const std::string& name) {
    return engine.hasScene(name);
}

engine::GameObject* runnerOf(engine::Scene& scene) {
    // Finding a sceneController is what marks the scene as the run; the result is also null while
    // its jugador is unset.
    auto* run = scene.findFirst<sceneController>();
    return run ? run->jugador : nullptr;
}

std::optional<nlohmann::json> runReport(engine::Scene& scene) {
    auto* run = scene.findFirst<sceneController>();
    auto* runner = scene.findFirst<playerController>();
    if (!run)
        return std::nullopt;
    nlohmann::json j;
    j["puntos"] = run->puntos;
    if (run->jugador) {
        engine::Vec3 p = run->jugador->position();
        j["x"] = p.x;
        j["y"] = p.y;
    }
    // The run's own runner comes first, and any playerController found in the scene stands in when
    // jugador is null. With neither, the key is left out, as x, y and skin are without their
    // sources, so readers must allow for missing keys.
    if (auto* pc = run->jugador ? run->jugador->GetComponent<playerController>() : runner)
        j["velocidad"] = pc->velocidad;
    if (run->jugador)
        if (auto* anim = run->jugador->GetComponent<engine::Animator>(); anim && anim->controller())
            j["skin"] = anim->controller()->name;
    // Apart from perdiste, these flags are static: they belong to the classes, not to the
    // instances found above.
    j["pausa"] = sceneController::pausa;
    j["perdiste"] = run->perdiste;
    j["inNether"] = sceneController::inNether;
    j["inmune"] = playerController::inmune;
    j["stuck"] = playerController::stuck;
    // Where the best's flag stands, in the score's metres (the world's x moves with the origin).
    if (auto* marker = scene.findFirst<BestMarker>())
        j["bestMarkerX"] = marker->metros();
    return j;
}

std::vector<std::string> reportedWorldObjects(engine::Scene& scene) {
    std::vector<std::string> names;
    if (auto* marker = scene.findFirst<BestMarker>())
        names.push_back(marker->gameObject().name);
    return names;
}

}  // namespace scenes
