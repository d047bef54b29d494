/*
 * Computes each child's place and opacity from the clock alone, so nothing accumulates between
 * frames.
 */
#include "runner/Sparkles.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/render.h"

void Sparkles::Update() {
    const auto& kids = gameObject().children();
    double t = engine().time().time;
    for (size_t i = 0; i < kids.size(); ++i) {
        // Spaces the children evenly: of four, child 1 runs a quarter turn ahead of child 0.
        double a = (t * turnsPerSecond + double(i) / kids.size()) * 2 * 3.14159265358979;
        float bob = 0.25f * static_cast<float>(std::sin(t * 3 + i));
        kids[i]->setLocalPosition({radius * static_cast<float>(std::cos(a)),
                                   0.65f + bob + 0.5f * static_cast<float>(std::sin(a)), 0});
        if (auto* r = kids[i]->GetComponent<engine::SpriteRenderer>()) {
            // k stays within 0 to 1, so alpha runs from 120 to 255 and fits its byte.
            float k = 0.5f + 0.5f * static_cast<float>(std::sin(t * 9 + i * 1.7));
            r->color = {255, 255, 255, static_cast<uint8_t>(120 + 135 * k)};
        }
    }
}
