#include "dev/CoursePairs.h"

#include <algorithm>
#include <set>

namespace dev {
namespace {

// What a draw from lo to hi (both included) places: 16 and 18 place 8, 27 places 26.
std::set<int> placed(int lo, int hi) {
    std::set<int> out;
    for (int i = lo; i <= hi; ++i)
        out.insert(i == 16 || i == 18 ? 8 : i == 27 ? 26 : i);
    return out;
}

void addAll(std::set<std::pair<int, int>>& pairs, const std::set<int>& from,
            const std::set<int>& to) {
    for (int a : from)
        for (int b : to)
            if (a != b)
                pairs.insert({a, b});
}

}  // namespace

std::vector<std::pair<int, int>> layablePairs() {
    // The score bands of the overworld, in the order a run goes through them, and the bands of
    // the cooldown after an underworld (from 900 m on: no entrance block).
    const std::set<int> bands[] = {placed(2, 6), placed(7, 11), placed(12, 16), placed(17, 22),
                                   placed(10, 22)};
    const std::set<int> cooldown = placed(10, 21);
    const std::set<int> underworld = placed(23, 27);
    std::set<std::pair<int, int>> pairs;
    // The first block after the start block comes from the first band.
    addAll(pairs, {1}, bands[0]);
    // Within a band, and from a band to the next one as the distance passes its bound.
    auto overworld = [](std::set<int> s) {
        s.erase(22);  // after the entrance the underworld follows, never the band
        return s;
    };
    for (size_t i = 0; i < std::size(bands); ++i) {
        addAll(pairs, overworld(bands[i]), bands[i]);
        if (i + 1 < std::size(bands))
            addAll(pairs, overworld(bands[i]), bands[i + 1]);
    }
    // 22 opens the underworld: its blocks follow each other until 28 is forced, and the
    // cooldown's draws follow 28, then the bands' again once the cooldown is over.
    addAll(pairs, {22}, underworld);
    addAll(pairs, underworld, underworld);
    addAll(pairs, underworld, {28});
    addAll(pairs, {28}, cooldown);
    addAll(pairs, cooldown, cooldown);
    addAll(pairs, cooldown, bands[3]);
    addAll(pairs, cooldown, bands[4]);
    return {pairs.begin(), pairs.end()};
}

}  // namespace dev
