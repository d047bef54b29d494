// The player's statistics: what a run adds to them and how the store keeps them, what ended each
// life of the runner, the stats panel with its chart, and the how-to's pages.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics2d.h"
#include "engine/platform.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "menu/StatsBoard.h"
#include "menu/menuController.h"
#include "run/sceneController.h"
#include "run_flow_fixture.h"
#include "runner/OutOfWorld.h"
#include "runner/colisionObstaculo.h"
#include "runner/moverRB.h"
#include "runner/playerController.h"
#include "runner/stuck.h"
#include "runner_fixture.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "save/Stats.h"
#include "scenes/MenuScene.h"

using engine::GameObject;
using engine::Scene;
using save::Death;

namespace {

// ---- The keys ----

class StatsStoreTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so every test here starts on its own empty
    // store in memory and leaves no file behind.
    std::unique_ptr<engine::Prefs> prefs = engine::Prefs::open(":memory:");
};

// None of the statistics' keys is set here, so the read has to fall back to zeros and an empty
// list, while the best comes from HighScore, a key that older stores already hold.
TEST_F(StatsStoreTest, AStoreFromBeforeTheStatisticsReadsAsNoRunsWithItsBest) {
    prefs->setInt("HasPlayed", 1);
    prefs->setInt("HighScore", 1500);
    prefs->setInt("Mision_3", 4);
    const save::Stats s = save::readStats(*prefs);
    EXPECT_EQ(s.runs, 0);
    EXPECT_EQ(s.distance, 0);
    EXPECT_EQ(s.seconds, 0);
    EXPECT_EQ(s.best, 1500);
    EXPECT_TRUE(s.recent.empty());
    // No runs gives no average rather than 0, which would read as a run of no distance; the panel
    // turns this into "-".
    EXPECT_EQ(s.averageOfLastTen(), std::nullopt);
    for (int d : s.deaths)
        EXPECT_EQ(d, 0);

    // Its first run starts the counts and touches no other key.
    save::RunRecord run;
    run.metres = 240;
    // Seconds are stored whole, to the nearest: 31.6 is read back as 32, where cutting it off
    // would give 31.
    run.seconds = 31.6;
    // The record's deaths are an array indexed by the value of Death, hence the cast wherever a
    // test fills one in.
    run.deaths[static_cast<size_t>(Death::Lava)] = 1;
    save::recordRun(*prefs, run);
    const save::Stats after = save::readStats(*prefs);
    EXPECT_EQ(after.runs, 1);
    EXPECT_EQ(after.distance, 240);
    EXPECT_EQ(after.seconds, 32);
    EXPECT_EQ(after.recent, std::vector<int>{240});
    EXPECT_EQ(after.deathsBy(Death::Lava), 1);
    EXPECT_EQ(prefs->getInt("HighScore"), 1500);
    EXPECT_EQ(prefs->getInt("Mision_3"), 4);
}

TEST_F(StatsStoreTest, EveryRunAddsUpAndTheChartKeepsTheLastTwenty) {
    std::vector<int> all;
    // Runs of 10, 20 ... 250 m, five more than the list holds. Odd runs end on spikes and even
    // ones by a creeper, which makes 13 and 12 of them.
    for (int i = 1; i <= 25; ++i) {
        save::RunRecord run;
        run.metres = 10 * i;
        run.seconds = 2;
        run.deaths[static_cast<size_t>(i % 2 ? Death::Spikes : Death::Creeper)] = 1;
        if (i == 25)
            run.deaths[static_cast<size_t>(Death::Stuck)] = 2;  // a second chance, stuck again
        save::recordRun(*prefs, run);
        all.push_back(10 * i);
    }
    const save::Stats s = save::readStats(*prefs);
    EXPECT_EQ(s.runs, 25);
    // The total still counts the five runs that have left the list: 3250 m, where the twenty kept
    // add up to only 3100.
    EXPECT_EQ(s.distance, std::accumulate(all.begin(), all.end(), 0));
    EXPECT_EQ(s.seconds, 50);
    // Skipping the first five leaves 60 to 250, so it is the oldest runs that fall off the front.
    EXPECT_EQ(s.recent, std::vector<int>(all.begin() + 5, all.end())) << "oldest first";
    // The stored text is pinned as well as the parsed list: a change of separator or order that
    // reader and writer shared would pass the check above, yet misread the stores players already
    // have.
    EXPECT_EQ(prefs->getString("StatsRecent", ""),
              "60 70 80 90 100 110 120 130 140 150 160 170 180 190 200 210 220 230 240 250");
    // The last ten are 160 to 250, whose mean is 205; all twenty would give 155.
    EXPECT_EQ(s.averageOfLastTen(), 205);
    EXPECT_EQ(s.deathsBy(Death::Spikes), 13);
    EXPECT_EQ(s.deathsBy(Death::Creeper), 12);
    EXPECT_EQ(s.deathsBy(Death::Stuck), 2);
    EXPECT_FALSE(prefs->hasKey("StatsDeathsFall")) << "a kind no run met is never written";
}

TEST_F(StatsStoreTest, TheAverageTakesTheLastTenOrAllThereAre) {
    // The fourth case holds twelve runs, and its last ten are nine zeros and a 10, so 1; letting
    // the 1000 in would give 84. In the last case the sum of two INT_MAX does not fit an int, so
    // it has to be added up in a wider type.
    struct Case {
        std::vector<int> recent;
        std::optional<int> average;
    } cases[] = {
        {{}, std::nullopt},
        {{100}, 100},
        {{1, 2}, 2},  // 1.5, to the nearest metre
        {{1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10}, 1},
        {{INT_MAX, INT_MAX}, INT_MAX},
    };
    for (const Case& c : cases) {
        save::Stats s;
        s.recent = c.recent;
        EXPECT_EQ(s.averageOfLastTen(), c.average) << save::formatRecent(c.recent);
    }
}

TEST_F(StatsStoreTest, ValuesMendedByHandReadAsWhatTheyCanMeanAndCountsStopAtTheTop) {
    // Each case stores odd values, records one run over them and gives what must be read
    // afterwards. A sum past INT_MAX stays there instead of wrapping; a negative count or a text
    // where a number belongs starts from 0, so -7 runs and one more make 1; a negative time adds
    // nothing. In the list of words only plain whole numbers that fit an int survive: 12, 7 and 8
    // stay, while abc, -4, 99999999999, +3 and 9x are dropped.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, engine::Prefs::Value>> stored;
        save::RunRecord run;
        int runs, distance, seconds;
        std::vector<int> recent;
    } cases[] = {
        {"at the top",
         {{"StatsRuns", INT_MAX}, {"StatsDistance", INT_MAX - 5}, {"StatsSeconds", INT_MAX}},
         {10, 1e9, {}},
         INT_MAX,
         INT_MAX,
         INT_MAX,
         {10}},
        {"negative", {{"StatsRuns", -7}, {"StatsDistance", -1}}, {5, 0, {}}, 1, 5, 0, {5}},
        {"texts for numbers",
         {{"StatsRuns", std::string("x")}, {"StatsRecent", 12}},
         {3, 1, {}},
         1,
         3,
         1,
         {3}},
        {"broken words",
         {{"StatsRecent", std::string(" 12 abc -4 99999999999 7  8 +3 9x")}},
         {1, 0, {}},
         1,
         1,
         0,
         {12, 7, 8, 1}},
        {"too many",
         {{"StatsRecent", save::formatRecent(std::vector<int>(30, 4))}},
         {9, 0, {}},
         1,
         9,
         0,
         [] {
             // Of the thirty stored fours nineteen are left, since the new run's 9 takes the
             // twentieth place.
             std::vector<int> r(19, 4);
             r.push_back(9);
             return r;
         }()},
        {"a time that is no time", {}, {1, -3, {}}, 1, 1, 0, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case, or keys set by the one before, such as StatsRuns at INT_MAX,
        // would leak into the next.
        prefs = engine::Prefs::open(":memory:");
        prefs->setMany(c.stored);
        // Recording comes before reading, so the odd values pass through the code that adds to
        // them and not just through the reader.
        save::recordRun(*prefs, c.run);
        const save::Stats s = save::readStats(*prefs);
        EXPECT_EQ(s.runs, c.runs);
        EXPECT_EQ(s.distance, c.distance);
        EXPECT_EQ(s.seconds, c.seconds);
        EXPECT_EQ(s.recent, c.recent);
    }
}

TEST(StatsTextTest, FiguresStayShortAtAnyValue) {
    // The values sit on both sides of the points where a form changes. Metres turn to km at
    // 100,000 and counts to M at a million, both cut and not rounded: 999,999 m is "999 km". Times
    // drop their seconds from an hour on, and long ones their minutes too: 999,999 s is 277 h 46
    // min, shown as "277 h". A negative value shows as 0.
    struct Case {
        int value;
        const char *count, *metres, *time;
    } cases[] = {
        {0, "0", "0 m", "0 s"},
        {59, "59", "59 m", "59 s"},
        {61, "61", "61 m", "1 min 01 s"},
        {3599, "3,599", "3,599 m", "59 min 59 s"},
        {3600, "3,600", "3,600 m", "1 h 00 min"},
        {99'999, "99,999", "99,999 m", "27 h 46 min"},
        {100'000, "100,000", "100 km", "27 h 46 min"},
        {999'999, "999,999", "999 km", "277 h"},
        {1'000'000, "1M", "1,000 km", "277 h"},
        {INT_MAX, "2,147M", "2,147,483 km", "596,523 h"},
        {-5, "0", "0 m", "0 s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatsBoard::countText(c.value), c.count) << c.value;
        EXPECT_EQ(StatsBoard::metresText(c.value), c.metres) << c.value;
        EXPECT_EQ(StatsBoard::timeText(c.value), c.time) << c.value;
    }
}

// ---- What ended a life ----

struct DeathCase {
    // Picks the obstacle the test builds and also ends up in the test's name, so it has to be
    // unique and made of letters, digits or underscores.
    const char* name;
    std::optional<Death> counted;  // none: a death no kind counts
};
// googletest finds this by argument lookup and prints the name when a case fails; without it the
// struct would be shown as raw bytes.
void PrintTo(const DeathCase& c, std::ostream* os) {
    *os << c.name;
}

class DeathCauseTest : public testsupport::RunnerTest,
                       public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathCauseTest, TheRunCountsTheDeathByWhatEndedIt) {
    const std::string name = GetParam().name;
    loadStripWithRun([&](Scene& s) {
        // Both cases build the same obstacle and differ only in whether causa is set, so "unnamed"
        // shows that a death without a cause still ends the life but is counted under no kind.
        if (name == "lava" || name == "unnamed") {
            auto& area = testsupport::box(s, "lava", {4, -1.4f, 0}, {1, 1.2f}, true)
                             .AddComponent<colisionObstaculo>();
            if (name == "lava")
                area.causa = Death::Lava;
        } else if (name == "creeper") {
            GameObject& w = testsupport::box(s, "Caminante", {6, testsupport::kGroundTop + 0.5f, 0},
                                             {1, 1}, false);
            // Keeps the walker upright when it is pushed or meets the runner, so that it arrives
            // as a box and not tumbling.
            w.AddComponent<engine::Body2D>().fixedRotation = true;
            w.AddComponent<moverRB>().causa = Death::Creeper;
        } else if (name == "stuck") {
            // Neither this piece nor the fall's is given a causa: the kind has to come from the
            // component itself.
            testsupport::box(s, "atasco", {4, -1.4f, 0}, {1, 1.2f}, true).AddComponent<stuck>();
        } else if (name == "fall") {
            testsupport::box(s, "fondo", {4, -1.4f, 0}, {1, 1.2f}, true).AddComponent<OutOfWorld>();
        }
    });
    // One frame at a time, to stop on the frame of the death; the limit of 600 keeps a runner that
    // never dies from hanging the test.
    for (int i = 0; i < 600 && !sc->perdiste; ++i)
        frames(1);
    ASSERT_TRUE(sc->perdiste) << "the runner never died";
    // Every kind is checked, not just the expected one, so a death counted twice under different
    // kinds fails. For "unnamed" the empty optional equals no kind, and all counts must be 0.
    for (size_t k = 0; k < save::kDeathKinds; ++k)
        EXPECT_EQ(sc->runRecord().deaths[k], GetParam().counted == save::kDeaths[k].death ? 1 : 0)
            << save::kDeaths[k].key;
    // The record carries the time run as soon as the runner dies, before any end screen.
    EXPECT_GT(sc->runRecord().seconds, 0.1);
}

INSTANTIATE_TEST_SUITE_P(ByWhatEndedIt, DeathCauseTest,
                         ::testing::Values(DeathCase{"lava", Death::Lava},
                                           DeathCase{"creeper", Death::Creeper},
                                           DeathCase{"stuck", Death::Stuck},
                                           DeathCase{"fall", Death::Fall},
                                           DeathCase{"unnamed", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeathOfLookTest, EveryLookTheCourseUsesHasItsKind) {
    for (const auto& [look, death] : {std::pair{"spikes", Death::Spikes},
                                      {"cactus", Death::Cactus},
                                      {"crate", Death::Crate},
                                      {"creeper", Death::Creeper},
                                      {"skeleton", Death::Skeleton}})
        EXPECT_EQ(save::deathOfLook(look), death) << look;
    // A look without a kind gives none instead of some default, so its deaths would not swell
    // another kind's count.
    EXPECT_EQ(save::deathOfLook("portal"), std::nullopt);
    EXPECT_EQ(save::deathOfLook(""), std::nullopt);
}

// ---- The end of a run ----

class RunStatsTest : public testsupport::RunFlowTest {};

TEST_F(RunStatsTest, TheEndScreenAddsTheRunWithItsLivesAndTimeAndOnlyThen) {
    begin(1, 1);
    untilRunning();
    seconds(2);
    // The two lives are given different causes, so the counts at the end show that one record
    // holds both deaths.
    pc().setDeathCause(Death::Spikes);
    die();
    ASSERT_TRUE(run().continuePanel->activeSelf());
    EXPECT_FALSE(prefs->hasKey("StatsRuns")) << "the offer is not yet the end of the run";
    // Taking the offer goes on with the same run: what follows must add to the record already
    // begun, not start a second one.
    run().Continuar();
    seconds(1);
    pc().setDeathCause(Death::Crate);
    die();
    run().Rendirse();
    // The end screen needs a frame to come up and write the run before the store is read.
    frames(1);
    const save::Stats s = save::readStats(*prefs);
    EXPECT_EQ(s.runs, 1);
    EXPECT_EQ(s.recent, std::vector<int>{run().metrosEnteros()});
    EXPECT_EQ(s.distance, run().metrosEnteros());
    // Keeps the comparisons above from passing on 0 equal to 0.
    EXPECT_GT(run().metrosEnteros(), 10);
    // Two seconds in the first life and one in the second, joined in one figure.
    EXPECT_EQ(s.seconds, 3) << "the time the runner ran, not the pauses";
    EXPECT_EQ(s.deathsBy(Death::Spikes), 1);
    EXPECT_EQ(s.deathsBy(Death::Crate), 1);
    EXPECT_EQ(s.best, run().metrosEnteros()) << "the run's best is the store's best";
}

TEST_F(RunStatsTest, AStoreFromBeforePlaysAsBeforeAndStartsCounting) {
    // Far beyond what this short run can reach, so the best must stay and no record be announced.
    prefs->setInt("HighScore", 5000);
    begin(1, 2);
    runAndDie();
    run().Rendirse();
    frames(1);
    EXPECT_EQ(prefs->getInt("HighScore"), 5000);
    EXPECT_EQ(prefs->getInt("VecesPerdido"), 3);
    EXPECT_FALSE(run().nuevoRecord);
    const save::Stats s = save::readStats(*prefs);
    EXPECT_EQ(s.runs, 1);
    EXPECT_EQ(s.best, 5000);
    EXPECT_EQ(s.recent.size(), 1u);
}

// ---- The stats panel and the how-to ----

// The headless backend in a window that can be turned: its size is the test's to set.
class TurningWindow : public engine::Platform {
public:
    TurningWindow() : inner_(engine::makeHeadlessPlatform(1920, 1080)) {}
    // A test sets these directly. They change only the size reported to the engine; the inner
    // platform is not told and keeps the size it was made with.
    int w = 1920, h = 1080;
    bool headless() const override { return true; }
    double nextFrame(int rate) override { return inner_->nextFrame(rate); }
    void pollEvents(std::vector<engine::PlatformEvent>& out) override { inner_->pollEvents(out); }
    int width() const override { return w; }
    int height() const override { return h; }
    void present(const engine::DrawList& l, const engine::TextureStore& t) override {
        inner_->present(l, t);
    }
    bool screenshot(const engine::DrawList& l, const engine::TextureStore& t,
                    const std::string& path, std::string& error) override {
        return inner_->screenshot(l, t, path, error);
    }
    engine::AudioOutput& audio() override { return inner_->audio(); }

private:
    std::unique_ptr<engine::Platform> inner_;
};

class StatsPanelTest : public testsupport::EngineTest {
protected:
    StatsPanelTest() : EngineTest(std::make_unique<TurningWindow>()) {}
    // The unchecked cast holds because the constructor above always hands the base a
    // TurningWindow.
    TurningWindow& window() { return static_cast<TurningWindow&>(*platform); }
    // The flags are shared by the whole process and outlive a test, so each one starts from their
    // defaults, whatever ran before it.
    void SetUp() override { save::flags = {}; }
    void openMenu() {
        load(scenes::buildMenuScene, "Menu");
        frames(1);
    }
    menuController& menu() { return *eng.scene().findFirst<menuController>(); }
    StatsBoard& board() { return *menu().statsBoard; }
    // The board is filled as the panel opens, so a test stores its values before calling this. The
    // second that passes lets the panel finish moving.
    void openStats() {
        openMenu();
        menu().MostrarStats();
        seconds(1);
    }
    // The bars are there whether used or not, and the spare ones are inactive; counting the active
    // ones gives the runs on show.
    int barsShown() {
        int n = 0;
        for (GameObject* b : board().bars)
            n += b->activeSelf();
        return n;
    }
    float barHeight(size_t i) {
        return board().bars[i]->GetComponent<engine::RectTransform>()->sizeDelta.y;
    }
    float chartHeight() { return board().chart->sizeDelta.y; }
};

TEST_F(StatsPanelTest, FewerThanTwentyRunsShowOneBarEachOldestFirstTheBestInGold) {
    prefs->setInt("HighScore", 400);
    prefs->setInt("StatsRuns", 3);
    prefs->setInt("StatsDistance", 700);
    prefs->setInt("StatsSeconds", 125);
    prefs->setString("StatsRecent", "100 400 200");
    // The figures agree with the other keys: 700 m over three runs averages 233 m, and 125 s is 2
    // min 05 s.
    prefs->setInt("StatsDeathsLava", 2);
    prefs->setInt("StatsDeathsStuck", 1);
    openStats();
    EXPECT_TRUE(menu().statsPanel->activeSelf());
    EXPECT_EQ(barsShown(), 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(board().bars[i]->activeSelf()) << i;
    // The best, 400, fills the chart's height, and the others stand in proportion: 100 is a
    // quarter and 200 a half.
    EXPECT_FLOAT_EQ(barHeight(1), chartHeight());
    EXPECT_FLOAT_EQ(barHeight(0), chartHeight() / 4);
    EXPECT_FLOAT_EQ(barHeight(2), chartHeight() / 2);
    EXPECT_EQ(board().barFills[1]->color, board().bestColor);
    EXPECT_EQ(board().barFills[0]->color, board().barColor);
    ASSERT_TRUE(board().bestLine->activeSelf());
    // Up is negative here, so minus the chart's height puts the line at the top, level with the
    // best's bar.
    EXPECT_FLOAT_EQ(board().bestLine->GetComponent<engine::RectTransform>()->anchoredPosition.y,
                    -chartHeight());
    EXPECT_FALSE(board().noRuns->gameObject().activeSelf());
    EXPECT_EQ(board().runs->text, "3");
    EXPECT_EQ(board().distance->text, "700 m");
    EXPECT_EQ(board().best->text, "400 m");
    EXPECT_EQ(board().average->text, "233 m");
    EXPECT_EQ(board().time->text, "2 min 05 s");
    EXPECT_EQ(board().deaths[static_cast<size_t>(Death::Lava)]->text, "2");
    EXPECT_EQ(board().deaths[static_cast<size_t>(Death::Stuck)]->text, "1");
    // This kind has no key in the store; it shows 0 rather than staying blank.
    EXPECT_EQ(board().deaths[static_cast<size_t>(Death::Fall)]->text, "0");
}

TEST_F(StatsPanelTest, ABestFromBeforeTheLastRunsStandsAboveThemAtTheTop) {
    prefs->setInt("HighScore", 5000);
    prefs->setString("StatsRecent", "1000 2500");
    openStats();
    // The best sets the scale although no run on show reached it. Scaled to the runs alone, the
    // 2500 would fill the chart and the line of the best would lie outside it.
    EXPECT_EQ(board().scale(), 5000);
    EXPECT_FLOAT_EQ(barHeight(1), chartHeight() / 2);
    EXPECT_EQ(board().barFills[1]->color, board().barColor) << "no run shown reached the best";
    EXPECT_FLOAT_EQ(board().bestLine->GetComponent<engine::RectTransform>()->anchoredPosition.y,
                    -chartHeight());
}

TEST_F(StatsPanelTest, AStoreFromBeforeShowsItsBestAndNoRuns) {
    prefs->setInt("HasPlayed", 1);
    prefs->setInt("HighScore", 5000);
    openStats();
    EXPECT_EQ(barsShown(), 0);
    EXPECT_TRUE(board().noRuns->gameObject().activeSelf());
    // The line depends on there being a best, not on there being bars, so it can stand in an
    // otherwise empty chart.
    EXPECT_TRUE(board().bestLine->activeSelf());
    EXPECT_EQ(board().runs->text, "0");
    EXPECT_EQ(board().best->text, "5,000 m");
    EXPECT_EQ(board().average->text, "-");
    EXPECT_EQ(board().time->text, "0 s");
}

TEST_F(StatsPanelTest, AFreshStoreShowsNothingPlayedAndNoBestLine) {
    openStats();
    EXPECT_EQ(barsShown(), 0);
    EXPECT_FALSE(board().bestLine->activeSelf());
    EXPECT_TRUE(board().noRuns->gameObject().activeSelf());
}

TEST_F(StatsPanelTest, ItOpensAndClosesAsThePanelsDoAndShowsTheStoreAsItIsThen) {
    openMenu();
    menu().GoBack();  // the challenges panel the menu starts with
    seconds(1);
    ASSERT_EQ(menu().isPulsado(), false);
    menu().MostrarStats();
    // Set at once, before the panel has finished moving in, so a second press on the way cannot
    // open another panel.
    EXPECT_TRUE(menu().isPulsado());
    seconds(1);
    EXPECT_EQ(menu().statsPanel->GetComponent<engine::RectTransform>()->anchoredPosition,
              engine::Vec2{});
    menu().MostrarInfo();
    EXPECT_FALSE(menu().infoPanel->activeSelf()) << "one panel at a time";
    // Held for one frame and then let go, so that the menu sees a single press.
    eng.pushKey(engine::Key::Escape, true);
    frames(1);
    eng.pushKey(engine::Key::Escape, false);
    seconds(1);
    EXPECT_FALSE(menu().statsPanel->activeSelf());
    EXPECT_FALSE(menu().isPulsado());

    prefs->setString("StatsRecent", "5 6");
    menu().MostrarStats();
    // Checked without letting a frame pass: the bars are filled within the call that opens the
    // panel.
    EXPECT_EQ(barsShown(), 2) << "filled again as it opens";
}

TEST_F(StatsPanelTest, OneBackPressClosesItWhileTheChallengesPanelIsStillAtItsHome) {
    openMenu();
    ASSERT_TRUE(menu().challengesPanel->activeSelf()) << "active at its home since the start";
    // Unlike the test above, the challenges panel has not been closed first. Two panels are active
    // now, and going back must pick the one opened last.
    menu().MostrarStats();
    seconds(1);
    menu().GoBack();
    seconds(1);
    EXPECT_FALSE(menu().statsPanel->activeSelf());
    EXPECT_TRUE(menu().challengesPanel->activeSelf()) << "left as it was";
    EXPECT_FALSE(menu().isPulsado());
}

TEST_F(StatsPanelTest, TheChartLaysItsBarsOutAgainWhenTheWindowTurnsUpright) {
    prefs->setInt("HighScore", 300);
    prefs->setString("StatsRecent", "100 300 150");
    openStats();
    // Whether each bar's left edge is at 0 or beyond and its right edge within the chart. The
    // width is read anew on each call, as it changes with the window.
    auto barsInside = [&] {
        const float width = board().chart->sizeDelta.x;
        for (size_t i = 0; i < 3; ++i) {
            const auto& rt = *board().bars[i]->GetComponent<engine::RectTransform>();
            if (rt.anchoredPosition.x < 0 || rt.anchoredPosition.x + rt.sizeDelta.x > width)
                return false;
        }
        return true;
    };
    const float wide = board().chart->sizeDelta.x;
    ASSERT_TRUE(barsInside());
    window().w = 720, window().h = 1280;
    // Nothing tells the board about the new size; it has to notice by itself within these frames.
    frames(2);
    const float tall = board().chart->sizeDelta.x;
    // Were the chart as wide as before, bars that had never been laid out again would still fit
    // and the next check would prove nothing.
    ASSERT_LT(tall, wide) << "the chart is narrower upright";
    EXPECT_TRUE(barsInside());
    EXPECT_FLOAT_EQ(barHeight(1), chartHeight()) << "the best's bar still reaches the top";
    // Turning back shows that the layout follows the window both ways and gathers no error on the
    // way.
    window().w = 1920, window().h = 1080;
    frames(2);
    EXPECT_FLOAT_EQ(board().chart->sizeDelta.x, wide);
    EXPECT_TRUE(barsInside());
    EXPECT_FLOAT_EQ(barHeight(1), chartHeight());
}

TEST_F(StatsPanelTest, TheHowToTurnsToItsSecondPageAndOpensOnTheFirst) {
    openMenu();
    menu().GoBack();
    seconds(1);
    menu().MostrarInfo();
    seconds(1);
    EXPECT_EQ(menu().howToPage(), 1);
    EXPECT_TRUE(menu().howToPage1->activeSelf());
    auto press = [&](const std::string& name) {
        auto* b = dynamic_cast<engine::Button*>(eng.ui().findControl(name));
        // A missing control and one that is not a button both end up null here. The assertion
        // leaves only the lambda, so the test itself goes on to its next check.
        ASSERT_NE(b, nullptr) << name;
        b->press();
    };
    press("howToMore");
    EXPECT_EQ(menu().howToPage(), 2);
    EXPECT_FALSE(menu().howToPage1->activeSelf());
    EXPECT_EQ(eng.ui().findControl("MostrarInfoMap"), nullptr) << "page 1's controls went with it";
    press("howToBack");
    EXPECT_EQ(menu().howToPage(), 1);
    press("howToMore");
    // Closed while on page 2, so that opening it again shows the page is reset and not remembered.
    menu().GoBack();
    seconds(1);
    menu().MostrarInfo();
    EXPECT_EQ(menu().howToPage(), 1);
    menu().showHowToPage(3);
    EXPECT_EQ(menu().howToPage(), 1) << "no such page";
}

}  // namespace
