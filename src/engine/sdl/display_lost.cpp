#include "engine/sdl/display_lost.h"

#include <X11/Xlib.h>

#include <utility>

namespace engine {
namespace {

std::function<void()>& onLost() {
    static std::function<void()> lost;
    return lost;
}

int ioError(Display*) {
    // Xlib goes on to end the process when this returns: the game's own ending, once.
    if (std::function<void()> lost = std::exchange(onLost(), nullptr))
        lost();
    return 0;
}

}  // namespace

void watchDisplayLoss(std::function<void()> lost) {
    onLost() = std::move(lost);
    XSetIOErrorHandler(ioError);
}

}  // namespace engine
