// Every key the game keeps in the saved state, with its type and the default that every read
// of it passes. Values of a key are always of the key's type.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Prefs;
struct WindowPlacement;
}  // namespace engine

namespace save {

struct IntKey {
    std::string_view name;
    int def;
};

struct TextKey {
    std::string_view name;
    std::string_view def;
};

inline constexpr IntKey HighScore{"HighScore", 0};
inline constexpr IntKey HasPlayed{"HasPlayed", 0};
inline constexpr IntKey VecesPerdido{"VecesPerdido", 0};
inline constexpr IntKey Sonido{"Sonido", 1};
inline constexpr IntKey Musica{"Musica", 1};
inline constexpr IntKey Skin{"Skin", 1};
inline constexpr IntKey skinsBrillando{"skinsBrillando", 0};
inline constexpr IntKey questsBrillando{"questsBrillando", 0};
inline constexpr IntKey masDeUnaSkin{"masDeUnaSkin", 0};
// Calm mode: 1 turns the portal's flash into a slow fade and keeps the camera from shaking.
inline constexpr IntKey ReducedMotion{"ReducedMotion", 0};

// State of challenge slot 1 to 3: 0 nothing drawn yet, 1 in progress, 2 completed.
inline constexpr IntKey Casilla_1{"Casilla_1", 0};
inline constexpr IntKey Casilla_2{"Casilla_2", 0};
inline constexpr IntKey Casilla_3{"Casilla_3", 0};
// The challenge number held by slot 1, 2 or 3.
inline constexpr IntKey PrimeraMision{"PrimeraMision", 0};
inline constexpr IntKey SegundaMision{"SegundaMision", 0};
inline constexpr IntKey TerceraMision{"TerceraMision", 0};

// The day of the last daily refresh at local midnight, as engine::Calendar::toText writes it.
// The default is the text of Calendar::minValue(), so a first launch always refreshes.
inline constexpr TextKey ultimoDia{"ultimoDia", "01/01/0001 00:00:00"};

// Challenges are numbered 1 to challengeCount.
inline constexpr int challengeCount = 17;
// The default of both per-challenge keys below.
inline constexpr int challengeKeyDefault = 0;

// "Mision_" + n: progress of challenge n, 100 once completed.
std::string Mision(int n);
// "myList_" + n: 1 once challenge n has been drawn into a slot.
std::string myList(int n);

// One more than a stored count, held at the largest int: a store mended by hand may hold it.
constexpr int plusOne(int value) {
    return value == 2147483647 ? value : value + 1;
}

// The desktop window as it was left: 1 when full screen, the size and place of the window (its
// size when not full screen). Written only by a game in a window.
inline constexpr IntKey WindowFullscreen{"WindowFullscreen", 0};
inline constexpr IntKey WindowWidth{"WindowWidth", 1280};
inline constexpr IntKey WindowHeight{"WindowHeight", 720};
// Both present, or the window opens centred.
inline constexpr IntKey WindowX{"WindowX", 0};
inline constexpr IntKey WindowY{"WindowY", 0};

// Reads the key with its default.
int read(const engine::Prefs& prefs, IntKey key);
std::string read(const engine::Prefs& prefs, TextKey key);

// The window as it was left, over `base`: a stored size outside what the game accepts, or one
// of the pair missing, leaves base's size; WindowFullscreen counts only as 1.
void readWindow(const engine::Prefs& prefs, engine::WindowPlacement& base);
// Writes the keys that differ from the store.
void writeWindow(engine::Prefs& prefs, const engine::WindowPlacement& placement);

// Whether sound effects are on: every effect plays only when "Sonido" is 1.
bool soundOn(const engine::Prefs& prefs);
// Whether calm mode is on: only a stored 1 turns it on, so a store without the key plays as ever.
bool calmOn(const engine::Prefs& prefs);
// Flips a switch stored as 1 for on (any other value is off): writes 0 over 1 and 1 over
// anything else, and returns whether it is now on.
bool flip(engine::Prefs& prefs, IntKey key);

}  // namespace save
