// A contact sheet of the game's pictures, for a person to look at: two scenes at the game's scale
// (1280x720 showing about 21 x 12 m), then every picture enlarged by a whole number so its pixels
// stay square, each with its name below it. `underrun_content --contact-sheet` paints it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/render.h"

namespace dev {

// Every picture content::art::makeAll makes, by name, in the sheet's order.
std::vector<std::string> pictureNames();

struct ContactSheet {
    engine::DrawList list;  // 2560 wide, as tall as the pictures need
    // Each picture of pictureNames() with where the sheet shows it, enlarged.
    std::vector<std::pair<std::string, engine::Rect>> placed;
};

// The sheet of the pictures in `store`, which must hold every picture of makeAll.
ContactSheet contactSheet(const engine::TextureStore& store);

}  // namespace dev
