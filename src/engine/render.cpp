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
    if (slot_.placed && !slot_.moved)
        scene().rendererIndex().moved(this);
}

namespace {

void dropFrom(std::vector<SpriteRenderer*>& list, SpriteRenderer* r) {
    auto it = std::find(list.begin(), list.end(), r);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

}  // namespace

void RendererIndex::add(SpriteRenderer* r) {
    if (!r->slot_.placed)
        place(r);
}

void RendererIndex::remove(SpriteRenderer* r) {
    if (r->slot_.moved) {
        dropFrom(moved_, r);
        r->slot_.moved = false;
    }
    if (r->slot_.placed)
        unplace(r);
}

void RendererIndex::moved(SpriteRenderer* r) {
    r->slot_.moved = true;
    moved_.push_back(r);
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
    r->slot_.placed = true;
    r->slot_.wide = !known || !(reach < kCell);
    if (r->slot_.wide) {
        wide_.push_back(r);
        return;
    }
    r->slot_.cell = int(std::floor(o.position().x / kCell));
    cells_[r->slot_.cell].push_back(r);
}

void RendererIndex::unplace(SpriteRenderer* r) {
    if (r->slot_.wide) {
        dropFrom(wide_, r);
    } else if (auto it = cells_.find(r->slot_.cell); it != cells_.end()) {
        dropFrom(it->second, r);
    }
    r->slot_.placed = false;
}

void RendererIndex::near(float left, float right, std::vector<SpriteRenderer*>& out) {
    for (SpriteRenderer* r : moved_) {
        r->slot_.moved = false;
        if (r->slot_.placed) {
            unplace(r);
            place(r);
        }
    }
    moved_.clear();
    out.insert(out.end(), wide_.begin(), wide_.end());
    // A filed renderer reaches less than a cell from its object: one cell more each side.
    const int from = int(std::floor(left / kCell)) - 1, to = int(std::floor(right / kCell)) + 1;
    for (int c = from; c <= to; ++c)
        if (auto it = cells_.find(c); it != cells_.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
}

}  // namespace engine
