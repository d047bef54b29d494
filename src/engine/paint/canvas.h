// A picture of its own to paint a DrawList on, with SDL's software renderer and the SdlPainter
// (sdl_painter.h): every copy scaled by SDL, outlines ringed by SDL's blending, so its pictures do
// not depend on the software window painter. No window and no display needed. Headless
// screenshots, tests and developer tools use it; it hands out no SDL types.
#pragma once

#include <memory>
#include <string>

#include "engine/render.h"

namespace engine {

class SoftwareCanvas {
public:
    SoftwareCanvas(int width, int height);  // throws std::runtime_error
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    void paint(const DrawList& list, const TextureStore& textures);
    bool savePng(const std::string& path, std::string& error) const;
    // The painted pixels, in Bitmap's format.
    void read(Bitmap& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Paints the list into a new list.width x list.height software canvas and reads it back.
// Returns false when the canvas cannot be made.
bool paintToBitmap(const DrawList& list, const TextureStore& textures, Bitmap& out);

// Reads a PNG file (a screenshot, say) into `out`; false with why in `error` when it cannot.
bool readPng(const std::string& path, Bitmap& out, std::string& error);

}  // namespace engine
