// Frame statistics for --stats: what the whole run cost, and the first and the last simulated
// minute side by side, so growth over a long run shows. In a window also the pacing as the
// player sees it: frames drawn, frames late and the worst frame.
//
// A frame is late when it is shown more than one and a half frame intervals (25 ms at 60 per
// second) after the frame before it: a display refreshing at that rate has then shown the old
// picture again at least once. Half an interval of slack absorbs the timer's jitter without
// hiding a missed refresh.
#pragma once

#include <cstdio>
#include <vector>

namespace app {

class FrameStats {
public:
    // One frame: its wall-clock cost, the game time at its end, the wall time since the start.
    void add(double cost, double gameTime, double wallTime);
    // A frame shown in a window: when its work began and when it was shown (wall seconds).
    void addShown(double begun, double shown);
    // The frame interval the window aims at; 0 leaves the pacing lines out.
    void setTargetFrameRate(int fps) { targetFps_ = fps; }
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
    void printPacing(std::FILE* out) const;
    std::vector<Frame> frames_;
    struct Shown {
        double begun, shown;
    };
    std::vector<Shown> shown_;
    int targetFps_ = 0;
    long lastRss_ = 0;
    double lastRssAt_ = -1;
};

}  // namespace app
