// src/engine/paint/: painting a DrawList, shared by both backends so that what a screenshot shows
// is what the window shows. The Painter works on any SDL_Renderer (the SDL backend's window, or
// the software canvas of canvas.h); only the engine's backends include this header.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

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
class Painter {
public:
    explicit Painter(SDL_Renderer* renderer);  // throws std::runtime_error when TTF cannot start
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Clears with list.clear and paints the commands in order. The list's size is stretched
    // to the renderer's output when the two differ. Does not present.
    void paint(const DrawList& list, const TextureStore& textures);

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
        int firstMixed = 0, endMixed = 0;  // the rows from the first mixed one to the last
        // The mixed rows scaled once to the size last drawn, so that blending (which SDL's
        // software renderer does slowly when it also scales) works on whole pixels.
        SDL_Texture* band = nullptr;
        int bandWidth = 0, bandHeight = 0;
    };
    struct TextKey {
        std::string text;
        int size = 0;
        bool bold = false;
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
    };

    void fillRect(const DrawCommand& c);
    void fillCircle(const DrawCommand& c);
    void drawTexture(const DrawCommand& c, const TextureStore& textures);
    void drawText(const DrawCommand& c);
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

    Uploaded* texture(TextureId id, const TextureStore& textures);
    TTF_Font* font(int size, bool bold);
    const TextEntry* textTexture(const std::string& line, int size, bool bold);
    void warnOnce(const std::string& text);

    SDL_Renderer* renderer_;
    bool software_ = false;  // SDL's software renderer: triangles cost far more than copies
    // The render scale and the output's far edges in the list's units, for the list being painted.
    float scaleX_ = 1, scaleY_ = 1, right_ = 0, bottom_ = 0;
    std::string fontDir_;
    std::unordered_map<TextureId, Uploaded> textures_;
    std::unordered_map<int, TTF_Font*> fonts_;  // key: size * 2 + bold
    // Most recently used first; bounded so changing text (a score) does not pile up textures.
    std::list<TextEntry> texts_;
    std::unordered_map<TextKey, std::list<TextEntry>::iterator, TextKeyHash> textIndex_;
    std::unordered_set<std::string> warned_;
    std::vector<SDL_Vertex> vertices_;  // triangles being gathered for one draw call
    std::vector<int> indices_;
    std::vector<uint32_t> upload_;  // a picture turned into the textures' pixel format
};

}  // namespace engine
