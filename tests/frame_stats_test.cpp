// --stats figures: the whole run from a histogram, the first and the last minute exactly, and
// the window's pacing line (frames drawn, frames late, the worst frame).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/FrameStats.h"

namespace {

std::string printed(const app::FrameStats& s) {
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    s.print(f);
    std::fclose(f);
    std::string out(buf, len);
    free(buf);
    return out;
}

// The number after `key` on the line that starts with `line`.
double figure(const std::string& out, const std::string& line, const std::string& key) {
    size_t at = out.find(line + ":");
    EXPECT_NE(at, std::string::npos) << line;
    size_t end = out.find('\n', at);
    size_t k = out.find(key, at);
    EXPECT_LT(k, end) << line << " has no " << key;
    return std::stod(out.substr(k + key.size()));
}

TEST(FrameStats, BucketsReadBackWithinOnePercent) {
    for (double cost : {2e-8, 1e-6, 3.3e-5, 0.016, 0.5, 10.0}) {
        double back = app::FrameStats::bucketCost(app::FrameStats::bucketOf(cost));
        EXPECT_NEAR(back / cost, 1.0, 0.01) << cost;
    }
    EXPECT_EQ(app::FrameStats::bucketOf(0), 0);
    EXPECT_EQ(app::FrameStats::bucketOf(-1), 0);
    EXPECT_EQ(app::FrameStats::bucketOf(1e9), app::FrameStats::kBuckets - 1);
}

TEST(FrameStats, WholeRunAndFirstAndLastMinute) {
    // Three minutes at 60 frames a game second, each frame 1 ms of wall time: the first minute
    // costs 10 us a frame, the last 40 us, with one slow frame in every hundred of the last.
    app::FrameStats s;
    const int frames = 3 * 60 * 60;
    for (int i = 1; i <= frames; ++i) {
        double game = i / 60.0;
        double cost = game <= 60 ? 10e-6 : game > 120 ? (i % 100 == 0 ? 900e-6 : 40e-6) : 20e-6;
        s.add(cost, game, i * 1e-3);
    }
    std::string out = printed(s);
    EXPECT_DOUBLE_EQ(figure(out, "whole run", "run: "), frames);
    EXPECT_NEAR(figure(out, "whole run", "median "), 20, 0.2);
    EXPECT_NEAR(figure(out, "whole run", "frames, "), 1000, 1) << "frames per wall second";
    EXPECT_NEAR(figure(out, "first minute", "median "), 10, 0.01);
    EXPECT_DOUBLE_EQ(figure(out, "first minute", "minute: "), 3600);
    EXPECT_NEAR(figure(out, "last minute", "median "), 40, 0.01);
    EXPECT_NEAR(figure(out, "last minute", "p99 "), 900, 0.01);
    EXPECT_NEAR(figure(out, "last minute", "wall second, "), 1000.0 / 60, 0.1)
        << "game seconds per wall second";
}

TEST(FrameStats, ARunShorterThanAMinuteIsItsOwnLastMinute) {
    app::FrameStats s;
    for (int i = 1; i <= 30; ++i)
        s.add(5e-6, i / 60.0, i * 1e-4);
    std::string out = printed(s);
    EXPECT_DOUBLE_EQ(figure(out, "last minute", "minute: "), 30);
    EXPECT_NEAR(figure(out, "last minute", "wall second, "), (30 / 60.0) / 3e-3, 1);
}

TEST(FrameStats, NothingPrintedWithoutFrames) {
    EXPECT_EQ(printed(app::FrameStats{}), "");
}

// Frames shown after these gaps (ms), each painted in 3 ms and shown 1 ms after.
app::FrameStats shownAfter(const std::vector<double>& gapsMs) {
    app::FrameStats stats;
    stats.setTargetFrameRate(60);
    double shown = 1.0;
    stats.addShown(shown - 0.004, shown - 0.001, shown);
    for (double gap : gapsMs) {
        shown += gap / 1000;
        stats.addShown(shown - 0.004, shown - 0.001, shown);
    }
    return stats;
}

TEST(FrameStats, CountsFramesShownMoreThanOneAndAHalfIntervalsLate) {
    struct Case {
        const char* what;
        std::vector<double> gapsMs;
        const char* expected;
    } cases[] = {
        {"steady", {16.7, 16.6, 16.8, 16.7}, "5 frames drawn, 0 late"},
        {"jitter under half an interval", {16.7, 24.9, 8.5, 16.7}, "5 frames drawn, 0 late"},
        {"one refresh missed", {16.7, 33.4, 16.7}, "4 frames drawn, 1 late"},
        {"a stall and a missed refresh", {100, 16.7, 25.1}, "4 frames drawn, 2 late"},
    };
    for (const Case& c : cases) {
        std::string text = printed(shownAfter(c.gapsMs));
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
    }
}

TEST(FrameStats, TheWorstFrameIsTheLongestGapNotTheFirstFrame) {
    std::string text = printed(shownAfter({16.7, 41.5, 16.7}));
    EXPECT_NE(text.find("worst frame 41.5 ms (frame 2)"), std::string::npos) << text;
    // The work is the painting, not the wait after it.
    EXPECT_NE(text.find("work per frame median 3.0 ms"), std::string::npos) << text;
}

TEST(FrameStats, NoWindowNoPacingLine) {
    app::FrameStats headless;
    headless.add(0.001, 1.0 / 60, 0.001);
    EXPECT_EQ(printed(headless).find("window:"), std::string::npos);
    EXPECT_NE(printed(headless).find("whole run: 1 frames"), std::string::npos);
}

}  // namespace
