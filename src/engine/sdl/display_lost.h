// The display's connection lost (the X server gone): Xlib calls its I/O error handler, and ends
// the process with exit(1) when the handler returns. This hands the loss to the game instead,
// so that it can end as it ends on SIGTERM.
#pragma once

#include <functional>

namespace engine {

// From now on, a lost connection to the X display calls `lost` once (from inside Xlib, on the
// thread that used the connection); `lost` should end the process, as Xlib does when it
// returns. Further losses, while it runs, go to Xlib's own ending.
void watchDisplayLoss(std::function<void()> lost);

}  // namespace engine
