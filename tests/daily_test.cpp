// The daily refresh of the challenge slots and the come-back notice.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "challenges/Catalogo.h"
#include "challenges/dailyCheck.h"
#include "challenges/questController.h"
#include "engine/calendar.h"
#include "engine/text.h"
#include "engine_fixture.h"
#include "menu/menuController.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "scenes/scenes.h"

using engine::GameObject;
using engine::Scene;
using testsupport::EngineTest;
using Lines = std::vector<std::string>;

namespace {

// The colour expected of a completed slot's description and counter; a refilled slot must be back
// in kWhite.
constexpr engine::Color kGrey{144, 144, 144, 255};
constexpr engine::Color kWhite{255, 255, 255, 255};
// The text each visit puts in the notice, so a test can tell whether the game replaced it or left
// it alone.
constexpr const char* kOwnNotice = "Come back tomorrow!";

// State key of each slot, with slot k at index k - 1. In these tests 2 is a completed slot waiting
// for its refill and 1 a slot with a challenge to play.
const save::IntKey kEstados[] = {save::Casilla_1, save::Casilla_2, save::Casilla_3};
// Key of the challenge number each slot holds, in the same order as kEstados, so one index picks
// both keys of a slot.
const save::IntKey kMisiones[] = {save::PrimeraMision, save::SegundaMision, save::TerceraMision};

// What may differ between visits. The start order matters because the daily check and the slots
// read and write the same stored keys in the same frame, and the outcome must not depend on it.
struct Visit {
    bool dailyFirst = true;  // the daily check starts before the slots
    bool comeBackActive = false;
};

// Plays out visits to the challenges panel on a chosen day. A test fills the store, sets the date,
// calls visit() and then checks the store, the log and the components. The store outlives a visit
// while the scene is rebuilt, so a second visit() stands for coming back later.
class DailyRefreshTest : public EngineTest {
protected:
    void SetUp() override {
        // The flags are global, so values left by one test would otherwise reach the next.
        save::flags = {};
        eng.calendar().setToday(2024, 3, 10);
    }

    // Loads the menu anew with the challenges panel: the daily check on the slots' parent, the
    // three slots below it and the come-back notice beside them. The panel opens at once and its
    // components start in the first frame.
    void visit(Visit v = {}) {
        // The builder stays registered after visit() returns, so it holds v by value; a reference
        // would dangle.
        eng.registerScene("Menu", [this, v](Scene& s) {
            menuController::list.clear();  // as the menu controller does when it starts
            GameObject& panel = s.create("challengesPanel");
            // Built inactive, so that no component starts in the frame that may be needed to swap
            // scenes. They start only once the panel is opened below, after the log has been
            // cleared.
            panel.SetActive(false);
            GameObject& quests = s.create("Quests", &panel);
            // The place of this AddComponent call, before or after the slots are made, is what
            // gives the two start orders.
            if (v.dailyFirst)
                daily = &quests.AddComponent<dailyCheck>();
            for (int k = 1; k <= 3; ++k) {
                GameObject& o = s.create("Slot" + std::to_string(k), &quests);
                texto[k - 1] = &o.AddComponent<engine::Text>();
                contador[k - 1] = &s.create("Contador", &o).AddComponent<engine::Text>();
                slot[k - 1] = &o.AddComponent<questController>();
                // Set before the first frame, because the slot needs its number by the time it
                // starts. Slots count from 1, the arrays here from 0.
                slot[k - 1]->casilla = k;
            }
            if (!v.dailyFirst)
                daily = &quests.AddComponent<dailyCheck>();
            comeBack = &s.create("comeBack", &panel);
            notice = &s.create("Texto", comeBack).AddComponent<engine::Text>();
            notice->text = kOwnNotice;
            comeBack->SetActive(v.comeBackActive);
            daily->comeBack = comeBack;
            panelObject = &panel;
        });
        // Asked before loadScene, since afterwards the answer could differ. If a scene was already
        // running, one frame lets the new one take its place, so that panelObject below is the new
        // panel and not the old one.
        const bool swap = eng.hasActiveScene();
        eng.loadScene("Menu");
        if (swap)
            frames(1);
        // Drops what earlier visits and the load logged, so counts and warnings checked after a
        // visit come from the opened panel alone.
        engine::log::clearCaptured();
        panelObject->SetActive(true);
        frames(1);
    }

    // A missing key reads as -1, which is none of the slot states used here, so it cannot pass for
    // a stored state.
    int stored(std::string_view key) const { return prefs->getInt(key, -1); }
    std::string storedDay() const { return prefs->getString(save::ultimoDia.name, "none"); }
    void clearStore() {
        for (const auto& [key, value] : prefs->entries())
            prefs->deleteKey(key);
    }
    // Puts a slot in a given state. A number outside the catalogue has no progress or drawn mark
    // of its own, so hold(2, 2, 25, 0) writes just the slot's two keys.
    void hold(int casilla, int estado, int mision, int progreso) {
        prefs->setInt(kEstados[casilla - 1].name, estado);
        prefs->setInt(kMisiones[casilla - 1].name, mision);
        if (challenges::esMision(mision)) {
            prefs->setInt(save::Mision(mision), progreso);
            prefs->setInt(save::myList(mision), 1);
        }
    }
    // Marks challenges 1 to last as drawn. It leaves their progress alone and does not unmark
    // higher numbers, so a test that needs those unmarked clears the store first.
    void drawnUpTo(int last) {
        for (int n = 1; n <= last; ++n)
            prefs->setInt(save::myList(n), 1);
    }
    // Info messages since the log was last cleared, in the order they were logged.
    static Lines infoLines() {
        Lines out;
        for (const auto& l : engine::log::captured())
            if (l.level == engine::log::Level::Info)
                out.push_back(l.text);
        return out;
    }
    static Lines warnings() {
        Lines out;
        for (const auto& l : engine::log::captured())
            if (l.level == engine::log::Level::Warning)
                out.push_back(l.text);
        return out;
    }
    // A completed slot shows its counter full, the total on both sides: a total of 100 reads
    // "(100/100)".
    void expectCompletedShown(int casilla, int mision) {
        SCOPED_TRACE("slot " + std::to_string(casilla));
        const std::string t = std::to_string(challenges::mision(mision).total);
        EXPECT_EQ(texto[casilla - 1]->text, challenges::mision(mision).descripcion);
        EXPECT_EQ(contador[casilla - 1]->text, "(" + t + "/" + t + ")");
        EXPECT_EQ(texto[casilla - 1]->color, kGrey);
        EXPECT_EQ(contador[casilla - 1]->color, kGrey);
    }

    // These point into the scene of the latest visit, and the next visit() sets them anew. Read
    // what you need from them before visiting again.
    GameObject* panelObject = nullptr;
    dailyCheck* daily = nullptr;
    std::array<questController*, 3> slot{};
    std::array<engine::Text*, 3> texto{};
    std::array<engine::Text*, 3> contador{};
    GameObject* comeBack = nullptr;
    engine::Text* notice = nullptr;
};

TEST_F(DailyRefreshTest, FirstLaunchRefreshesWithNothingToRefillAndRecordsToday) {
    for (bool dailyFirst : {true, false}) {
        SCOPED_TRACE(dailyFirst ? "daily check first" : "slots first");
        clearStore();
        visit({.dailyFirst = dailyFirst});
        EXPECT_EQ(storedDay(), "03/10/2024 00:00:00");
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(stored(kEstados[k - 1].name), 1);
        // The key must not even exist: it is written when a slot is refilled, and here nothing
        // was.
        EXPECT_FALSE(prefs->hasKey(save::questsBrillando.name));
        // No slot was in state 2, so none even asked whether challenges remain.
        EXPECT_EQ(engine::log::count("No esta completa"), 0);
        EXPECT_EQ(engine::log::count("a brillar"), 0);
        EXPECT_EQ(warnings(), Lines{});
        EXPECT_FALSE(comeBack->activeSelf());
    }
}

TEST_F(DailyRefreshTest, RefreshRunsOnlyFromTheDayAfterTheStoredDay) {
    struct Step {
        int year, month, day;
        bool refreshes;
        bool recordsToday;
    };
    // The steps build on each other, as each starts from the day the one before left stored.
    // Setting the date back to 5 March records that day without a refresh, which is why 6 March
    // refreshes again although 12 March had been reached.
    const Step steps[] = {
        {2024, 3, 10, false, false},  // the stored day itself
        {2024, 3, 11, true, true},
        {2024, 3, 11, false, false},  // a second visit the same day
        {2024, 3, 12, true, true},
        {2024, 3, 5, false, true},  // the device's date set back: the
                                    // stored day is still to come
        {2024, 3, 5, false, false},
        {2024, 3, 6, true, true},
        {2025, 1, 1, true, true},
    };
    prefs->setInt(save::masDeUnaSkin.name, 1);
    prefs->setString(save::ultimoDia.name, "03/10/2024 00:00:00");
    for (const Step& s : steps) {
        const std::string today =
            engine::Calendar::toText(engine::Calendar::fromDate(s.year, s.month, s.day));
        SCOPED_TRACE(today);
        const std::string before = storedDay();
        // Set up again at each step, because a refresh in the step before has changed the slot.
        hold(2, 2, 2, 100);  // a completed slot waiting for its refill
        eng.calendar().setToday(s.year, s.month, s.day);
        visit({.dailyFirst = false});
        EXPECT_EQ(storedDay(), s.recordsToday ? today : before);
        EXPECT_EQ(stored(save::Casilla_2.name), s.refreshes ? 1 : 2);
        // Challenge 2 is completed, so a refill cannot draw it again; a number other than 2
        // therefore proves that a refill took place.
        EXPECT_EQ(stored(save::SegundaMision.name) != 2, s.refreshes);
    }
}

TEST_F(DailyRefreshTest, StoredDayAfterTodayCountsAsTodayAndTheRefillComesTheNextDay) {
    // The last text is one second past today's midnight: the time of day is compared too, so even
    // that counts as later than today.
    for (const char* future :
         {"12/31/2099 00:00:00", "03/11/2024 00:00:00", "03/10/2024 00:00:01"}) {
        SCOPED_TRACE(future);
        clearStore();
        prefs->setString(save::ultimoDia.name, future);
        for (int k = 1; k <= 3; ++k)
            hold(k, 2, k, 100);
        visit();
        EXPECT_EQ(storedDay(), "03/10/2024 00:00:00");
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(stored(kEstados[k - 1].name), 2);
        EXPECT_TRUE(comeBack->activeSelf());
        const Lines w = warnings();
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NE(w[0].find(future), std::string::npos) << w[0];

        // The first visit replaced the future day with today, so there is nothing left to warn
        // about and still no refill.
        visit();  // later the same day
        EXPECT_EQ(stored(save::Casilla_1.name), 2);
        EXPECT_EQ(warnings(), Lines{});

        eng.calendar().setToday(2024, 3, 11);
        // Challenges 1 to 3 are completed and a refill draws from 1 to 6, so 4, 5 and 6 are just
        // enough for the three slots.
        visit();
        EXPECT_EQ(storedDay(), "03/11/2024 00:00:00");
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(stored(kEstados[k - 1].name), 1);
        EXPECT_FALSE(comeBack->activeSelf());
        // The next text is judged against 10 March again.
        eng.calendar().setToday(2024, 3, 10);
    }
}

TEST_F(DailyRefreshTest, CompletedSlotGetsAChallengeNotCompletedAndNotHeldElsewhere) {
    for (bool dailyFirst : {true, false}) {
        for (int brillandoAntes : {0, 1}) {
            for (uint64_t seed = 1; seed <= 8; ++seed) {
                SCOPED_TRACE(std::string(dailyFirst ? "daily check first" : "slots first") +
                             ", questsBrillando " + std::to_string(brillandoAntes) + ", seed " +
                             std::to_string(seed));
                clearStore();
                // The draw is random, so several seeds are tried; a single one could miss a
                // forbidden number by luck.
                eng.random().setSeed(seed);
                hold(1, 1, 1, 1);
                hold(2, 2, 2, 100);
                hold(3, 1, 3, 0);
                prefs->setInt(save::Mision(4), 100);  // drawn and completed long ago
                drawnUpTo(4);
                prefs->setInt(save::questsBrillando.name, brillandoAntes);
                // The notice starts out shown so that the check below proves the refresh hides it.
                visit({.dailyFirst = dailyFirst, .comeBackActive = true});

                const int n = stored(save::SegundaMision.name);
                // Of 1 to 6, slots 1 and 3 hold their own numbers, 2 has just been completed and 4
                // was completed before. That leaves 5 and 6.
                EXPECT_TRUE(n == 5 || n == 6) << n;
                EXPECT_EQ(stored(save::Casilla_2.name), 1);
                // Stops here on a bad number, since the lines below look n up in the catalogue.
                ASSERT_TRUE(challenges::esMision(n));
                EXPECT_EQ(texto[1]->text, challenges::mision(n).descripcion);
                EXPECT_EQ(contador[1]->text,
                          "(0/" + std::to_string(challenges::mision(n).total) + ")");
                EXPECT_EQ(texto[1]->color, kWhite);
                EXPECT_EQ(contador[1]->color, kWhite);
                EXPECT_EQ(stored(save::questsBrillando.name), 1);
                // The message goes with the flag's change from 0 to 1; if it was already 1, the
                // refill logs nothing about it.
                EXPECT_EQ(engine::log::count("a brillar"), brillandoAntes == 0 ? 1 : 0);
                // Slot 2 is the only one in state 2, so the question whether challenges remain is
                // asked once.
                EXPECT_EQ(engine::log::count("No esta completa"), 1);
                EXPECT_FALSE(comeBack->activeSelf());
                // The other slots keep theirs.
                EXPECT_EQ(stored(save::PrimeraMision.name), 1);
                EXPECT_EQ(stored(save::TerceraMision.name), 3);
                EXPECT_EQ(stored(save::Casilla_1.name), 1);
                EXPECT_EQ(stored(save::Casilla_3.name), 1);
            }
        }
    }
}

TEST_F(DailyRefreshTest, CheckQuedanMisionesLogsUpToTheFirstChallengeNeverDrawn) {
    struct Case {
        std::vector<int> drawn;
        Lines lines;
        bool lleno;
    };
    // The expected log when all 17 are drawn: one line for each number, then the closing line.
    Lines all;
    for (int i = 1; i <= 17; ++i)
        all.push_back(std::to_string(i) + " se ha usado");
    all.push_back("Está completo");
    // The walk stops at the first gap: with 1, 2, 3, 5 and 6 drawn it ends at 4 and never mentions
    // 5 or 6.
    const Case cases[] = {
        {{1, 2, 3, 4},
         {"1 se ha usado", "2 se ha usado", "3 se ha usado", "4 se ha usado", "No esta completa"},
         false},
        {{}, {"No esta completa"}, false},
        {{1, 2, 3, 5, 6},
         {"1 se ha usado", "2 se ha usado", "3 se ha usado", "No esta completa"},
         false},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, all, true},
    };
    prefs->setString(save::ultimoDia.name, "03/10/2024 00:00:00");  // no refresh at the visit
    visit();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drawn.size()) + " drawn");
        clearStore();
        for (int n : c.drawn)
            prefs->setInt(save::myList(n), 1);
        // A static that outlives visits and cases, so it is reset to show what this call alone
        // does.
        questController::lleno = false;
        engine::log::clearCaptured();
        daily->CheckQuedanMisiones();
        EXPECT_EQ(infoLines(), c.lines);
        EXPECT_EQ(questController::lleno, c.lleno);
    }
}

TEST_F(DailyRefreshTest, CheckQuedanMisionesWithNoChallengesLogsNothing) {
    prefs->setString(save::ultimoDia.name, "03/10/2024 00:00:00");
    visit();
    // With nothing to walk through, neither closing line may appear and lleno must stay as it was.
    questController::cantidadMisiones = 0;
    engine::log::clearCaptured();
    daily->CheckQuedanMisiones();
    EXPECT_EQ(infoLines(), Lines{});
    EXPECT_FALSE(questController::lleno);
}

TEST_F(DailyRefreshTest, AllDrawnAndAllCompletedSaysNoChallengesRemain) {
    for (bool dailyFirst : {true, false}) {
        SCOPED_TRACE(dailyFirst ? "daily check first" : "slots first");
        clearStore();
        questController::lleno = false;
        // The end of the loop moves the date on to 11 March, so the second round has to set it
        // back.
        eng.calendar().setToday(2024, 3, 10);
        // The drawn marks decide here: 4 to 17 have no progress stored, yet no slot is refilled,
        // because none is left undrawn.
        drawnUpTo(17);
        for (int k = 1; k <= 3; ++k)
            hold(k, 2, k, 100);
        visit({.dailyFirst = dailyFirst});
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(stored(kEstados[k - 1].name), 2);
            EXPECT_EQ(stored(kMisiones[k - 1].name), k);
        }
        const Lines lines = infoLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Está completo");
        EXPECT_EQ(engine::log::count("a brillar"), 0);
        EXPECT_TRUE(questController::lleno);
        EXPECT_TRUE(comeBack->activeSelf());
        EXPECT_EQ(notice->text, "No challenges remaining");

        // A new process on a day without a refresh has not found out: the notice keeps its text.
        questController::lleno = false;
        visit({.dailyFirst = dailyFirst});
        EXPECT_TRUE(comeBack->activeSelf());
        EXPECT_EQ(notice->text, kOwnNotice);
        // The next day it finds out again.
        eng.calendar().setToday(2024, 3, 11);
        // The first visit stored 10 March, so this one refreshes, walks the drawn marks again and
        // sets lleno once more.
        visit({.dailyFirst = dailyFirst});
        EXPECT_EQ(notice->text, "No challenges remaining");
    }
}

TEST_F(DailyRefreshTest, CompletedSlotKeepsItsChallengeWhenNothingCanBeDrawn) {
    for (bool dailyFirst : {true, false}) {
        SCOPED_TRACE(dailyFirst ? "daily check first" : "slots first");
        clearStore();
        // Challenges 1 to 6 are all the refill may draw: 1 and 3 are held, the rest completed.
        hold(1, 1, 1, 0);
        hold(2, 2, 2, 100);
        hold(3, 1, 3, 0);
        for (int n : {4, 5, 6})
            prefs->setInt(save::Mision(n), 100);
        // 7 is still undrawn, so the check finds that challenges remain and lleno stays false; it
        // is the draw itself that comes up empty.
        drawnUpTo(6);
        visit({.dailyFirst = dailyFirst});
        EXPECT_EQ(stored(save::Casilla_2.name), 2);
        EXPECT_EQ(stored(save::SegundaMision.name), 2);
        expectCompletedShown(2, 2);
        EXPECT_EQ(engine::log::count("a brillar"), 0);
        EXPECT_FALSE(prefs->hasKey(save::questsBrillando.name));
        // The day is recorded even though no slot could be refilled, so the next attempt waits
        // until tomorrow.
        EXPECT_EQ(storedDay(), "03/10/2024 00:00:00");
        EXPECT_FALSE(questController::lleno);
    }
}

TEST_F(DailyRefreshTest, AllSlotsKeepTheirChallengesAndTheNoticeShowsWhenNothingCanBeDrawn) {
    for (bool dailyFirst : {true, false}) {
        SCOPED_TRACE(dailyFirst ? "daily check first" : "slots first");
        clearStore();
        for (int k = 1; k <= 3; ++k)
            hold(k, 2, k, 100);
        for (int n : {4, 5, 6})
            prefs->setInt(save::Mision(n), 100);
        drawnUpTo(6);  // 7 to 17 never drawn: challenges remain, but not among the first six
        // The notice starts shown and must be shown at the end too, since all three slots are
        // still completed after the refresh.
        visit({.dailyFirst = dailyFirst, .comeBackActive = true});
        for (int k = 1; k <= 3; ++k) {
            EXPECT_EQ(stored(kEstados[k - 1].name), 2);
            EXPECT_EQ(stored(kMisiones[k - 1].name), k);
            expectCompletedShown(k, k);
        }
        EXPECT_TRUE(comeBack->activeSelf());
        // Challenges remain in the catalogue, so the notice must not claim that there are none.
        EXPECT_EQ(notice->text, kOwnNotice);
        EXPECT_EQ(storedDay(), "03/10/2024 00:00:00");
    }
}

TEST_F(DailyRefreshTest, UnreadableStoredDayCountsAsLongPast) {
    // Some of these have the wrong shape; "13/45/2024 00:00:00" has the right one but no such
    // month or day.
    for (const char* bad :
         {"garbage", "", "2024-03-09", "13/45/2024 00:00:00", "09.03.2024 00:00:00"}) {
        SCOPED_TRACE(std::string("\"") + bad + "\"");
        clearStore();
        prefs->setString(save::ultimoDia.name, bad);
        hold(2, 2, 2, 100);
        visit();
        const Lines w = warnings();
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NE(w[0].find(std::string("\"") + bad + "\""), std::string::npos) << w[0];
        EXPECT_EQ(storedDay(), "03/10/2024 00:00:00");
        // The refill shows that the unreadable day was taken as past and not as today.
        EXPECT_EQ(stored(save::Casilla_2.name), 1);
        for (int k = 1; k <= 3; ++k)
            EXPECT_TRUE(slot[k - 1]->isStarted());
    }
}

TEST_F(DailyRefreshTest, CompletedSlotHoldingANumberOutsideTheCatalogueIsRefilled) {
    for (int held : {0, 25, -1}) {
        SCOPED_TRACE("holding " + std::to_string(held));
        clearStore();
        hold(2, 2, held, 0);
        visit({.dailyFirst = true});
        // No challenge is completed in this store, so the bounds are simply those of the draw, 1
        // to 6.
        const int n = stored(save::SegundaMision.name);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 6);
        EXPECT_EQ(stored(save::Casilla_2.name), 1);
        EXPECT_EQ(contador[1]->text, "(0/" + std::to_string(challenges::mision(n).total) + ")");
    }
}

TEST_F(DailyRefreshTest, NoticeShowsOnlyWhileAllThreeAreCompletedAndIsNeverHiddenByIt) {
    struct Case {
        std::array<int, 3> estados;
        bool activeBefore;
        bool activeAfter;
    };
    // The states of slots 1 to 3, then whether the notice is active before and after the visit.
    const Case cases[] = {
        {{2, 2, 2}, false, true},  {{2, 2, 2}, true, true},
        {{2, 1, 2}, true, true},  // only the refresh hides it
        {{2, 1, 2}, false, false}, {{0, 2, 2}, false, false},
    };
    for (const Case& c : cases) {
        // Names the case by its states, for example "212 shown".
        SCOPED_TRACE(std::to_string(c.estados[0]) + std::to_string(c.estados[1]) +
                     std::to_string(c.estados[2]) + (c.activeBefore ? " shown" : " hidden"));
        clearStore();
        // Today is already stored, so no refresh runs and the states alone decide about the
        // notice.
        prefs->setString(save::ultimoDia.name, "03/10/2024 00:00:00");
        for (int k = 1; k <= 3; ++k)
            hold(k, c.estados[static_cast<size_t>(k - 1)], k, 100);
        visit({.dailyFirst = true, .comeBackActive = c.activeBefore});
        EXPECT_EQ(comeBack->activeSelf(), c.activeAfter);
        EXPECT_EQ(notice->text, kOwnNotice);
    }
}

}  // namespace
