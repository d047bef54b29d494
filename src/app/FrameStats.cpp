#include "app/FrameStats.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace app {

long FrameStats::residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    return resident * sysconf(_SC_PAGESIZE);
}

void FrameStats::add(double cost, double gameTime, double wallTime) {
    // Reading the memory every frame would cost more than the frame: once a game second will do.
    if (lastRssAt_ < 0 || gameTime - lastRssAt_ >= 1) {
        lastRss_ = residentBytes();
        lastRssAt_ = gameTime;
    }
    frames_.push_back({static_cast<float>(cost), gameTime, wallTime, lastRss_});
}

FrameStats::Summary FrameStats::summarize(size_t from, size_t to) const {
    Summary s;
    if (from >= to)
        return s;
    std::vector<float> costs;
    costs.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
        costs.push_back(frames_[i].cost);
        s.peak = std::max(s.peak, frames_[i].rss);
    }
    std::sort(costs.begin(), costs.end());
    s.frames = to - from;
    s.median = costs[costs.size() / 2];
    s.p99 = costs[std::min(costs.size() - 1, static_cast<size_t>(costs.size() * 0.99))];
    double wallBefore = from > 0 ? frames_[from - 1].wall : 0;
    double gameBefore = from > 0 ? frames_[from - 1].game : 0;
    s.wall = frames_[to - 1].wall - wallBefore;
    s.game = frames_[to - 1].game - gameBefore;
    return s;
}

void FrameStats::printSummary(std::FILE* out, const char* what, const Summary& s) {
    std::fprintf(out,
                 "%s: %zu frames, %.1f frames per wall second, %.1f game seconds per wall second, "
                 "frame cost median %.1f us, p99 %.1f us, peak memory %.1f MB\n",
                 what, s.frames, s.wall > 0 ? s.frames / s.wall : 0,
                 s.wall > 0 ? s.game / s.wall : 0, s.median * 1e6, s.p99 * 1e6,
                 s.peak / (1024.0 * 1024.0));
}

void FrameStats::print(std::FILE* out) const {
    if (frames_.empty())
        return;
    printSummary(out, "whole run", summarize(0, frames_.size()));
    double end = frames_.back().game;
    size_t firstEnd = 0;
    while (firstEnd < frames_.size() && frames_[firstEnd].game <= 60)
        ++firstEnd;
    size_t lastBegin = frames_.size();
    while (lastBegin > 0 && frames_[lastBegin - 1].game > end - 60)
        --lastBegin;
    printSummary(out, "first minute", summarize(0, firstEnd));
    printSummary(out, "last minute", summarize(lastBegin, frames_.size()));
}

}  // namespace app
