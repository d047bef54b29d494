// An ad service that misbehaves, seen from a run: never ready, errors in a burst, a finish
// callback delivered twice for one video, videos that fail or are skipped again and again. The
// run must go on to its end screen, and a video must never buy two second chances.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ads/anuncios.h"
#include "engine/text.h"
#include "run_fixture.h"
#include "save/SaveKeys.h"

namespace {

using engine::AdBehaviour;
using engine::ShowResult;

class AdsMisbehavingTest : public testsupport::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        eng.registerScene("Menu", [](engine::Scene&) {});
    }
    void useAds(AdBehaviour behaviour) {
        engine::LocalAdService::Settings s;
        s.behaviour = behaviour;
        ads = engine::LocalAdService(s);
    }
    anuncios& controller() { return *eng.scene().findFirst<anuncios>(); }
    // The run's death opens the continue offer.
    void runAndDie() {
        RunTest::runAndDie();
        ASSERT_TRUE(run().continuePanel->activeSelf());
    }
    bool errorShown(int n) {
        const std::string& text = run().errorText->text;
        const auto hash = text.find('#');
        return run().errorPanel->activeSelf() && hash != std::string::npos &&
               hash + 1 < text.size() && text[hash + 1] == static_cast<char>('0' + n);
    }
    // Declines the offer (or lets it run out) and waits for the end screen.
    void untilEndScreen() {
        for (int i = 0; i < 15 * 60 && !run().endPanel->activeSelf(); ++i)
            frames(1);
        ASSERT_TRUE(run().endPanel->activeSelf());
    }
};

TEST_F(AdsMisbehavingTest, NeverReadyShowsErrorFourEachTimeAndTheOfferRunsOutToTheEndScreen) {
    useAds(AdBehaviour::Never);
    loadRun(onlyBlock(1), false);
    runAndDie();
    for (int i = 0; i < 3; ++i) {
        tap("ShowAd");
        EXPECT_TRUE(errorShown(4)) << "request " << i;
        tap("CerrarError");
        EXPECT_FALSE(run().errorPanel->activeSelf());
    }
    const int lost = prefs->getInt("VecesPerdido", 0);
    untilEndScreen();
    EXPECT_FALSE(runner().activeSelf());
    EXPECT_EQ(controller().numeroAnuncios, 0);
    EXPECT_EQ(controller().textoRestantes->text, "2/2");
    EXPECT_EQ(prefs->getInt("VecesPerdido", 0), lost + 1);
    EXPECT_EQ(std::count_if(ads.calls().begin(), ads.calls().end(),
                            [](const std::string& c) { return c.rfind("show ", 0) == 0; }),
              0)
        << "no video was shown";
}

TEST_F(AdsMisbehavingTest, ABurstOfErrorsShowsOnePanelThatClosesAndTheRunGoesOn) {
    useAds(AdBehaviour::Ready);
    loadRun(onlyBlock(1), false);
    runAndDie();
    for (int i = 0; i < 50; ++i)
        controller().OnAdError("network down " + std::to_string(i));
    frames(1);
    EXPECT_EQ(engine::log::count("Ads Error"), 50);
    EXPECT_TRUE(errorShown(1));
    tap("CerrarError");
    EXPECT_FALSE(run().errorPanel->activeSelf());
    // The offer is still there, and a second chance can still be had.
    ASSERT_TRUE(run().continuePanel->activeSelf());
    tap("ShowAd");
    for (int i = 0; i < 600 && !runner().activeSelf(); ++i)
        frames(1);
    EXPECT_TRUE(runner().activeSelf());
    EXPECT_EQ(controller().numeroAnuncios, 1);
}

TEST_F(AdsMisbehavingTest, AFinishCallbackDeliveredTwiceForOneVideoGrantsOneSecondChance) {
    useAds(AdBehaviour::Ready);
    loadRun(onlyBlock(1), false);
    runAndDie();
    tap("ShowAd");
    for (int i = 0; i < 600 && !runner().activeSelf(); ++i)
        frames(1);
    ASSERT_TRUE(runner().activeSelf());
    ASSERT_EQ(controller().numeroAnuncios, 1);
    const float x = runner().position().x;

    // The same video's finish, once more, from a service that repeats itself.
    controller().OnAdFinish("vidaExtra", ShowResult::Finished);
    frames(1);
    EXPECT_EQ(controller().numeroAnuncios, 1) << "one video, one second chance";
    EXPECT_EQ(controller().textoRestantes->text, "1/2");
    EXPECT_NEAR(runner().position().x, x, 1.0) << "the runner was not moved on again";
    EXPECT_FALSE(anuncios::limite);

    // The next death still has its offer, and its own video its own second chance.
    seconds(1);
    pc().ChocaConObstaculo();
    frames(1);
    ASSERT_TRUE(run().continuePanel->activeSelf());
    tap("ShowAd");
    for (int i = 0; i < 600 && !runner().activeSelf(); ++i)
        frames(1);
    EXPECT_TRUE(runner().activeSelf());
    EXPECT_EQ(controller().numeroAnuncios, 2);
}

TEST_F(AdsMisbehavingTest, ARepeatedBetweenRunFinishReloadsTheSceneOnce) {
    useAds(AdBehaviour::Ready);
    loadRun(onlyBlock(1), false);
    int loads = 0;
    eng.onSceneLoaded = [&](engine::Scene&) { ++loads; };
    seconds(1);
    controller().ShowAd("intromision");
    for (int i = 0; i < 600 && loads == 0; ++i)
        frames(1);
    ASSERT_EQ(loads, 1) << "the finished video starts the next run";
    frames(2);
    // The same finish once more, heard by the new run's controller, which asked for nothing.
    prefs->setInt("VecesPerdido", 4);
    controller().OnAdFinish("intromision", ShowResult::Finished);
    frames(2);
    EXPECT_EQ(loads, 1) << "a finish the new run never asked for reloaded it";
    EXPECT_EQ(prefs->getInt("VecesPerdido", 0), 4);
}

class AdsFailingVideosTest : public AdsMisbehavingTest,
                             public ::testing::WithParamInterface<AdBehaviour> {};

TEST_P(AdsFailingVideosTest, EveryRequestOfTheOfferFailsWithoutAGrantAndTheRunEnds) {
    useAds(GetParam());
    loadRun(onlyBlock(1), false);
    runAndDie();
    const int expected = GetParam() == AdBehaviour::Fail ? 3 : 2;
    for (int i = 0; i < 4; ++i) {
        tap("ShowAd");
        for (int f = 0; f < 600 && !errorShown(expected); ++f)
            frames(1);
        EXPECT_TRUE(errorShown(expected)) << "request " << i;
        tap("CerrarError");
        if (!run().continuePanel->activeSelf())
            break;
    }
    untilEndScreen();
    EXPECT_EQ(controller().numeroAnuncios, 0);
    EXPECT_FALSE(runner().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(FailedOrSkipped, AdsFailingVideosTest,
                         ::testing::Values(AdBehaviour::Fail, AdBehaviour::Skip));

}  // namespace
