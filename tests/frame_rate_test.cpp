// The same run at every display rate: the rules stated in seconds run on game time, so the speed
// steps come at the same moment and a run covers the same ground at 30 frames a second as at 240
// (only when input is sampled differs).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "run_fixture.h"

namespace {

class FrameRateTest : public testsupport::RunTest {
protected:
    struct Run {
        std::vector<double> stepTimes;  // game time of each speed step since the runner set off
        double distance = 0;            // metres run in the first 30 s after it set off
    };
    // 40 s of the start block over and over (flat ground, nothing to jump) at `hz` frames a
    // second: two speed steps.
    Run runAt(int hz) {
        eng.fixFrameRate(hz);
        save::flags = {};  // as a new process has them: the last run left its own
        loadRun(onlyBlock(1), false);
        // A scene loaded over another one comes at the end of the next frame; its start pauses
        // the world for the countdown.
        for (int i = 0; i < 10 && !save::flags.pausa; ++i)
            frames(1);
        EXPECT_TRUE(save::flags.pausa) << "the run starts with its countdown";
        untilRunning(10 * hz);
        EXPECT_FALSE(save::flags.pausa) << "the countdown let the runner go";
        Run r;
        const double start = eng.time().time;
        const float startX = runner().position().x;
        int speed = pc().velocidad;
        while (eng.time().time - start < 40 - 1e-9) {
            frames(1);
            if (pc().velocidad != speed) {
                speed = pc().velocidad;
                r.stepTimes.push_back(eng.time().time - start);
            }
            if (r.distance == 0 && eng.time().time - start >= 30 - 1e-9)
                r.distance = runner().position().x - startX;
        }
        EXPECT_TRUE(runner().activeSelf()) << "the runner ran the whole time";
        return r;
    }
};

TEST_F(FrameRateTest, SpeedStepsAndDistanceAreTheSameAtEveryRate) {
    std::map<int, Run> runs;
    for (int hz : {30, 60, 120, 144, 240})
        runs[hz] = runAt(hz);
    const Run& base = runs[60];
    ASSERT_EQ(base.stepTimes.size(), 2u) << "two speed steps in 40 s at 60 frames a second";
    EXPECT_NEAR(base.stepTimes[0], 15.0, 1.0 / 30) << "the first step after 15 s";
    for (const auto& [hz, r] : runs) {
        SCOPED_TRACE(hz);
        ASSERT_EQ(r.stepTimes.size(), base.stepTimes.size());
        // Within a frame of the slower of the two rates.
        const double frame = 1.0 / std::min(hz, 60);
        for (size_t i = 0; i < r.stepTimes.size(); ++i)
            EXPECT_NEAR(r.stepTimes[i], base.stepTimes[i], frame + 1e-4) << "step " << i + 1;
        EXPECT_NEAR(r.distance, base.distance, 1.0);
    }
}

}  // namespace
