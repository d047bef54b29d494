// Rows of the window left as they are. In a run most of the sky moves a pixel only every few
// frames: a row that every command paints as it did in the list before (the same picture rows
// under the same columns, the same texts and fills) already shows what it would be painted with.
//
// Before painting, each output row gets a key of what paints it: each command that may write it
// adds how, told from what is kept (a layer made already, a picture copied at its own size, a
// fill or a text written directly). A command whose way cannot be told (SDL draws it, or its
// layer is not made yet) makes its rows unknown, and those are painted. Painting checks that
// every command goes the way told; one that does not has the list painted again in full.
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "engine/paint/fonts.h"
#include "engine/paint/software/sampling.h"
#include "engine/paint/software/window_painter.h"

namespace engine::software {

using sampling::LayerMap;
using sampling::outputSpan;

namespace {

// A 64-bit key built up value by value (splitmix64's finaliser over each step); never 0, which
// stands for "not known".
struct Key {
    uint64_t h = 0x9e3779b97f4a7c15u;
    Key& add(uint64_t v) {
        uint64_t z = h ^ (v + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2));
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        h = z ^ (z >> 31);
        return *this;
    }
    Key& add(int v) { return add(uint64_t(uint32_t(v))); }
    Key& add(float v) { return add(uint64_t(std::bit_cast<uint32_t>(v))); }
    Key& add(Color c) {
        return add(uint64_t(c.r) | uint64_t(c.g) << 8 | uint64_t(c.b) << 16 | uint64_t(c.a) << 24);
    }
    Key& add(const Rect& r) { return add(r.x).add(r.y).add(r.w).add(r.h); }
    Key& add(const SDL_Rect& r) { return add(r.x).add(r.y).add(r.w).add(r.h); }
    Key& add(const std::string& s) {
        add(uint64_t(s.size()));
        for (size_t i = 0; i < s.size(); i += 8) {
            uint64_t v = 0;
            std::memcpy(&v, s.data() + i, std::min<size_t>(8, s.size() - i));
            add(v);
        }
        return *this;
    }
    uint64_t value() const { return h | 1; }
};

}  // namespace

// Rows a later opaque picture covers keep nothing of a command: it adds nothing to their keys.
void WindowPainter::keyRow(int y, int command, uint64_t key) {
    if (hiddenFrom_[size_t(y)] > command)
        return;
    uint64_t& row = rowKeys_[size_t(y)];
    if (row != 0)
        row = Key{row}.add(key).value();
}

void WindowPainter::unknownRow(int y, int command) {
    if (hiddenFrom_[size_t(y)] <= command)
        rowKeys_[size_t(y)] = 0;
}

void WindowPainter::unknownRows(const DrawCommand& c, int command) {
    paths_[size_t(command)] = kUnknown;
    // Every row its dst may reach when turned about its centre, and a row more each side.
    const float cs = std::abs(std::cos(c.rotation * std::numbers::pi_v<float> / 180)),
                sn = std::abs(std::sin(c.rotation * std::numbers::pi_v<float> / 180));
    const float half = c.rotation == 0 ? c.dst.h / 2 : c.dst.w / 2 * sn + c.dst.h / 2 * cs;
    const float wide = c.rotation == 0 ? c.dst.w / 2 : c.dst.w / 2 * cs + c.dst.h / 2 * sn;
    const float mid = c.dst.y + c.dst.h / 2, centre = c.dst.x + c.dst.w / 2;
    if (centre + wide + 1 < 0 || centre - wide - 1 > float(out_.width))
        return;  // wholly to the side of the output: it paints nothing
    const int y0 = std::max(0, int(std::floor(mid - half)) - 1),
              y1 = std::min(out_.height, int(std::ceil(mid + half)) + 1);
    for (int y = y0; y < y1; ++y)
        unknownRow(y, command);
}

void WindowPainter::keyRows(const DrawList& list, const TextureStore& textures) {
    const size_t n = list.commands.size();
    paths_.assign(n, kUnknown);
    rowKeys_.assign(size_t(out_.height), Key{}
                                             .add(list.clear)
                                             .add(out_.width)
                                             .add(out_.height)
                                             .add(int(window_->format->format))
                                             .value());
    for (size_t i = 0; i < n; ++i) {
        const DrawCommand& c = list.commands[i];
        const int command = int(i);
        if (c.dst.w <= 0 || c.dst.h <= 0)
            continue;
        if (c.kind == DrawCommand::Kind::Text) {
            keyText(c, command);
            continue;
        }
        const bool fill = c.kind == DrawCommand::Kind::FillRect ||
                          (c.kind == DrawCommand::Kind::Texture && c.texture == 0);
        if (fill) {
            SDL_Rect span;
            if (c.color.a == 0)
                continue;  // paints nothing
            if (c.rotation != 0 || c.color.a == 255 ||
                !sampling::clippedSpan(c, out_.width, out_.height, span)) {
                unknownRows(c, command);
                continue;
            }
            paths_[i] = kFill;
            const uint64_t key = Key{}.add(int(kFill)).add(c.color).add(span).value();
            for (int y = span.y; y < span.y + span.h; ++y)
                keyRow(y, command, key);
            continue;
        }
        if (c.kind != DrawCommand::Kind::Texture) {
            unknownRows(c, command);
            continue;
        }
        // A picture: as drawTexture paints it.
        const int version = textures.version(c.texture);
        if (version == 0 || c.color.a == 0 || c.uvScale.x <= 0 || c.uvScale.y <= 0)
            continue;  // paints nothing
        Picture* uploaded = sdl_.pictures().uploaded(c.texture);
        if (!uploaded || uploaded->version != version || c.rotation != 0) {
            unknownRows(c, command);
            continue;
        }
        Picture& t = *uploaded;
        if (!t.texture)
            continue;
        const Rect src = sourceOf(c, t.width, t.height);
        int pitch = 0;
        SDL_Rect span;
        if (t.opaque && sampling::atOwnSize(c, src) && copySource(c, t, pitch, span)) {
            // Copied straight from the picture.
            paths_[i] = kCopy;
            const sampling::TexelMap map(c, t.width, t.height, src);
            Key key;
            key.add(int(kCopy)).add(int(c.texture)).add(version).add(int(c.color.a)).add(span);
            for (int X = span.x; X < span.x + span.w; ++X)
                key.add(map.column(X));
            const uint64_t k = key.value();
            for (int y = span.y; y < span.y + span.h; ++y) {
                const int r = map.row(y);
                if (t.rows[size_t(r)] != Picture::kClear)
                    keyRow(y, command, Key{k}.add(r).value());
            }
            continue;
        }
        // drawTexture looks for a layer only where the picture's bitmap is at hand.
        Layer* layer = textures.get(c.texture) ? layers_.made(c.texture, t, c, src) : nullptr;
        if (!layer || !outputSpan(c.dst, out_.width, out_.height, span)) {
            unknownRows(c, command);
            continue;
        }
        // Copied from its layer. Drawn in this list, it is not dropped for another one.
        paths_[i] = kLayer;
        layers_.use(*layer);
        const LayerKey& lk = layer->key;
        const LayerMap map(c, lk.width, lk.height);
        Key key;
        key.add(int(kLayer)).add(int(c.texture)).add(version).add(c.color).add(c.clip).add(span);
        key.add(lk.x).add(lk.y).add(lk.w).add(lk.h).add(lk.width).add(lk.height).add(int(lk.flipX));
        key.add(lk.cropX).add(lk.cropY).add(lk.cropW).add(lk.cropH);
        sampling::forEachLayerRun(map, span, lk.cropX, lk.cropW,
                                  [&](int X, int col, int cols) { key.add(X).add(col).add(cols); });
        const uint64_t k = key.value();
        const int kept = int(layer->rows.size());
        for (int y = span.y; y < span.y + span.h; ++y) {
            const int r = map.row(y) - lk.cropY - layer->top;
            if (r >= 0 && r < kept && layer->rows[size_t(r)] != Picture::kClear)
                keyRow(y, command, Key{k}.add(r).value());
        }
    }
}

void WindowPainter::keyText(const DrawCommand& c, int command) {
    // As drawText lays the lines out.
    std::vector<std::string> lines;
    int size = 0;
    TTF_Font* f = sdl_.texts().layout(c, lines, size);
    if (!f)
        return;
    const Rect area = textArea(c.dst, c.outline);
    const int radius = int(std::lround(c.outline));
    const bool ring = radius > 0 && c.outlineColor.a * c.color.a / 255 > 0;
    const float skip = float(TTF_FontLineSkip(f));
    const int height = std::max(TTF_FontHeight(f), int(std::ceil(skip)));
    const float top = textTop(area, c.alignY, lines.size(), skip, float(TTF_FontHeight(f)));
    // Written directly, glyphs and outline mask alike, once every line's mask is made.
    bool known = true;
    for (const std::string& line : lines)
        if (ring && !line.empty() && !sdl_.texts().has(line, size, c.bold, radius))
            known = false;
    const uint64_t key = Key{}
                             .add(int(kText))
                             .add(c.text)
                             .add(size)
                             .add(int(c.bold) | int(c.wrap) << 1)
                             .add(c.alignX)
                             .add(c.alignY)
                             .add(c.dst)
                             .add(c.color)
                             .add(c.outline)
                             .add(c.outlineColor)
                             .add(c.clip)
                             .value();
    paths_[size_t(command)] = known ? kText : kUnknown;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int y = int(std::round(top + float(i) * skip));
        for (int Y = std::max(0, y - radius - 1);
             Y < std::min(out_.height, y + height + radius + 1); ++Y) {
            if (known)
                keyRow(Y, command, key);
            else
                unknownRow(Y, command);
        }
    }
}

}  // namespace engine::software
