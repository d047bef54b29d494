/*
 * Each frame's cost is counted in a histogram for the whole run, while the frames of the first and
 * the latest game minute are also kept one by one. Figures for the whole run are therefore read
 * back from buckets and approximate, whereas the two minutes get theirs by sorting the costs
 * themselves. Window pacing is gathered separately, in a second histogram with the same buckets.
 * Printing changes nothing and leaves out the parts that have no data.
 */
#include "app/FrameStats.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace app {
namespace {

constexpr double kSmallest = 1e-8;  // 10 ns
constexpr double kStep = 1.01;

}  // namespace

long FrameStats::residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    // statm counts in pages, and its second number is the resident set; the page size turns it
    // into bytes.
    return resident * sysconf(_SC_PAGESIZE);
}

double FrameStats::bucketCost(int bucket) {
    // The middle of the bucket, so a figure read back is within half a percent.
    return kSmallest * std::pow(kStep, bucket + 0.5);
}

int FrameStats::bucketOf(double cost) {
    // The negated test also sends NaN to bucket 0, along with zero and negative costs, so none of
    // them reaches the logarithm.
    if (!(cost > kSmallest))
        return 0;
    // Counts the 1% steps above 10 ns, cut to a whole number: 16 ms is about 1435.7 steps, so
    // bucket 1435, which reads back as about 15.97 ms. Costs past the top are counted in the last
    // bucket.
    int b = static_cast<int>(std::log(cost / kSmallest) / std::log(kStep));
    return std::clamp(b, 0, kBuckets - 1);
}

void FrameStats::add(double cost, double gameTime, double wallTime) {
    // Reading the memory every frame would cost more than the frame: once a game second will do.
    if (lastRssAt_ < 0 || gameTime - lastRssAt_ >= 1) {
        lastRss_ = residentBytes();
        lastRssAt_ = gameTime;
    }
    const Frame f{static_cast<float>(cost), gameTime, wallTime, lastRss_};
    ++frames_;
    ++histogram_[bucketOf(cost)];
    wall_ = wallTime;
    game_ = gameTime;
    peak_ = std::max(peak_, lastRss_);
    if (gameTime <= 60)
        first_.push_back(f);
    last_.push_back(f);
    // Frames that ended 60 or more game seconds ago leave. The last one to go is remembered,
    // because its end is where the kept minute begins.
    while (!last_.empty() && last_.front().game <= gameTime - 60) {
        beforeLast_ = last_.front();
        last_.pop_front();
    }
}

template <class Frames>
FrameStats::Summary FrameStats::summarize(const Frames& frames, double wallBefore,
                                          double gameBefore) {
    Summary s;
    if (frames.empty())
        return s;
    std::vector<float> costs;
    costs.reserve(frames.size());
    for (const Frame& f : frames) {
        costs.push_back(f.cost);
        s.peak = std::max(s.peak, f.rss);
    }
    std::sort(costs.begin(), costs.end());
    s.frames = frames.size();
    s.median = costs[costs.size() / 2];
    // With 200 frames the median is the sorted cost at index 100 and p99 the one at index 198.
    s.p99 = costs[std::min(costs.size() - 1, static_cast<size_t>(costs.size() * 0.99))];
    // A frame carries the time at its end, so the span starts at the end of the frame before;
    // otherwise the first frame's own length would be missing.
    s.wall = frames.back().wall - wallBefore;
    s.game = frames.back().game - gameBefore;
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

void FrameStats::addShown(double begun, double ready, double shown) {
    if (shown_ > 0 && targetFps_ > 0) {
        double gap = shown - lastShown_;
        if (gap > 1.5 / targetFps_)
            ++late_;
        if (gap > worstGap_) {
            worstGap_ = gap;
            // The count is raised further down, so this frame number starts from 0.
            worstAt_ = shown_;
        }
    }
    ++work_[bucketOf(ready - begun)];
    maxWork_ = std::max(maxWork_, ready - begun);
    lastShown_ = shown;
    ++shown_;
}

double FrameStats::rank(const Histogram& h, uint64_t count, double share) {
    // The rank counts from 0, and the answer is the first bucket where the running total passes
    // it. A count of 0 would wrap around here, so both callers return before that.
    const uint64_t r = std::min<uint64_t>(count - 1, static_cast<uint64_t>(count * share));
    uint64_t seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += h[b];
        if (seen > r)
            return bucketCost(b);
    }
    return bucketCost(kBuckets - 1);
}

void FrameStats::printPacing(std::FILE* out) const {
    if (targetFps_ <= 0 || !shown_)
        return;
    std::fprintf(out,
                 "window: %llu frames drawn, %llu late (shown more than %.1f ms after the frame "
                 "before), worst frame %.1f ms (frame %llu), work per frame median %.1f ms, p99 "
                 "%.1f ms, max %.1f ms\n",
                 static_cast<unsigned long long>(shown_), static_cast<unsigned long long>(late_),
                 1.5e3 / targetFps_, worstGap_ * 1e3, static_cast<unsigned long long>(worstAt_),
                 rank(work_, shown_, 0.5) * 1e3, rank(work_, shown_, 0.99) * 1e3, maxWork_ * 1e3);
}

void FrameStats::print(std::FILE* out) const {
    if (!renderer_.empty())
        std::fprintf(out, "renderer: %s\n", renderer_.c_str());
    if (firstPicture_ >= 0)
        std::fprintf(out, "first picture: %.1f ms after start, at unix time %.6f\n",
                     firstPicture_ * 1e3, firstPictureAt_);
    printPacing(out);
    if (!frames_)
        return;
    Summary whole;
    whole.frames = frames_;
    whole.wall = wall_;
    whole.game = game_;
    whole.peak = peak_;
    whole.median = rank(histogram_, frames_, 0.5);
    whole.p99 = rank(histogram_, frames_, 0.99);
    printSummary(out, "whole run", whole);
    printSummary(out, "first minute", summarize(first_, 0, 0));
    // While no frame has been dropped, the latest minute still reaches back to the start and is
    // measured from 0.
    const bool lastFromStart = last_.size() == frames_;
    printSummary(out, "last minute",
                 summarize(last_, lastFromStart ? 0 : beforeLast_.wall,
                           lastFromStart ? 0 : beforeLast_.game));
}

}  // namespace app
