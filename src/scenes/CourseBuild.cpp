// src/scenes: the scene builders, which make the menu and run scenes and wire their components.
#include "scenes/CourseBuild.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "challenges/questTracker.h"
#include "content/Art.h"
#include "course/bloque.h"
#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "runner/LeftBehind.h"
#include "runner/colisionObstaculo.h"
#include "runner/desactivarColliders.h"
#include "runner/moverRB.h"
#include "runner/stuck.h"
#include "runner/transicionNether.h"
#include "save/Stats.h"
#include "scenes/RunSettings.h"

namespace scenes {
namespace {

using engine::Collider2D;
using engine::GameObject;
using engine::SpriteRenderer;

// Drawing order of the course: walkers and hazards in front of the ground's back.
constexpr int kGroundOrder = 0;
constexpr int kHazardOrder = 2;
constexpr int kPortalOrder = 1;
constexpr int kWalkerOrder = 4;

engine::Vec3 centre(const engine::Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2, 0};
}

Collider2D& box(GameObject& o, engine::Vec2 size, bool trigger) {
    auto& c = o.AddComponent<Collider2D>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
}

// A picture standing on the bottom of `area`, repeated side by side across its width.
void standingPicture(engine::Scene& s, GameObject& parent, const engine::Rect& area,
                     const std::string& picture, int order) {
    const engine::TextureStore& store = s.engine().textures();
    GameObject& v = s.create("look", &parent);
    v.setLocalPosition({0, -area.h / 2, 0});
    auto& r = v.AddComponent<SpriteRenderer>();
    r.sprite = content::art::sprite(store, picture);
    r.sortingOrder = order;
    const engine::Bitmap* b = store.measure(r.sprite.texture);
    float w = (r.sprite.source.w > 0 ? r.sprite.source.w : b->width) / r.sprite.pixelsPerUnit;
    float copies = std::max(1.0f, std::round(area.w / w));
    r.size = {area.w / w, 1};
    r.material().mainTextureScale = {copies, 1};
}

// A picture repeated over `area` in tiles of one metre.
SpriteRenderer& tiledPicture(engine::Scene& s, GameObject& o, const engine::Rect& area,
                             const std::string& picture, int order) {
    const engine::TextureStore& store = s.engine().textures();
    auto& r = o.AddComponent<SpriteRenderer>();
    r.sprite = content::art::sprite(store, picture);
    r.sprite.pivot = {0.5f, 0.5f};
    float tw = r.sprite.source.w > 0 ? r.sprite.source.w : store.measure(r.sprite.texture)->width;
    float th = r.sprite.source.h > 0 ? r.sprite.source.h : store.measure(r.sprite.texture)->height;
    float mw = tw / r.sprite.pixelsPerUnit, mh = th / r.sprite.pixelsPerUnit;
    r.size = {area.w / mw, area.h / mh};
    r.material().mainTextureScale = {area.w / mw, area.h / mh};
    r.sortingOrder = order;
    return r;
}

// Under the map's bottom row, across `metres` from `left`, the tile of that row goes on
// kEarthBelow metres deeper: scenery only, which a window of 16:9 or wider never shows and a
// narrower one, whose view is taller, shows as the ground the course stands on (under its pits
// too, which end in lava or cobwebs). A map with no ground in its bottom row has none.
void addEarthBelow(engine::Scene& s, GameObject& root, const content::BlockMap& map, float left,
                   int metres) {
    const auto bottomRow = std::find_if(map.runs.begin(), map.runs.end(),
                                        [&](const auto& run) { return run.row == map.height - 1; });
    if (bottomRow == map.runs.end())
        return;
    const float bottom = run::kMapTop - map.height;
    engine::Rect r{left, bottom - run::kEarthBelow, float(metres), run::kEarthBelow};
    GameObject& g = s.create("subsuelo", &root);
    g.setLocalPosition(centre(r));
    tiledPicture(s, g, r, content::terrain::picture(bottomRow->tile), kGroundOrder);
}

// The ground's picture of every row that reaches the block's left edge, drawn on `metres`
// further left: scenery before the course's start, where nothing ever goes.
void addRunUp(engine::Scene& s, GameObject& root, const content::BlockMap& map, int metres) {
    float left = -map.width / 2.0f;
    for (const content::GroundRun& run : map.runs) {
        if (run.firstColumn != 0)
            continue;
        engine::Rect r{left - metres, run::kMapTop - run.row - 1, float(metres), 1};
        GameObject& g = s.create("antesDelInicio", &root);
        g.setLocalPosition(centre(r));
        tiledPicture(s, g, r, content::terrain::picture(run.tile), kGroundOrder);
    }
    addEarthBelow(s, root, map, left - metres, metres);
}

void addGround(engine::Scene& s, GameObject& root, const content::BlockMap& map) {
    // One collider per row span (whatever the tiles' looks), so the surface has no seams; one
    // repeated picture per run of equal tiles.
    std::map<int, std::vector<std::pair<int, int>>> spans;  // row -> [first, end)
    for (int row = 0; row < map.height; ++row) {
        int col = 0;
        while (col < map.width) {
            if (!map.ground[row * map.width + col]) {
                ++col;
                continue;
            }
            int start = col;
            while (col < map.width && map.ground[row * map.width + col])
                ++col;
            spans[row].push_back({start, col});
        }
    }
    float left = -map.width / 2.0f;
    for (auto& [row, list] : spans) {
        for (auto [a, b] : list) {
            engine::Rect r{left + a, run::kMapTop - row - 1, float(b - a), 1};
            GameObject& g = s.create("suelo", &root);
            g.setLocalPosition(centre(r));
            box(g, {r.w, r.h}, false);
        }
    }
    for (const content::GroundRun& run : map.runs) {
        engine::Rect r{left + run.firstColumn, run::kMapTop - run.row - 1, float(run.columns), 1};
        GameObject& g = s.create("tiles", &root);
        g.setLocalPosition(centre(r));
        tiledPicture(s, g, r, content::terrain::picture(run.tile), kGroundOrder);
    }
    addEarthBelow(s, root, map, left, map.width);
}

void addQuest(engine::Scene& s, GameObject& parent, const engine::Rect& area, int tipo,
              engine::Vec3 at) {
    GameObject& q = s.create("questTracker", &parent);
    q.setLocalPosition(at);
    box(q, {area.w, area.h}, true);
    q.AddComponent<questTracker>().tipoDeObstaculo = tipo;
}

void addObject(engine::Scene& s, GameObject& root, const content::BlockObject& obj,
               bool underworld) {
    const engine::TextureStore& store = s.engine().textures();
    const engine::Rect& a = obj.area;
    switch (obj.kind) {
        case content::BlockObject::Kind::Obstacle: {
            // The map's rectangle is what is drawn; the deadly area sits just inside it, and a
            // solid body just inside that, so touching the obstacle anywhere kills before the body
            // can stop the runner.
            engine::Rect deadly = obstacleDeadlyArea(obj);
            GameObject& o = s.create(obj.name.empty() ? "obstaculo" : obj.name, &root);
            o.setLocalPosition(centre(a));
            engine::Vec3 d = centre(deadly);
            box(o, {deadly.w, deadly.h}, true).offset = {d.x - centre(a).x, d.y - centre(a).y};
            auto& deadlyArea = o.AddComponent<colisionObstaculo>();
            if (obj.solid) {
                GameObject& solid = s.create("solido", &o);
                box(solid, {std::max(0.1f, deadly.w - 0.2f), std::max(0.1f, deadly.h - 0.2f)},
                    false);
                o.AddComponent<desactivarColliders>().tieneHijos = true;
            }
            std::string look = obj.look.empty() ? "spikes" : obj.look;
            if (!store.find(look))
                look = "spikes";
            deadlyArea.causa = save::deathOfLook(look);
            const engine::Rect& pic = a;
            if (look == "crate") {
                GameObject& v = s.create("look", &o);
                tiledPicture(s, v, pic, "crate", kHazardOrder);
            } else {
                standingPicture(s, o, pic, look, kHazardOrder);
            }
            break;
        }
        case content::BlockObject::Kind::Lava: {
            GameObject& o = s.create(obj.name.empty() ? "lava" : obj.name, &root);
            o.setLocalPosition(centre(a));
            box(o, {a.w, a.h}, true);
            o.AddComponent<colisionObstaculo>().causa = save::Death::Lava;
            // The bubbling surface, one metre tall at the top of the area, and its glow below.
            engine::Rect surface{a.x, a.y + a.h - 1, a.w, 1};
            GameObject& top = s.create("superficie", &o);
            top.setLocalPosition({0, a.h / 2 - 0.5f, 0});
            tiledPicture(s, top, surface, "lava_0", kHazardOrder);
            top.AddComponent<engine::Animator>().setController(
                content::art::loopController(store, "lava"));
            if (a.h > 1) {
                GameObject& glow = s.create("brillo", &o);
                glow.setLocalPosition({0, -0.5f, 0});
                auto& r = glow.AddComponent<SpriteRenderer>();
                r.shape = SpriteRenderer::Shape::Rect;
                r.size = {a.w, a.h - 1};
                r.color = {230, 90, 20, 255};
                r.sortingOrder = kHazardOrder;
            }
            break;
        }
        case content::BlockObject::Kind::Walker: {
            GameObject& o = s.create("Caminante", &root);
            o.setLocalPosition({a.x + a.w / 2, a.y, 0});
            auto& body = o.AddComponent<engine::Body2D>();
            body.fixedRotation = true;
            body.interpolate = true;
            auto& c = o.AddComponent<Collider2D>();
            c.shape = Collider2D::Shape::Capsule;
            c.size = {0.8f, obj.look == "skeleton" ? 1.6f : 1.4f};
            c.offset = {0, c.size.y / 2};
            auto& r = o.AddComponent<SpriteRenderer>();
            std::string look = obj.look.empty() ? (underworld ? "skeleton" : "creeper") : obj.look;
            r.sprite = content::art::sprite(store, look + "_0");
            r.sortingOrder = kWalkerOrder;
            o.AddComponent<engine::Animator>().setController(
                content::art::loopController(store, look));
            auto& walker = o.AddComponent<moverRB>();
            walker.velocidad = obj.velocidad;
            walker.causa = save::deathOfLook(look);
            o.AddComponent<LeftBehind>().distance = run::kLeaveBehindDistance;
            if (obj.quest) {
                float bottom = c.size.y + 0.6f;
                engine::Rect q{-0.6f, bottom, 1.2f, 4 - (a.y + bottom)};
                if (q.h < 1)
                    q.h = 1;
                addQuest(s, o, q, obj.quest, {0, bottom + q.h / 2, 0});
            }
            break;
        }
        case content::BlockObject::Kind::Stuck: {
            GameObject& o = s.create(obj.name.empty() ? "stuck" : obj.name, &root);
            o.setLocalPosition(centre(a));
            box(o, {a.w, a.h}, true);
            o.AddComponent<stuck>();
            GameObject& v = s.create("look", &o);
            tiledPicture(s, v, a, "cobweb", kHazardOrder);
            break;
        }
        case content::BlockObject::Kind::Portal: {
            GameObject& o = s.create(obj.name.empty() ? "portal" : obj.name, &root);
            o.setLocalPosition(centre(a));
            box(o, {a.w, a.h}, true);
            o.AddComponent<transicionNether>().entrada = obj.entrada;
            standingPicture(s, o, a, obj.entrada ? "portal_in" : "portal_out", kPortalOrder);
            break;
        }
        case content::BlockObject::Kind::Quest:
            addQuest(s, root, a, obj.quest, centre(a));
            break;
    }
}

}  // namespace

GameObject& buildBlockTemplate(engine::Scene& s, const content::BlockMap& map) {
    GameObject& root = s.createTemplate("bloque " + std::to_string(map.index));
    auto& b = root.AddComponent<bloque>();
    // Every fixed collider of the block (ground, hazards, triggers) is a fixture of this one
    // static body rather than a body of its own; only the walker has a body of its own.
    root.AddComponent<engine::Body2D>().type = engine::Body2D::Type::Static;
    b.tamaño = map.width;
    for (const auto& o : map.objects)
        b.tieneCaminante |= o.kind == content::BlockObject::Kind::Walker;
    addGround(s, root, map);
    if (map.index == 1)  // the start block, always the first of a course
        addRunUp(s, root, map, run::kStartRunUp);
    for (const auto& o : map.objects)
        addObject(s, root, o, map.underworld);
    return root;
}

}  // namespace scenes
