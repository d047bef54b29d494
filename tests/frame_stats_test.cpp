// The window's pacing line of --stats: frames drawn, frames late and the worst frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/FrameStats.h"

namespace {

std::string printed(const app::FrameStats& stats) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    stats.print(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Frames shown after these gaps (ms), each after 4 ms of work.
app::FrameStats shownAfter(const std::vector<double>& gapsMs) {
    app::FrameStats stats;
    stats.setTargetFrameRate(60);
    double shown = 1.0;
    stats.addShown(shown - 0.004, shown);
    for (double gap : gapsMs) {
        shown += gap / 1000;
        stats.addShown(shown - 0.004, shown);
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
    EXPECT_NE(text.find("work per frame median 4.0 ms"), std::string::npos) << text;
}

TEST(FrameStats, NoWindowNoPacingLine) {
    app::FrameStats headless;
    headless.add(0.001, 1.0 / 60, 0.001);
    EXPECT_EQ(printed(headless).find("window:"), std::string::npos);
    EXPECT_NE(printed(headless).find("whole run: 1 frames"), std::string::npos);
}

}  // namespace
