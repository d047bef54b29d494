// src/save: every key the game keeps in the saved state.
#include "save/SaveKeys.h"

#include "engine/platform.h"
#include "engine/prefs.h"

#include <cassert>

namespace save {
namespace {

std::string challengeKey(std::string_view prefix, int n) {
    // Callers must pass n from 1 to challengeCount; challengeKey("Mision_", 3) gives "Mision_3".
    assert(n >= 1 && n <= challengeCount);
    return std::string(prefix) + std::to_string(n);
}

// Whether the key holds an integer: any other read gives the default, whichever it is.
bool holdsInt(const engine::Prefs& prefs, IntKey key) {
    // The two reads agree only when neither falls back to its default: a stored 0 gives 0 and 0, a
    // missing key gives 0 and 1.
    return prefs.getInt(key.name, 0) == prefs.getInt(key.name, 1);
}

}  // namespace

std::string Mision(int n) {
    return challengeKey("Mision_", n);
}
std::string myList(int n) {
    return challengeKey("myList_", n);
}

int read(const engine::Prefs& prefs, IntKey key) {
    return prefs.getInt(key.name, key.def);
}

std::string read(const engine::Prefs& prefs, TextKey key) {
    return prefs.getString(key.name, key.def);
}

void readWindow(const engine::Prefs& prefs, engine::WindowPlacement& base) {
    base.fullscreen = read(prefs, WindowFullscreen) == 1;
    const int w = read(prefs, WindowWidth), h = read(prefs, WindowHeight);
    // Width and height are taken together or not at all. Without holdsInt, a missing key would
    // read as 1280 or 720, which could pass for a stored size and replace base's.
    if (holdsInt(prefs, WindowWidth) && holdsInt(prefs, WindowHeight) &&
        w >= engine::kMinWindowSide && w <= engine::kMaxWindowWidth &&
        h >= engine::kMinWindowSide && h <= engine::kMaxWindowHeight) {
        base.width = w;
        base.height = h;
    }
    base.positioned = holdsInt(prefs, WindowX) && holdsInt(prefs, WindowY);
    if (base.positioned) {
        base.x = read(prefs, WindowX);
        base.y = read(prefs, WindowY);
    }
}

void writeWindow(engine::Prefs& prefs, const engine::WindowPlacement& placement) {
    auto write = [&](IntKey key, int value) {
        // A missing key reads as its default, so the value alone cannot tell that it is missing:
        // on an empty store a width of 1280 would look already written, and readWindow would later
        // ignore the size.
        if (!holdsInt(prefs, key) || read(prefs, key) != value)
            prefs.setInt(key.name, value);
    };
    write(WindowFullscreen, placement.fullscreen ? 1 : 0);
    write(WindowWidth, placement.width);
    write(WindowHeight, placement.height);
    if (placement.positioned) {
        write(WindowX, placement.x);
        write(WindowY, placement.y);
    }
}

bool soundOn(const engine::Prefs& prefs) {
    return read(prefs, Sonido) == 1;
}

bool calmOn(const engine::Prefs& prefs) {
    return read(prefs, ReducedMotion) == 1;
}

bool flip(engine::Prefs& prefs, IntKey key) {
    // A missing key counts as its default, so the first flip of Sonido (default 1) writes 0 and
    // returns false.
    const bool on = read(prefs, key) != 1;
    prefs.setInt(key.name, on ? 1 : 0);
    return on;
}

}  // namespace save
