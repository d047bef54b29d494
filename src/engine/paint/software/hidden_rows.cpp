// Rows of the window that later commands cover from edge to edge with opaque pixels (the sky
// behind the ground) are not painted by the commands before them, nor cleared.
#include <algorithm>

#include "engine/paint/software/sampling.h"
#include "engine/paint/software/window_painter.h"

namespace engine::software {

using sampling::LayerMap;
using sampling::outputSpan;

void WindowPainter::findHidden(const DrawList& list, const TextureStore& textures) {
    hiddenFrom_.assign(size_t(out_.height), -1);
    cover_.resize(size_t(out_.height));
    for (auto& row : cover_)
        row.clear();
    int full = 0;
    for (int i = int(list.commands.size()) - 1; i >= 0 && full < out_.height; --i) {
        const DrawCommand& c = list.commands[size_t(i)];
        if (c.kind != DrawCommand::Kind::Texture || c.texture == 0 || c.rotation != 0 ||
            c.clip.w > 0 || c.color.a != 255 || c.dst.w <= 0 || c.dst.h <= 0 || c.uvScale.x <= 0 ||
            c.uvScale.y <= 0)
            continue;
        const Picture* t = sdl_.pictures().uploaded(c.texture);
        if (!t || t->version != textures.version(c.texture))
            continue;
        SDL_Rect whole;
        if (t->opaque && c.color == Color{} && writesDirectly() &&
            outputSpan(c.dst, out_.width, out_.height, whole)) {
            // directCopy will write every pixel of its span.
            for (int y = whole.y; y < whole.y + whole.h; ++y)
                cover(y, whole.x, whole.x + whole.w, i, full);
            continue;
        }
        // Otherwise only layers made already: a command drawn the usual way this frame covers
        // nothing.
        const Layer* l = layers_.made(c.texture, *t, c, sourceOf(c, t->width, t->height));
        SDL_Rect span;
        if (!l || !outputSpan(c.dst, out_.width, out_.height, span))
            continue;
        const LayerKey& key = l->key;
        const LayerMap map(c, key.width, key.height);
        const int a = span.x, b = span.x + span.w;
        for (int Y = span.y; Y < span.y + span.h;) {
            const int r = map.row(Y) - key.cropY - l->top;
            if (r < 0 || r >= int(l->rows.size())) {
                ++Y;
                continue;
            }
            const int rows = std::min(span.y + span.h - Y, int(l->rows.size()) - r);
            int run = 1;
            while (run < rows && l->rows[size_t(r + run)] == l->rows[size_t(r)])
                ++run;
            if (l->rows[size_t(r)] == Picture::kOpaque) {
                for (int y = Y; y < Y + run; ++y)
                    cover(y, a, b, i, full);
            }
            Y += run;
        }
    }
}

void WindowPainter::cover(int y, int from, int to, int command, int& full) {
    if (hiddenFrom_[size_t(y)] >= 0)
        return;
    // The row's covered columns as sorted, separate spans: add [from, to).
    auto& spans = cover_[size_t(y)];
    std::erase_if(spans, [&](const std::pair<int, int>& s) {
        if (s.second < from || s.first > to)
            return false;
        from = std::min(from, s.first);
        to = std::max(to, s.second);
        return true;
    });
    spans.insert(std::lower_bound(spans.begin(), spans.end(), std::pair{from, to}), {from, to});
    if (spans.size() == 1 && spans[0].first <= 0 && spans[0].second >= out_.width) {
        hiddenFrom_[size_t(y)] = command;
        ++full;
    }
}

}  // namespace engine::software
