// Text for the painters: the fonts by size, each line rendered once as a white texture (tinted when
// drawn, so one serves every colour) and, for outlined text, its outline as one alpha mask. Only
// the painters include this.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/paint/warn_once.h"
#include "engine/render.h"

namespace engine {

// The whole-pixel offsets within an outline of this radius, the glyphs' own place left out.
std::vector<std::pair<int, int>> ringOffsets(int radius);

// Holds a TTF_Init of its own and owns the textures it makes: destroy it before the renderer.
class TextCache {
public:
    struct Entry;

    // Throws std::runtime_error when SDL_ttf cannot start.
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // A new list is being painted: what the one before drew is still kept.
    void beginList() { ++frame_; }
    // A text command's font and lines, with its size in pixels; null when it paints nothing.
    TTF_Font* layout(const DrawCommand& c, std::vector<std::string>& lines, int& size);
    TTF_Font* font(int size, bool bold);
    // The line rendered in white (`ring` 0), or the outline of that radius around it as white
    // with alpha, the size of the line grown by the radius each way; null when it cannot be made.
    const Entry* line(const std::string& text, int size, bool bold, int ring = 0);
    // Whether line() has it already.
    bool has(const std::string& text, int size, bool bold, int ring) const;

    struct Key {
        std::string text;
        int size = 0;
        bool bold = false;
        int ring = 0;  // above 0: the outline of that radius around the glyphs, as an alpha mask
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Entry {
        Key key;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        long drawn = 0;  // the list it was last drawn in
    };

private:
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    // The union of the glyphs moved to every offset of the ring, as white with that alpha.
    SDL_Texture* ringMask(SDL_Surface* glyphs, const std::vector<std::pair<int, int>>& ring,
                          int radius);
    SDL_Texture* streamingCopy(SDL_Surface* surface);

    SDL_Renderer* renderer_;
    std::string fontDir_;
    long frame_ = 0;                            // the lists begun
    std::unordered_map<int, TTF_Font*> fonts_;  // key: size * 2 + bold
    // Most recently drawn first; bounded so changing text (a score) does not pile up textures.
    std::list<Entry> texts_;
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    size_t bytes_ = 0;  // the pixels of texts_
    WarnOnce warn_;
};

}  // namespace engine
