// Text labels on a canvas, and the "F1" number format.
#pragma once

#include <string>

#include "engine/ui.h"

namespace engine {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 48;  // canvas units
    int alignX = 0;       // -1 left, 0 centre, 1 right
    int alignY = 0;       // -1 top, 0 middle, 1 bottom
    bool bold = false;
    // Lines longer than the rect's width break between words.
    bool wrap = false;
    // A ring of outlineColor this many canvas units wide around the glyphs keeps a light text
    // readable over light scenery; 0 draws none.
    float outline = 0;
    Color outlineColor{10, 12, 24, 255};
    std::unique_ptr<Component> clone() const override { return std::make_unique<Text>(*this); }
};

// "F1": fixed point with one decimal, halves rounded away from zero ("2.3" for 2.25).
std::string formatF1(double value);

}  // namespace engine
