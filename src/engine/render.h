// Rendering: pictures made by code, sprites and shapes in the world, and the draw list that
// every frame turns into. The backends paint a DrawList; game code never talks to them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene.h"
#include "engine/types.h"
#include "engine/x_cells.h"

namespace engine {

// An RGBA picture in memory, row by row from the top, one uint32 per pixel as
// (r << 24 | g << 16 | b << 8 | a).
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h, Color fill = {0, 0, 0, 0});
    void set(int x, int y, Color c);
    Color get(int x, int y) const;
};

using TextureId = int;  // 0 is "no texture"

// Every picture of the process, by name. Pictures are made once (at start-up, by code) and
// kept for the life of the process, headless as their sizes only until one is painted; the
// backends upload them when first drawn.
class TextureStore {
public:
    TextureId add(const std::string& name, Bitmap bitmap);
    // A picture that `make` draws, the same every time. Where pixels are not kept, only its size
    // stays until get() asks for it, which draws it again.
    TextureId add(const std::string& name, std::function<Bitmap()> make);
    // Off where nothing may ever be painted (headless): the code-made pictures are some 7 MB.
    void keepPixels(bool keep) { keepPixels_ = keep; }
    TextureId find(const std::string& name) const;  // 0 when missing
    // The picture, with its pixels.
    const Bitmap* get(TextureId id) const;
    // The picture for its width and height, without drawing it: its pixels may not be there.
    const Bitmap* measure(TextureId id) const;
    // A new one each time a picture changes, so a backend knows to upload it again; no two
    // pictures of the process share one.
    int version(TextureId id) const;
    // Bumped each time any picture is added or changed: a frame that painted the same list at
    // the same count shows the same picture.
    long changes() const { return changes_; }
    size_t size() const { return bitmaps_.size(); }

private:
    mutable std::vector<Bitmap> bitmaps_;  // id - 1; drawn again by get() when let go
    mutable std::vector<std::function<Bitmap()>> makers_;  // set while the pixels are let go
    bool keepPixels_ = true;
    std::vector<int> versions_;
    long changes_ = 0;
    std::unordered_map<std::string, TextureId> byName_;
};

// A region of a texture shown in the world: `pixelsPerUnit` pixels of the picture make one metre,
// `pivot` (0..1 from the bottom-left) is the point placed on the object's position.
struct Sprite {
    TextureId texture = 0;
    Rect source;  // in texture pixels; w == 0 means the whole texture
    float pixelsPerUnit = 100;
    Vec2 pivot{0.5f, 0.5f};
    // Texture pixels on every side that are the picture's frame: what a panel holds (its labels)
    // stays inside it.
    float frame = 0;
};

// One painting step, in window pixels. The painter works through commands in order.
struct DrawCommand {
    enum class Kind { FillRect, FillCircle, Texture, Text, RadialFill };
    Kind kind = Kind::FillRect;
    Rect dst;     // window pixels
    Color color;  // tint (multiplied with the texture) or fill colour
    TextureId texture = 0;
    Rect source;         // texture pixels; w == 0 means the whole texture
    Vec2 uvOffset;       // texture offset in whole-texture units, wrapping (scrolling backgrounds)
    Vec2 uvScale{1, 1};  // how many times the texture repeats across dst
    bool flipX = false;
    float rotation = 0;  // degrees, counter-clockwise, about the centre of dst
    // Text: the string, its pixel size and where it sits in dst.
    std::string text;
    float fontSize = 0;
    int alignX = 0;  // -1 left, 0 centre, 1 right
    int alignY = 0;  // -1 top, 0 middle, 1 bottom
    bool bold = false;
    bool wrap = false;   // break lines between words to fit dst's width
    float outline = 0;   // pixels of outlineColor around the glyphs
    Color outlineColor;  // its alpha is multiplied by color's
    // Only the part inside clip is painted; a clip of no width clips nothing.
    Rect clip;
    // RadialFill: share of a full turn shown, clockwise from the top (1 = whole picture).
    float fill = 1;
    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

struct DrawList {
    int width = 0;  // window pixels
    int height = 0;
    Color clear{0, 0, 0, 255};
    std::vector<DrawCommand> commands;
    friend bool operator==(const DrawList&, const DrawList&) = default;
};

// The material of one renderer: its own copy, so changing its offset touches nobody else.
struct Material {
    Vec2 mainTextureOffset;
    Vec2 mainTextureScale{1, 1};
};

// Draws a sprite or a plain shape at its object's position in the world.
// Order: lower `sortingOrder` first; equal orders keep creation order.
class SpriteRenderer : public ComponentOf<SpriteRenderer>, public TransformListener {
public:
    enum class Shape { Sprite, Rect, Circle };
    Shape shape = Shape::Sprite;
    Sprite sprite;
    Vec2 size{1, 1};  // metres, for shapes; for sprites an extra scale on the picture's own size
    Vec2 offset;      // metres from the object's position to where the picture's pivot goes
    Color color;
    int sortingOrder = 0;
    bool flipX = false;
    bool visible = true;

    void OnEnable() override;
    void OnDisable() override;
    void onTransformChanged() override;
    TransformListener* transformListener() override { return this; }

    // This renderer's own material (the offset scrolls a tiled background).
    Material& material() { return material_; }
    const Material& material() const { return material_; }

private:
    friend CellSlot& cellSlot(SpriteRenderer* r) { return r->slot_; }
    Material material_;
    CellSlot slot_;  // its place in the scene's RendererIndex
};

// Where the enabled renderers of a scene stand along x (XCells), so that drawing looks only at
// those near the view. How far a renderer reaches is measured when it is filed.
class RendererIndex {
public:
    static constexpr float kCell = XCells<SpriteRenderer>::kCell;
    explicit RendererIndex(const TextureStore& textures) : textures_(textures) {}
    void add(SpriteRenderer* r);
    void remove(SpriteRenderer* r) { cells_.remove(r); }
    void moved(SpriteRenderer* r) { cells_.moved(r); }
    // The renderers that may show between these world x, in no particular order.
    void near(float left, float right, std::vector<SpriteRenderer*>& out);

private:
    void place(SpriteRenderer* r);
    const TextureStore& textures_;
    XCells<SpriteRenderer> cells_;
};

}  // namespace engine
