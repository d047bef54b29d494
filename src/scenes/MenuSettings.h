// Every per-scene setting of the menu scene in one place, as a scene editor would hold them:
// panel timing and placement (canvas units of the 1920x1080 reference), the skin unlocks and
// the music's volume.
#pragma once

#include "engine/types.h"

namespace scenes::menu {

// Panel slides and the delay before a closed panel is switched off.
inline constexpr float kTiempoTransicion = 0.5f;
// Completed challenges that unlock skins 2 to 6. The first three challenges can all be done on
// day one and each day refills the completed ones, so skin 2 comes on the first day and skin 6
// after about four days of play.
inline constexpr int kRetosSkin[5] = {2, 4, 6, 9, 12};
// The three places of a skins page, shared by the skin plates and the selector behind them.
inline constexpr engine::Vec3 kSlot[3] = {{-420, 0, 0}, {0, 0, 0}, {420, 0, 0}};
// Closer together on an upright canvas, whose card is narrower.
inline constexpr engine::Vec3 kSlotUpright[3] = {{-300, 0, 0}, {0, 0, 0}, {300, 0, 0}};
// Skins pages are pushed this far aside, off the screen even on a 21:9 phone.
inline constexpr engine::Vec2 kPagina2Fuera{2600, 0};
inline constexpr engine::Vec2 kPagina1Fuera{-2600, 0};
// Homes of the panels, off the screen: skins and challenges to the right, information below.
inline constexpr engine::Vec2 kHomeDerecha{3000, 0};
inline constexpr engine::Vec2 kHomeAbajo{0, 1800};
// Every panel: a card in the middle of a veil that dims the main screen and catches its touches.
// The veil covers the canvas of every shape from 21:9 to 4:3 (1920x1440) and is still small
// enough to be out of sight while the panel is at home.
inline constexpr engine::Vec2 kTarjeta{1500, 900};
inline constexpr engine::Vec2 kVelo{2600, 1500};
// On an upright canvas (1080 wide, up to 2400 high on a 20:9 phone and more on taller ones) the
// cards are as wide as the canvas less a margin and taller, and what covers the screen is as tall
// as the tallest phone's canvas. The cards sit a little below the middle, clear of the switches'
// row at the top of an upright 4:3 tablet (1080x1440), and the how-to card stays short enough to
// be out of sight at its home below the screen on a 20:9 phone.
inline constexpr engine::Vec2 kTarjetaUpright{0, 40};
inline constexpr engine::Vec2 kTarjetaSkins{1040, 1160};
inline constexpr engine::Vec2 kTarjetaRetos{1040, 1160};
inline constexpr engine::Vec2 kTarjetaInfo{1040, 1140};
inline constexpr engine::Vec2 kTarjetaStats{1040, 1160};
inline constexpr engine::Vec2 kVeloUpright{1800, 3200};
// The menu music, under the effects: as loud as the run's music with the run's effects over it,
// within 3 dB (RMS over 12 s of --audio-out).
inline constexpr float kVolumenMusica = 0.85f;

}  // namespace scenes::menu
