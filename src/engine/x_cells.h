// Things of a scene filed by where their object stands along x, so that a frame looks only at
// those near the view: a long run has some 2000 renderers, 30 on screen. They are filed in cells
// kCell metres wide, again whenever their object moves; one that reaches further than a cell from
// its object (a background), or whose reach is not known, is looked at always. The owner measures
// the reach when it files one. Each filed type gives its slot through a cellSlot(T*) found by
// argument-dependent lookup.
#pragma once

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace engine {

// Where a thing is filed; a copy starts outside every index.
struct CellSlot {
    int cell = 0;
    bool placed = false;  // in a cell or among the wide ones
    bool wide = false;
    bool moved = false;  // waiting to be filed again
    CellSlot() = default;
    CellSlot(const CellSlot&) {}
    CellSlot& operator=(const CellSlot&) { return *this; }
};

template <class T>
class XCells {
public:
    static constexpr float kCell = 24;  // metres: wider than a block, so its ground runs fit

    bool placed(T* t) const { return cellSlot(t).placed; }
    // Files t by its object's x, or among the wide ones when reach is unknown or a cell or more.
    void file(T* t, float x, float reach, bool known) {
        CellSlot& s = cellSlot(t);
        s.placed = true;
        s.wide = !known || !(reach < kCell);
        if (s.wide) {
            wide_.push_back(t);
            return;
        }
        s.cell = int(std::floor(x / kCell));
        cells_[s.cell].push_back(t);
    }
    void remove(T* t) {
        CellSlot& s = cellSlot(t);
        if (s.moved) {
            drop(moved_, t);
            s.moved = false;
        }
        if (s.placed)
            unfile(t);
    }
    // t's object moved: filed again at the next refile.
    void moved(T* t) {
        CellSlot& s = cellSlot(t);
        if (s.placed && !s.moved) {
            s.moved = true;
            moved_.push_back(t);
        }
    }
    // Files every moved one again through place(T*), which measures and calls file().
    template <class Place>
    void refile(Place&& place) {
        for (T* t : moved_) {
            CellSlot& s = cellSlot(t);
            s.moved = false;
            if (s.placed) {
                unfile(t);
                place(t);
            }
        }
        moved_.clear();
    }
    // Calls visit for the wide ones and those filed within `margin` cells of [left, right].
    template <class Visit>
    void near(float left, float right, int margin, Visit&& visit) const {
        for (T* t : wide_)
            visit(t);
        const int from = int(std::floor(left / kCell)) - margin;
        const int to = int(std::floor(right / kCell)) + margin;
        for (int c = from; c <= to; ++c)
            if (auto it = cells_.find(c); it != cells_.end())
                for (T* t : it->second)
                    visit(t);
    }

private:
    static void drop(std::vector<T*>& list, T* t) {
        if (auto it = std::find(list.begin(), list.end(), t); it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    }
    void unfile(T* t) {
        CellSlot& s = cellSlot(t);
        if (s.wide)
            drop(wide_, t);
        else if (auto it = cells_.find(s.cell); it != cells_.end())
            drop(it->second, t);
        s.placed = false;
    }

    std::unordered_map<int, std::vector<T*>> cells_;
    std::vector<T*> wide_;
    std::vector<T*> moved_;
};

}  // namespace engine
