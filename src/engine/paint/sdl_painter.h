// The painter over any SDL_Renderer: every command drawn with SDL's renderer calls. It paints a
// window wherever a GPU renders (SDL's opengl and opengles2 renderers) and the headless software
// canvas (canvas.h); the software window painter leaves to it what it does not write itself.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/paint/painter.h"
#include "engine/paint/pictures.h"
#include "engine/paint/text_cache.h"
#include "engine/render.h"

namespace engine {

// The output a list is painted on, and how the list's units map onto it.
struct Output {
    int width = 0, height = 0;     // the renderer's output, in pixels
    float scaleX = 1, scaleY = 1;  // output pixels per unit of the list
    float right = 0, bottom = 0;   // the output's far edges in the list's units
};

// Keeps the renderer's textures (uploaded from the TextureStore on first use and again when a
// picture's version changes), the fonts and the rendered text. Needs no SDL_Init.
//
// On SDL's software renderer pictures are copied as softwareCopy (software_copies.h) says, in
// whole-texel pieces, and wrapping ones one piece per repeat; on the others wrapping is drawn
// as triangles with texture coordinates.
class SdlPainter final : public Painter {
public:
    // How an outline is drawn: a copy of the glyphs at every offset of its ring, blended one by
    // one (the headless canvas, whose pictures stay SDL's own), or one mask of them made once for
    // each text (a window).
    enum class Outlines { Ringed, Masked };

    // Throws std::runtime_error when SDL_ttf cannot start.
    SdlPainter(SDL_Renderer* renderer, Outlines outlines);

    void paint(const DrawList& list, const TextureStore& textures) override;
    // Every list is painted in full.
    void forgetShown() override {}

    // The steps of paint, for a painter that writes some commands itself and leaves the rest to
    // this one (the software window painter).
    //
    // Starts painting a list: the output's size, the list's scale onto it, the clear colour.
    const Output& begin(const DrawList& list);
    const Output& output() const { return out_; }
    void clear();  // the whole output, in the colour begin set
    // Sets the command's clip, if it has one; true when it did, for endClip.
    bool beginClip(const DrawCommand& c);
    void endClip();
    void fillRect(const DrawCommand& c);
    void fillCircle(const DrawCommand& c);
    // A picture's copy, after the checks drawTexture makes (src: the part shown, in texels).
    void copyPicture(const DrawCommand& c, Picture& t, const Rect& src);
    void drawRadial(const DrawCommand& c, const TextureStore& textures);

    // One line of a text command where drawText puts it: its glyphs at `at`, in whole pixels.
    struct PlacedLine {
        const std::string& text;
        const TextCache::Entry& glyphs;
        SDL_FRect at;
    };
    // How a text command's lines are drawn: its size in pixels and its outline (the ring's
    // radius and its colour, whose alpha is 0 when the text has none).
    struct TextStyle {
        int size = 0;
        int radius = 0;
        Color outline;
    };
    // Lays out a text command's lines and hands each that has glyphs to `line`, in order.
    void placeLines(const DrawCommand& c,
                    const std::function<void(const TextStyle&, const PlacedLine&)>& line);
    // A line's glyphs, or its outline's mask at its place around them, through SDL.
    void copyGlyphs(const TextCache::Entry& glyphs, const SDL_FRect& at, Color tint);
    void copyOutline(const TextCache::Entry& mask, const PlacedLine& line, const TextStyle& s);

    Pictures& pictures() { return pictures_; }
    TextCache& texts() { return texts_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool software() const { return software_; }

private:
    void draw(const DrawCommand& c, const TextureStore& textures);
    void drawTexture(const DrawCommand& c, const TextureStore& textures);
    void drawText(const DrawCommand& c);
    void triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
    void drawTriangles(SDL_Texture* texture);  // the triangles added since the last call

    SDL_Renderer* renderer_;
    bool software_ = false;  // SDL's software renderer: triangles cost far more than copies
    Outlines outlines_;
    Output out_;
    Pictures pictures_;
    TextCache texts_;
    std::vector<SDL_Vertex> vertices_;  // triangles being gathered for one draw call
    std::vector<int> indices_;
};

}  // namespace engine
