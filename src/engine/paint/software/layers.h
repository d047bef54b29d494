// Scaled layers: a picture kept scaled to the size a command draws it at, so that the software
// window painter copies it pixel for pixel instead of scaling it every frame. A layer is made once
// its size is asked for in two frames running (a picture whose size changes every frame, a
// pulsing button or the intro's zoom, gets none), a large one a share a frame; layers are dropped
// when their picture changes and two seconds after they were last drawn.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/paint/pictures.h"
#include "engine/render.h"

namespace engine::software {

// The part of a picture a command shows, at its size on the output.
struct LayerKey {
    int x = 0, y = 0, w = 0, h = 0;  // the source, in texels
    int width = 0, height = 0;       // one repeat on the output
    bool flipX = false;
    // The part kept, in the scaled picture's pixels: all of it, or for a picture that does not
    // repeat and reaches past the output (the menu's backgrounds) what shows.
    int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
    friend bool operator==(const LayerKey&, const LayerKey&) = default;
};

struct Layer {
    LayerKey key;
    // Its distinct rows, key.cropW pixels each, in `format`: a picture scaled up shows each of
    // its rows on several of the output's, which are kept once (the sky at 3840x2160 is 256 rows
    // of pixels, not 2160).
    std::unique_ptr<uint32_t[]> pixels;
    std::vector<uint32_t> pixelRow;  // each kept row's row in `pixels`
    SDL_Texture* texture = nullptr;  // a copy for SDL, every kept row, made when first needed
    std::vector<uint8_t> rows;       // each kept row's kind, as Picture::rows
    std::vector<uint8_t> periods;    // and its period, as Picture::periods
    long lastUsed = 0;               // the list it was last drawn in
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    int top = 0;  // the first row kept: `rows` and the texture start there
    // Mixed rows as runs of opaque or partly clear pixels (clear ones between them are left
    // out), so that writing straight into the window copies the opaque runs, blends only the rest
    // and skips what is clear. The runs of row i of `pixels` are spans[spanAt[i], spanAt[i+1]);
    // spanAt is empty for a layer too wide for runs.
    struct Span {
        uint16_t x0 = 0, x1 = 0;  // layer columns [x0, x1)
        bool opaque = false;
    };
    std::vector<Span> spans;
    std::vector<uint32_t> spanAt;
    // A large layer is made a share at a time over several frames: `done` rows so far, each
    // from the picture's column under it in `columns` (emptied once made).
    int done = 0;
    std::vector<int> columns;
    bool made() const { return done == int(rows.size()); }
    const uint32_t* row(int r) const {
        return pixels.get() + size_t(pixelRow[size_t(r)]) * size_t(key.cropW);
    }
};

// Owns the layers and their SDL textures: destroy it before the renderer.
class Layers {
public:
    // `outputFormat`: the window's own; a layer of an opaque picture is made in it, so that its
    // rows are copied into the window as they are.
    Layers(SDL_Renderer* renderer, Uint32 outputFormat)
        : renderer_(renderer), outputFormat_(outputFormat) {}
    ~Layers();
    Layers(const Layers&) = delete;
    Layers& operator=(const Layers&) = delete;

    // A new list is painted on an output of this size.
    void beginList(int outW, int outH);
    // The layer of picture `id` for this command, made when its size was asked for in the list
    // before; null when the command is drawn another way (in this list, or for good).
    Layer* get(TextureId id, Picture& t, const Bitmap& bitmap, const DrawCommand& c,
               const Rect& src);
    // The layer of picture `id` for this command when it is made already; null otherwise.
    Layer* made(TextureId id, const Picture& t, const DrawCommand& c, const Rect& src);
    // The layer is drawn in this list: it is not dropped for another one.
    void use(Layer& l) { l.lastUsed = frame_; }
    // The layer's copy for SDL (tinted, cut, not into the window); null on failure.
    SDL_Texture* texture(Layer& l);
    size_t held() const;

private:
    // Sizes asked for lately that have no layer yet.
    struct Asked {
        LayerKey key;
        long frame = 0;
    };
    struct OfPicture {
        int version = 0;
        std::vector<Layer> layers;
        std::vector<Asked> asked;
    };
    // The layers of picture `id` as it is now: those of a version before are dropped.
    OfPicture& of(TextureId id, const Picture& t);
    bool keyOf(const DrawCommand& c, const Rect& src, bool opaque, LayerKey& key) const;
    // Makes the next rows of a layer that is being made; true once all of it is.
    bool makeRows(Picture& t, Layer& l, const Bitmap& bitmap);
    void drop(Layer& l);

    SDL_Renderer* renderer_;
    Uint32 outputFormat_;
    long frame_ = 0;
    int outW_ = 0, outH_ = 0;
    long pixelsLeft_ = 0;  // of large layers that may still be made in this list
    std::unordered_map<TextureId, OfPicture> pictures_;
};

}  // namespace engine::software
