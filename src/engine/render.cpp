#include "engine/render.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

namespace engine {
namespace {

// Versions are unique in the process, not only in one store: a backend that outlives an engine
// (a replay watched in the window, then the game again) never takes one store's picture for
// another's of the same id.
std::atomic<int> lastVersion{0};

int nextVersion() {
    return ++lastVersion;
}

uint32_t pack(Color c) {
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | uint32_t(c.a);
}

}  // namespace

Bitmap::Bitmap(int w, int h, Color fill) : width(w), height(h) {
    assert(w >= 0 && h >= 0);
    pixels.assign(size_t(w) * size_t(h), pack(fill));
}

// Pixels off the picture are dropped, so code that draws shapes may run past the edges.
void Bitmap::set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    pixels[size_t(y) * size_t(width) + size_t(x)] = pack(c);
}

Color Bitmap::get(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width && y < height);
    uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
    return {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

// Adding under a name already taken replaces that picture and keeps its id.
TextureId TextureStore::add(const std::string& name, Bitmap bitmap) {
    ++changes_;
    if (auto it = byName_.find(name); it != byName_.end()) {
        TextureId id = it->second;
        bitmaps_[id - 1] = std::move(bitmap);
        makers_[id - 1] = nullptr;
        versions_[id - 1] = nextVersion();
        return id;
    }
    bitmaps_.push_back(std::move(bitmap));
    makers_.emplace_back();
    versions_.push_back(nextVersion());
    TextureId id = static_cast<TextureId>(bitmaps_.size());
    byName_.emplace(name, id);
    return id;
}

TextureId TextureStore::add(const std::string& name, std::function<Bitmap()> make) {
    const TextureId id = add(name, make());
    if (!keepPixels_) {
        std::vector<uint32_t>().swap(bitmaps_[id - 1].pixels);
        makers_[id - 1] = std::move(make);
    }
    return id;
}

TextureId TextureStore::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? 0 : it->second;
}

const Bitmap* TextureStore::get(TextureId id) const {
    if (id <= 0 || size_t(id) > bitmaps_.size())
        return nullptr;
    if (const auto& make = makers_[id - 1]) {
        bitmaps_[id - 1] = make();
        makers_[id - 1] = nullptr;
    }
    return &bitmaps_[id - 1];
}

const Bitmap* TextureStore::measure(TextureId id) const {
    if (id <= 0 || size_t(id) > bitmaps_.size())
        return nullptr;
    return &bitmaps_[id - 1];
}

int TextureStore::version(TextureId id) const {
    if (id <= 0 || size_t(id) > versions_.size())
        return 0;
    return versions_[id - 1];
}

void SpriteRenderer::OnEnable() {
    scene().enlist(scene().renderers, this);
    scene().rendererIndex().add(this);
}

void SpriteRenderer::OnDisable() {
    if (scene().tearingDown())
        return;  // the lists go with the scene
    scene().delist(scene().renderers, this);
    scene().rendererIndex().remove(this);
}

void SpriteRenderer::onTransformChanged() {
    scene().rendererIndex().moved(this);
}

void RendererIndex::add(SpriteRenderer* r) {
    if (!cells_.placed(r))
        place(r);
}

void RendererIndex::place(SpriteRenderer* r) {
    const GameObject& o = r->gameObject();
    // How far from its object the picture can reach, turned any way.
    Vec2 size{std::fabs(o.localScale.x) * r->size.x, std::fabs(o.localScale.y) * r->size.y};
    bool known = true;
    if (r->shape == SpriteRenderer::Shape::Sprite) {
        if (const Bitmap* b = textures_.measure(r->sprite.texture)) {
            float sw = r->sprite.source.w > 0 ? r->sprite.source.w : b->width;
            float sh = r->sprite.source.h > 0 ? r->sprite.source.h : b->height;
            size = {sw / r->sprite.pixelsPerUnit * size.x, sh / r->sprite.pixelsPerUnit * size.y};
        } else {
            known = false;  // a picture set later may be any size
        }
    }
    float reach = std::hypot(r->offset.x, r->offset.y) + std::hypot(size.x, size.y);
    cells_.file(r, o.position().x, reach, known);
}

void RendererIndex::near(float left, float right, std::vector<SpriteRenderer*>& out) {
    cells_.refile([this](SpriteRenderer* r) { place(r); });
    // A filed renderer reaches less than a cell from its object: one cell more each side.
    cells_.near(left, right, 1, [&out](SpriteRenderer* r) { out.push_back(r); });
}

}  // namespace engine
