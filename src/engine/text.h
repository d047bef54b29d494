// Text labels on a canvas, where their glyphs land when drawn, and the "F1" number format.
#pragma once

#include <memory>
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

// Measures text as the painter lays it out, with no window or renderer (headless too): the box
// of every pixel a text command inks, in the command's units (window pixels). Keeps the fonts it
// opened for its own life, so one measure serves a whole screen of labels.
class TextMeasure {
public:
    TextMeasure();  // throws std::runtime_error when the font library cannot start
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;
    // The inked box of a Text command; w == 0 when it inks nothing (empty text, no font).
    Rect ink(const DrawCommand& text);
    // The command a label is drawn with at this canvas scale (window pixels per canvas unit).
    static DrawCommand command(const Text& label, Rect canvasRect, float scale);

private:
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
};

// "F1": fixed point with one decimal, halves rounded away from zero ("2.3" for 2.25).
std::string formatF1(double value);

}  // namespace engine
