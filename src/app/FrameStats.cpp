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

void FrameStats::addShown(double begun, double shown) {
    shown_.push_back({begun, shown});
}

void FrameStats::printPacing(std::FILE* out) const {
    if (targetFps_ <= 0 || shown_.empty())
        return;
    const double interval = 1.0 / targetFps_;
    size_t late = 0, worstAt = 0;
    double worstGap = 0;
    std::vector<double> work;
    work.reserve(shown_.size());
    for (size_t i = 0; i < shown_.size(); ++i) {
        work.push_back(shown_[i].shown - shown_[i].begun);
        if (i == 0)
            continue;  // the first frame has none before it
        double gap = shown_[i].shown - shown_[i - 1].shown;
        if (gap > 1.5 * interval)
            ++late;
        if (gap > worstGap) {
            worstGap = gap;
            worstAt = i;
        }
    }
    std::vector<double> sorted = work;
    std::sort(sorted.begin(), sorted.end());
    double p99 = sorted[std::min(sorted.size() - 1, static_cast<size_t>(sorted.size() * 0.99))];
    std::fprintf(out,
                 "window: %zu frames drawn, %zu late (shown more than %.1f ms after the frame "
                 "before), worst frame %.1f ms (frame %zu), work per frame median %.1f ms, p99 "
                 "%.1f ms, max %.1f ms\n",
                 shown_.size(), late, 1.5 * interval * 1e3, worstGap * 1e3, worstAt,
                 sorted[sorted.size() / 2] * 1e3, p99 * 1e3, sorted.back() * 1e3);
}

void FrameStats::print(std::FILE* out) const {
    printPacing(out);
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
