// Frame statistics for --stats: what the whole run cost, and the first and the last simulated
// minute side by side, so growth over a long run shows. In a window also the pacing as the
// player sees it: frames drawn, frames late and the worst frame.
//
// A frame is late when it is shown more than one and a half frame intervals (25 ms at 60 per
// second) after the frame before it: a display refreshing at that rate has then shown the old
// picture again at least once. Half an interval of slack absorbs the timer's jitter without
// hiding a missed refresh.
//
// Memory stays bounded however long the run: the whole run is kept as a histogram of frame costs
// (buckets 1% wide), and only the frames of the first and of the latest minute are kept as they
// were, so the figures do not themselves make the memory grow.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace app {

class FrameStats {
public:
    // One frame: its wall-clock cost, the game time at its end, the wall time since the start.
    void add(double cost, double gameTime, double wallTime);
    // A frame shown in a window: when its work began, when it was painted and when it was shown
    // (wall seconds). Its work is from the first to the second; it may wait for its moment after.
    void addShown(double begun, double ready, double shown);
    // The frame interval the window aims at; 0 leaves the pacing line out.
    void setTargetFrameRate(int fps) { targetFps_ = fps; }
    // SDL's name for the window's renderer, printed first; none headless.
    void setRenderer(std::string name) { renderer_ = std::move(name); }
    // The first frame shown in a window: seconds after the program started, and the wall clock's
    // time then (Unix seconds), for a script to measure from before the launch.
    void setFirstPicture(double afterStart, double unixTime) {
        firstPicture_ = afterStart;
        firstPictureAt_ = unixTime;
    }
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
    void printPacing(std::FILE* out) const;
    using Histogram = std::array<uint64_t, kBuckets>;
    static double rank(const Histogram& h, uint64_t count, double share);

    std::vector<Frame> first_;  // the frames of the first game minute
    std::deque<Frame> last_;    // the frames of the last game minute up to now
    // The frame just before last_ begins, for the wall and game time the minute took.
    Frame beforeLast_{0, 0, 0, 0};
    Histogram histogram_{};
    size_t frames_ = 0;
    double wall_ = 0, game_ = 0;
    long peak_ = 0;
    long lastRss_ = 0;
    double lastRssAt_ = -1;

    // Pacing in a window.
    double firstPicture_ = -1, firstPictureAt_ = 0;
    int targetFps_ = 0;
    std::string renderer_;
    uint64_t shown_ = 0, late_ = 0, worstAt_ = 0;
    double lastShown_ = 0, worstGap_ = 0, maxWork_ = 0;
    Histogram work_{};
};

}  // namespace app
