// Frame statistics for --stats: what the whole run cost, and the first and the last simulated
// minute side by side, so growth over a long run shows.
//
// Memory stays bounded however long the run: the whole run is kept as a histogram of frame costs
// (buckets 1% wide), and only the frames of the first and of the latest minute are kept as they
// were, so the figures do not themselves make the memory grow.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

namespace app {

class FrameStats {
public:
    // One frame: its wall-clock cost, the game time at its end, the wall time since the start.
    void add(double cost, double gameTime, double wallTime);
    void print(std::FILE* out) const;

    // Resident memory of the process now, in bytes (0 where it cannot be read).
    static long residentBytes();

    // The cost a histogram bucket stands for, and the bucket of a cost (exposed for tests).
    static double bucketCost(int bucket);
    static int bucketOf(double cost);
    static constexpr int kBuckets = 2400;  // 1% apart from 10 ns up: past 100 s

private:
    struct Frame {
        float cost;
        double game;
        double wall;
        long rss;
    };
    struct Summary {
        size_t frames = 0;
        double wall = 0, game = 0, median = 0, p99 = 0;
        long peak = 0;
    };
    template <class Frames>
    static Summary summarize(const Frames& frames, double wallBefore, double gameBefore);
    static void printSummary(std::FILE* out, const char* what, const Summary& s);

    std::vector<Frame> first_;  // the frames of the first game minute
    std::deque<Frame> last_;    // the frames of the last game minute up to now
    // The frame just before last_ begins, for the wall and game time the minute took.
    Frame beforeLast_{0, 0, 0, 0};
    std::array<uint64_t, kBuckets> histogram_{};
    size_t frames_ = 0;
    double wall_ = 0, game_ = 0;
    long peak_ = 0;
    long lastRss_ = 0;
    double lastRssAt_ = -1;
};

}  // namespace app
