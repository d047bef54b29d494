// The painter of a window on SDL's software renderer, which blends and scales pixel by pixel:
// wherever it can, it writes the window's pixels itself, and leaves the rest to an SdlPainter.
//
// Supports, at a scale of 1 (a list of the window's own size):
// - Pictures kept scaled to the size they are drawn at (layers.h) and copied pixel for pixel:
//   opaque rows without blending, clear ones skipped, partly clear runs alone blended; an opaque
//   picture at its own size, or one with no layer (yet, or because its size changes), scaled
//   straight into the window (direct_writes.cpp).
// - Translucent fills blended into the window sixteen bytes at a time; texts and their outlines
//   (one mask per text) blended there too.
// - Rows that later opaque pictures cover from edge to edge left out (hidden_rows.cpp), and rows
//   that paint as they did in the list before left as they are (kept_rows.cpp).
// Turned pictures and fills, circles, radial fills, tinted or clipped layers and any list of
// another size go through SDL, where a picture is still cut to the output (software_copies.h).
// Where nearest sampling falls may move by a pixel against SDL's own scaling.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/paint/painter.h"
#include "engine/paint/sdl_painter.h"
#include "engine/paint/software/layers.h"

namespace engine::software {

class WindowPainter final : public Painter {
public:
    // Throws std::runtime_error when SDL_ttf cannot start. `output` is the surface a software
    // renderer that has no window paints on: it is written directly, as a window's surface is
    // (tests and benchmarks paint that way); with none such a renderer's painting all goes
    // through SDL.
    explicit WindowPainter(SDL_Renderer* renderer, SDL_Surface* output = nullptr);

    void paint(const DrawList& list, const TextureStore& textures) override;
    void forgetShown() override;

    // The scaled layers kept now, over every picture.
    size_t layersHeld() const { return layers_.held(); }
    // Rows of the output the last list left as they were, since they paint as they did before.
    int rowsKept() const { return rowsKept_; }

private:
    // How a command writes the output, as told before painting and as it turns out.
    enum Path : uint8_t { kUnknown, kCopy, kLayer, kFill, kText, kSdl };

    void paintCommands(const DrawList& list, const TextureStore& textures);
    void clear(const DrawList& list);
    void fill(const DrawCommand& c);
    void picture(const DrawCommand& c, const TextureStore& textures);
    void text(const DrawCommand& c);
    // The command being painted goes `path`; another way than told spoils the rows kept, and
    // the keys of the rows it paints.
    void took(Path path) {
        const size_t i = size_t(painting_);
        if (i < paths_.size() && paths_[i] != kUnknown && paths_[i] != path)
            surprised_ = true;
    }

    // Direct writes (direct_writes.cpp).
    //
    // The output's pixels can be written: a software renderer's surface that needs no lock, at
    // scale 1, not drawing into a texture.
    bool writesDirectly() const;
    // The output's pixels, when this command may write them itself, with the span it covers;
    // what SDL has queued is drawn first. Null otherwise.
    uint8_t* directPixels(const DrawCommand& c, SDL_Rect& span);
    // A blended fill written into the output's pixels; false when it must go through SDL.
    bool directFill(const DrawCommand& c);
    // The picture's texels when directCopy can write this command (untinted, every row's kind
    // known, into the output's pixels, a span on show), with their pitch and the span; null
    // otherwise.
    const uint8_t* copySource(const DrawCommand& c, const Picture& t, int& pitch,
                              SDL_Rect& span) const;
    // A picture scaled straight into the output's pixels from its texture, each pixel from the
    // texel under its centre: an opaque one at its own size, or one that has no layer (yet, or
    // because its size changes, as in a zoom). False when SDL must draw it.
    bool directCopy(const DrawCommand& c, const Picture& t, const Rect& src);
    // An outlined text's mask or glyphs, white with alpha, in `tint` at (x, y) straight into
    // the output's pixels; false when SDL must draw them.
    bool directText(const DrawCommand& c, SDL_Texture* texture, int x, int y, Color tint);
    // The command's copies of its layer, each pixel of the output from one pixel of the layer.
    void layerCopies(Layer& layer, const DrawCommand& c);
    // Layer columns [col, col + cols) of the mixed row r onto the window's row `to` from column
    // X, by the row's runs.
    static void spanRow(const Layer& layer, int r, uint8_t* to, int col, int cols, int X);

    // Hidden rows (hidden_rows.cpp): which output rows later commands cover with opaque rows
    // from edge to edge.
    void findHidden(const DrawList& list, const TextureStore& textures);
    // Adds columns [from, to) of output row y to what `command` covers.
    void cover(int y, int from, int to, int command, int& full);
    bool hiddenRow(int y) const {
        return !hiddenFrom_.empty() && hiddenFrom_[size_t(y)] > painting_;
    }

    // Kept rows (kept_rows.cpp): a key per output row of everything that paints it in this list
    // (0: not known), and each command's way, told from what is kept: a row whose key is the one
    // of the list painted before on the same pixels need not be painted again.
    void keyRows(const DrawList& list, const TextureStore& textures);
    void keyText(const DrawCommand& c, int command);
    void unknownRows(const DrawCommand& c, int command);  // rows it may paint: key 0
    void unknownRow(int y, int command);
    void keyRow(int y, int command, uint64_t key);

    SdlPainter sdl_;
    Layers layers_;
    Output out_;                     // of the list being painted
    SDL_Surface* output_ = nullptr;  // the surface painted on when there is no window
    SDL_Surface* window_ = nullptr;  // the window's pixels, for the list being painted
    int painting_ = 0;               // the command being painted
    // For each output row, the first command from which on it is covered (-1: never); the
    // commands before it leave the row alone. Empty when nothing is written directly.
    std::vector<int> hiddenFrom_;
    // In hiddenFrom_: a row left as it is, painted by no command.
    static constexpr int kKept = std::numeric_limits<int>::max();
    std::vector<std::vector<std::pair<int, int>>> cover_;  // covered columns of each row
    std::vector<uint64_t> rowKeys_;                        // the list being painted
    std::vector<Path> paths_;                              // each command's way, as told
    // The list painted before, as the output shows it.
    struct Shown {
        const void* pixels = nullptr;  // null: what the output shows is not known
        int width = 0, height = 0, pitch = 0;
        std::vector<uint64_t> keys;
    } shown_;
    bool keeping_ = false;    // rows are left as they are in this list
    bool surprised_ = false;  // a command went another way than told (paths_ is empty: none is)
    int rowsKept_ = 0;
    std::vector<int> texelColumns_;  // directCopy's texel under each output column
};

}  // namespace engine::software
