/*
 * Picks the window's painter by the name the renderer reports; when SDL cannot describe the
 * renderer, the name is never read and SdlPainter is used.
 */
#include "engine/paint/painter.h"

#include <string_view>

#include "engine/paint/sdl_painter.h"
#include "engine/paint/software/window_painter.h"

namespace engine {

std::unique_ptr<Painter> makeWindowPainter(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && std::string_view(info.name) == "software")
        return std::make_unique<software::WindowPainter>(renderer);
    return std::make_unique<SdlPainter>(renderer, SdlPainter::Outlines::Masked);
}

}  // namespace engine
