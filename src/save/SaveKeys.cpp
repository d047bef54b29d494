// src/save: every key the game keeps in the saved state.
#include "save/SaveKeys.h"

#include "engine/prefs.h"

#include <cassert>

namespace save {
namespace {

std::string challengeKey(std::string_view prefix, int n) {
    assert(n >= 1 && n <= challengeCount);
    return std::string(prefix) + std::to_string(n);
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

bool soundOn(const engine::Prefs& prefs) {
    return read(prefs, Sonido) == 1;
}

}  // namespace save
