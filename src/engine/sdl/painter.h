// Paints a DrawList onto an SDL_Renderer: a window's, or SDL's software renderer on a surface
// (headless screenshots and tests). Used by both backends, so what a screenshot shows is what
// the window shows.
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

    const Uploaded* texture(TextureId id, const TextureStore& textures);
    TTF_Font* font(int size, bool bold);
    const TextEntry* textTexture(const std::string& line, int size, bool bold);
    void warnOnce(const std::string& text);

    SDL_Renderer* renderer_;
    std::string fontDir_;
    std::unordered_map<TextureId, Uploaded> textures_;
    std::unordered_map<int, TTF_Font*> fonts_;  // key: size * 2 + bold
    // Most recently used first; bounded so changing text (a score) does not pile up textures.
    std::list<TextEntry> texts_;
    std::unordered_map<TextKey, std::list<TextEntry>::iterator, TextKeyHash> textIndex_;
    std::unordered_set<std::string> warned_;
    std::vector<SDL_Vertex> vertices_;  // triangles being gathered for one draw call
    std::vector<int> indices_;
};

// A surface of its own painted with SDL's software renderer: no window and no display needed.
class SoftwareCanvas {
public:
    SoftwareCanvas(int width, int height);  // throws std::runtime_error
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    void paint(const DrawList& list, const TextureStore& textures);
    bool savePng(const std::string& path, std::string& error) const;
    // The painted pixels, in Bitmap's format.
    void read(Bitmap& out) const;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
};

// Paints the list into a new list.width x list.height software canvas and reads it back.
// Returns false when the canvas cannot be made.
bool paintToBitmap(const DrawList& list, const TextureStore& textures, Bitmap& out);

}  // namespace engine
