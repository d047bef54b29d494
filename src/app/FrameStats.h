// Frame statistics for --stats: what the whole run cost, and the first and the last simulated
// minute side by side, so growth over a long run shows.
#pragma once

#include <cstdio>
#include <vector>

namespace app {

class FrameStats {
public:
    // One frame: its wall-clock cost, the game time at its end, the wall time since the start.
    void add(double cost, double gameTime, double wallTime);
    void print(std::FILE* out) const;

    // Resident memory of the process now, in bytes (0 where it cannot be read).
    static long residentBytes();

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
    Summary summarize(size_t from, size_t to) const;
    static void printSummary(std::FILE* out, const char* what, const Summary& s);
    std::vector<Frame> frames_;
    long lastRss_ = 0;
    double lastRssAt_ = -1;
};

}  // namespace app
