// src/engine/paint/: painting a DrawList in the window. The SDL backend holds one Painter, chosen
// once when the window opens: on SDL's software renderer the software window painter
// (software/window_painter.h), which writes the window's pixels itself where it can; on any
// other renderer (a GPU's) the SdlPainter (sdl_painter.h), which hands every command to SDL.
// Only the engine's backends include this header.
#pragma once

#include <SDL.h>

#include <memory>

#include "engine/render.h"

namespace engine {

// Tied to one renderer for its whole life: destroy it before the renderer.
class Painter {
public:
    virtual ~Painter() = default;

    // Clears with list.clear and paints the commands in order. The list's size is stretched
    // to the renderer's output when the two differ. Does not present.
    virtual void paint(const DrawList& list, const TextureStore& textures) = 0;
    // The output no longer shows what was painted last (the window was uncovered, resized or
    // shown again): the next list is painted in full.
    virtual void forgetShown() = 0;
};

// The painter for a window's renderer: the software window painter when it is SDL's software
// renderer, the SdlPainter otherwise. Throws std::runtime_error when SDL_ttf cannot start.
std::unique_ptr<Painter> makeWindowPainter(SDL_Renderer* renderer);

}  // namespace engine
