// src/engine/paint/: painting a DrawList, shared by both backends so that what a screenshot shows
// is what the window shows. The Painter works on any SDL_Renderer (the SDL backend's window, or
// the software canvas of canvas.h); only the engine's backends include this header.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <limits>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render.h"

namespace engine {

// Tied to one renderer for its whole life: it keeps that renderer's textures (uploaded from the
// TextureStore on first use and again when a picture's version changes), the fonts and the
// rendered text. Destroy it before the renderer. Needs no SDL_Init; it holds a TTF_Init of its own.
//
// With `scaledLayers` (the window) on the software renderer the painter writes the window's pixels
// itself where it can: an opaque picture is scaled straight into them (runs of texels at their own
// size are copied whole), a picture with clear parts drawn at the same size in two frames is kept
// scaled to that size as a layer (made a share a frame when large) whose opaque runs are copied
// and clear ones skipped, translucent fills and texts are blended there, and an outlined text
// keeps its outline as one mask instead of a copy per pixel of the ring. Where nearest sampling
// falls may then move by a pixel; without it (screenshots and tests on the canvas) every copy is
// scaled by SDL as it is drawn.
class Painter {
public:
    // Throws std::runtime_error when TTF cannot start. `output` is the surface a software
    // renderer that has no window paints on: with scaled layers it is written directly, as a
    // window's surface is (tests paint that way).
    explicit Painter(SDL_Renderer* renderer, bool scaledLayers = false,
                     SDL_Surface* output = nullptr);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Clears with list.clear and paints the commands in order. The list's size is stretched
    // to the renderer's output when the two differ. Does not present.
    void paint(const DrawList& list, const TextureStore& textures);
    // The scaled layers kept now, over every picture.
    size_t layersHeld() const;
    // The output no longer shows what was painted last (the window was uncovered, resized or
    // shown again): the next list is painted in full.
    void forgetShown();
    // Rows of the output the last list left as they were, since they paint as they did before.
    int rowsKept() const { return rowsKept_; }

private:
    struct Uploaded {
        SDL_Texture* texture = nullptr;  // null when the upload failed
        int version = 0;
        int width = 0;
        int height = 0;
        bool opaque = false;  // every pixel's alpha is 255: drawn without blending
        // For the software renderer: each row clear, opaque or mixed, so a copy skips clear rows,
        // copies opaque ones without blending and blends only the rest.
        enum Row : uint8_t { kClear, kOpaque, kMixed };
        std::vector<uint8_t> rows;
        // Each opaque row's period: the shortest of 1, 2, 4 ... 64 pixels it repeats every, or 0.
        std::vector<uint8_t> periods;
        int firstMixed = 0, endMixed = 0;  // the rows from the first mixed one to the last
        // The mixed rows scaled once to the size last drawn, so that blending (which SDL's
        // software renderer does slowly when it also scales) works on whole pixels.
        SDL_Texture* band = nullptr;
        int bandWidth = 0, bandHeight = 0;
        // With scaled layers: the part of the picture a command shows, at its size on the output.
        struct LayerKey {
            int x = 0, y = 0, w = 0, h = 0;  // the source, in texels
            int width = 0, height = 0;       // one repeat on the output
            bool flipX = false;
            // The part kept, in the scaled picture's pixels: all of it, or for a picture that
            // does not repeat and reaches past the output (the menu's backgrounds) what shows.
            int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
            friend bool operator==(const LayerKey&, const LayerKey&) = default;
        };
        struct Layer {
            LayerKey key;
            std::unique_ptr<uint32_t[]> pixels;  // key.cropW by rows.size(), in `format`
            SDL_Texture* texture = nullptr;      // a copy for SDL, made when first needed
            std::vector<uint8_t> rows;           // each kept row's kind, as `rows` above
            std::vector<uint8_t> periods;        // and its period, as `periods` above
            long lastUsed = 0;                   // the frame it was last drawn in
            Uint32 format = SDL_PIXELFORMAT_ARGB8888;
            int top = 0;  // the first row kept: `rows` and the texture start there
            // Mixed rows as runs of opaque or partly clear pixels (clear ones between them are
            // left out), so that writing straight into the window copies the opaque runs, blends
            // only the rest and skips what is clear. Row r's runs are spans[spanAt[r],
            // spanAt[r+1]).
            struct Span {
                uint16_t x0 = 0, x1 = 0;  // layer columns [x0, x1)
                bool opaque = false;
            };
            std::vector<Span> spans;
            std::vector<uint32_t> spanAt;
            // A large layer is made a share at a time over several frames: `done` rows so far,
            // each from the picture's column under it in `columns` (emptied once made).
            int done = 0;
            std::vector<int> columns;
            bool made() const { return done == int(rows.size()); }
        };
        std::vector<Layer> layers;
        // Sizes asked for lately that have no layer yet: one is made when asked for again, so a
        // picture whose size changes every frame (a pulsing button) is not scaled twice a frame.
        struct Asked {
            LayerKey key;
            long frame = 0;
        };
        std::vector<Asked> asked;
    };
    struct TextKey {
        std::string text;
        int size = 0;
        bool bold = false;
        int ring = 0;  // above 0: the outline of that radius around the glyphs, as an alpha mask
        friend bool operator==(const TextKey&, const TextKey&) = default;
    };
    struct TextKeyHash {
        size_t operator()(const TextKey& k) const;
    };
    struct TextEntry {
        TextKey key;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        long drawn = 0;  // the frame it was last drawn in
    };

    // How a command writes the output, as told before painting and as it turns out.
    enum Path : uint8_t { kUnknown, kCopy, kLayer, kFill, kText, kSdl };
    void paintCommands(const DrawList& list, const TextureStore& textures);
    // A key per output row of everything that paints it in this list (0: not known), and each
    // command's way, told from what is kept: a row whose key is the one of the list painted
    // before on the same pixels need not be painted again.
    void keyRows(const DrawList& list, const TextureStore& textures);
    void keyText(const DrawCommand& c, int command);
    void unknownRows(const DrawCommand& c, int command);  // rows it may paint: key 0
    void unknownRow(int y, int command);
    void keyRow(int y, int command, uint64_t key);
    // The command being painted goes `path`; another way than told spoils the rows kept, and
    // the keys of the rows it paints.
    void took(Path path) {
        const size_t i = size_t(painting_);
        if (i < paths_.size() && paths_[i] != kUnknown && paths_[i] != path)
            surprised_ = true;
    }
    void fillRect(const DrawCommand& c);
    void fillCircle(const DrawCommand& c);
    void drawTexture(const DrawCommand& c, const TextureStore& textures);
    void drawText(const DrawCommand& c);
    // A text command's font and lines, with its size in pixels; null when it paints nothing.
    TTF_Font* textLayout(const DrawCommand& c, std::vector<std::string>& lines, int& size);
    void drawRadial(const DrawCommand& c, const TextureStore& textures);
    void triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
    void drawTriangles(SDL_Texture* texture);  // the triangles added since the last call
    // Wrapping as whole-texel copies, one per repeat: what the software renderer can do fast.
    void drawWrappedCopies(const DrawCommand& c, Uploaded& t, const Rect& src);
    // One unturned copy on the software renderer, cut to the output (src in texels).
    void softwareCopy(Uploaded& t, const Rect& src, const SDL_FRect& dst, bool flipX, Color tint);
    // Rows [r0, r1) of src, all of one kind, onto the rows [y0, y1) of the output.
    void softwareRows(Uploaded& t, Uploaded::Row kind, float s0, float s1, float r0, float r1,
                      float x0, float x1, float y0, float y1, bool flipX, Color tint);
    // The band of mixed rows of `t` scaled to (width, height) for whole rows; null when too big.
    SDL_Texture* band(Uploaded& t, int width, int height);
    // The layer of `t` for this command, made when its size has been asked for before; null
    // when the command is drawn the usual way.
    Uploaded::Layer* layer(Uploaded& t, const Bitmap& bitmap, const DrawCommand& c,
                           const Rect& src);
    bool layerKey(const DrawCommand& c, const Rect& src, bool opaque,
                  Uploaded::LayerKey& key) const;
    // The layer of `t` for this command when it is made already; null otherwise.
    Uploaded::Layer* madeLayer(Uploaded& t, const DrawCommand& c, const Rect& src);
    // Which output rows later commands cover with opaque layer rows from edge to edge.
    void findHidden(const DrawList& list, const TextureStore& textures);
    // Adds columns [from, to) of output row y to what `command` covers.
    void cover(int y, int from, int to, int command, int& full);
    // The command's copies, each pixel of the output from one pixel of the layer.
    void layerCopies(Uploaded::Layer& layer, const DrawCommand& c);
    SDL_Texture* layerTexture(Uploaded::Layer& layer);  // its copy for SDL; null on failure
    // The output's pixels, when this command may write them itself: a software renderer's
    // surface that needs no lock, at scale 1, not drawing into a texture. What SDL has queued
    // is drawn first. Null otherwise.
    uint8_t* directPixels(const DrawCommand& c, SDL_Rect& span);
    bool writesDirectly() const;
    // A blended fill written into the output's pixels; false when it must go through SDL.
    bool directFill(const DrawCommand& c);
    // A picture scaled straight into the output's pixels from its texture, each pixel from the
    // texel under its centre: an opaque one at its own size, or one that has no layer (yet, or
    // because its size changes, as in a zoom). False when SDL must draw it.
    bool directCopy(const DrawCommand& c, const Uploaded& t, const Rect& src);
    // The picture's texels when directCopy can write this command (untinted, every row's kind
    // known, into the output's pixels, a span on show), with their pitch and the span; null
    // otherwise.
    const uint8_t* copySource(const DrawCommand& c, const Uploaded& t, int& pitch,
                              SDL_Rect& span) const;
    // An outlined text's mask or glyphs, white with alpha, in `tint` at (x, y) straight into
    // the output's pixels; false when SDL must draw them.
    bool directText(const DrawCommand& c, SDL_Texture* texture, int x, int y, Color tint);
    // A streaming texture's ARGB pixels, on the software renderer; null elsewhere.
    const uint8_t* pixelsOf(SDL_Texture* texture, int& pitch) const;
    SDL_Texture* streamingCopy(SDL_Surface* surface);
    bool hiddenRow(int y) const {
        return !hiddenFrom_.empty() && hiddenFrom_[size_t(y)] > painting_;
    }
    // Layer columns [col, col + cols) of the mixed row r, from its pixels onto the window's row
    // `to` from column X, by the row's runs.
    void spanRow(const Uploaded::Layer& layer, int r, const uint8_t* from, uint8_t* to, int col,
                 int cols, int X);
    void dropLayer(Uploaded::Layer& layer);
    // Makes the next rows of a layer that is being made; true once all of it is.
    bool makeRows(Uploaded& t, Uploaded::Layer& layer, const Bitmap& bitmap);
    static int sourceRow(const Uploaded::LayerKey& key, int y);  // the picture's row under y

    Uploaded* texture(TextureId id, const TextureStore& textures);
    TTF_Font* font(int size, bool bold);
    const TextEntry* textTexture(const std::string& line, int size, bool bold, int ring = 0);
    // The union of the glyphs moved to every offset of the ring, as white with that alpha.
    SDL_Texture* ringMask(SDL_Surface* glyphs, const std::vector<std::pair<int, int>>& ring,
                          int radius);
    void warnOnce(const std::string& text);

    SDL_Renderer* renderer_;
    bool software_ = false;  // SDL's software renderer: triangles cost far more than copies
    bool scaledLayers_ = false;
    long frame_ = 0;  // lists painted, for dropping layers that are no longer drawn
    int outW_ = 0, outH_ = 0;
    // For each output row, the first command from which on it is covered (-1: never); the
    // commands before it leave the row alone. Empty when painting without layers.
    std::vector<int> hiddenFrom_;
    std::vector<std::vector<std::pair<int, int>>> cover_;  // covered columns of each row
    int painting_ = 0;                                     // the command being painted
    // In hiddenFrom_: a row left as it is, painted by no command.
    static constexpr int kKept = std::numeric_limits<int>::max();
    std::vector<uint64_t> rowKeys_;      // the list being painted
    std::vector<uint64_t> shownKeys_;    // the list painted before, on shownPixels_
    std::vector<Path> paths_;            // each command's way, as told
    const void* shownPixels_ = nullptr;  // null: what the output shows is not known
    int shownWidth_ = 0, shownHeight_ = 0, shownPitch_ = 0;
    bool keeping_ = false;    // rows are left as they are in this list
    bool surprised_ = false;  // a command went another way than told (paths_ is empty: none is)
    int rowsKept_ = 0;
    long layerPixelsLeft_ = 0;  // of large layers that may still be made in it
    // The window's own format: a layer of an opaque picture in it is copied row by row as is.
    Uint32 outputFormat_ = SDL_PIXELFORMAT_ARGB8888;
    SDL_Surface* window_ = nullptr;  // the window's pixels, for the list being painted
    SDL_Surface* output_ = nullptr;  // the surface painted on when there is no window
    std::vector<int> texelColumns_;  // directCopy's texel under each output column
    // The render scale and the output's far edges in the list's units, for the list being painted.
    float scaleX_ = 1, scaleY_ = 1, right_ = 0, bottom_ = 0;
    std::string fontDir_;
    std::unordered_map<TextureId, Uploaded> textures_;
    std::unordered_map<int, TTF_Font*> fonts_;  // key: size * 2 + bold
    // Most recently used first; bounded so changing text (a score) does not pile up textures.
    std::list<TextEntry> texts_;
    std::unordered_map<TextKey, std::list<TextEntry>::iterator, TextKeyHash> textIndex_;
    size_t textBytes_ = 0;  // the pixels of texts_
    std::unordered_set<std::string> warned_;
    std::vector<SDL_Vertex> vertices_;  // triangles being gathered for one draw call
    std::vector<int> indices_;
    std::vector<uint32_t> upload_;  // a picture turned into the textures' pixel format
};

}  // namespace engine
