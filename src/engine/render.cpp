#include "engine/render.h"

#include <cassert>

namespace engine {
namespace {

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
    if (auto it = byName_.find(name); it != byName_.end()) {
        TextureId id = it->second;
        bitmaps_[id - 1] = std::move(bitmap);
        ++versions_[id - 1];
        return id;
    }
    bitmaps_.push_back(std::move(bitmap));
    versions_.push_back(1);
    TextureId id = static_cast<TextureId>(bitmaps_.size());
    byName_.emplace(name, id);
    return id;
}

TextureId TextureStore::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? 0 : it->second;
}

const Bitmap* TextureStore::get(TextureId id) const {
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
}

void SpriteRenderer::OnDisable() {
    scene().delist(scene().renderers, this);
}

}  // namespace engine
