// --stats figures: the whole run from a histogram, the first and the last minute exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

}  // namespace
