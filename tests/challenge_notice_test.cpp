// Challenges announced where they happen: which reports complete a challenge as the menu will
// show it, and the run's notice at the top of the screen with its sound, its queue and its place
// clear of the distance, the pause button and the panels' titles.
#include <gtest/gtest.h>

#include <string>

#include "challenges/Catalogo.h"
#include "challenges/Progress.h"
#include "engine/text.h"
#include "run/ChallengeNotice.h"
#include "run_flow_fixture.h"
#include "save/SaveKeys.h"

namespace {

using engine::GameObject;
using testsupport::RunFlowTest;
namespace ch = challenges;

// A challenge's state in the store before a report, and whether it reads as completed.
TEST(ChallengeCompletedTest, CompletedAsTheMenuWillShowIt) {
    struct Case {
        const char* name;
        int myList, progreso;
        int slotState;  // of slot 2 holding the challenge; -1: no slot holds it
        bool completed;
    };
    const Case cases[] = {
        {"MarkedAndListed", 1, 100, -1, true},
        {"MarkedButNeverDrawn", 0, 100, -1, false},
        {"CountAtTargetInASlot", 1, 3, 1, true},
        {"CountPastTargetInASlot", 1, 7, 1, true},
        {"CountShortOfTargetInASlot", 1, 2, 1, false},
        {"CountAtTargetInNoSlot", 1, 3, -1, false},
        {"CountAtTargetInASlotNotYetDrawn", 1, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto prefs = engine::Prefs::open(":memory:");
        const int n = ch::kJumpOver3Obstacles;  // target 3
        prefs->setInt(save::myList(n), c.myList);
        prefs->setInt(save::Mision(n), c.progreso);
        if (c.slotState >= 0) {
            prefs->setInt(save::Casilla_2.name, c.slotState);
            prefs->setInt(save::SegundaMision.name, n);
        }
        EXPECT_EQ(ch::isCompleted(*prefs, n), c.completed);
        EXPECT_FALSE(ch::isCompleted(*prefs, 0));
        EXPECT_FALSE(ch::isCompleted(*prefs, save::challengeCount + 1));
    }
}

class ChallengeNoticeTest : public RunFlowTest {
protected:
    // Slot `slot` (1 to 3) holds challenge `n`, in progress at `progreso`.
    void inSlot(int slot, int n, int progreso) {
        const save::IntKey casilla[] = {save::Casilla_1, save::Casilla_2, save::Casilla_3};
        const save::IntKey mision[] = {save::PrimeraMision, save::SegundaMision,
                                       save::TerceraMision};
        prefs->setInt(casilla[slot - 1].name, 1);
        prefs->setInt(mision[slot - 1].name, n);
        prefs->setInt(save::myList(n), 1);
        prefs->setInt(save::Mision(n), progreso);
    }
    ChallengeNotice& notice() { return *eng.scene().findFirst<ChallengeNotice>(); }
    // The text of the notice on show, or "" when none shows.
    std::string shown() {
        GameObject* plate = eng.scene().findObject("cartelReto");
        return plate ? eng.scene().findObject("textoReto")->GetComponent<engine::Text>()->text : "";
    }
    engine::Rect rectOf(const std::string& path) {
        GameObject* o = eng.scene().findObject(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<engine::RectTransform>()->rect() : engine::Rect{};
    }
    int chimes() { return audioCount("playOneShot", "challenge"); }
    static std::string text(int n) { return std::string(ch::mision(n).descripcion); }
};

// Completed at once, or counted up to its target in a slot: each shows once, for two seconds,
// with its sound, below the display's top row; a report that completes nothing shows nothing.
TEST_F(ChallengeNoticeTest, EachCompletionShowsOnceForTwoSeconds) {
    struct Case {
        const char* name;
        int n, progreso, tipo;
    };
    const Case cases[] = {
        {"CompletedAtOnce", ch::kReachTheUnderworldPortal, 0, ch::kComplete},
        {"CountedToItsTarget", ch::kJumpOver3Obstacles, 2, ch::kAddOne},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inSlot(1, c.n, c.progreso);
        begin(1, 1);
        untilRunning();
        const int before = chimes();
        run().ProgresoMision(c.n, c.tipo);
        frames(1);
        EXPECT_EQ(shown(), text(c.n));
        EXPECT_EQ(chimes(), before + 1);
        seconds(0.5);
        // Clear of the distance, the best beside it and the pause button: below all of them.
        for (const char* hud : {"puntuacionInGame", "highScoreInGame", "botonDePausa"})
            EXPECT_GE(rectOf("avisoReto").y, rectOf(hud).y + rectOf(hud).h) << hud;
        run().ProgresoMision(c.n, c.tipo);
        seconds(1.5);
        EXPECT_EQ(shown(), "");
        seconds(1);
        EXPECT_EQ(shown(), "") << "a completed challenge is told once";
        EXPECT_EQ(chimes(), before + 1);
    }
}

// The course's own triggers report through the run: the portal's completes its challenge on the
// spot, and the notice says so.
TEST_F(ChallengeNoticeTest, TheCoursesTriggersAreAnnouncedToo) {
    prefs->setInt(save::myList(ch::kReachTheUnderworldPortal), 1);
    begin(1, 1, onlyBlock(22));
    untilRunning();
    ASSERT_GT(framesUntil([] { return sceneController::inNether; }), 0);
    frames(1);
    EXPECT_EQ(shown(), text(ch::kReachTheUnderworldPortal));
    EXPECT_EQ(chimes(), 1);
}

TEST_F(ChallengeNoticeTest, ReportsThatCompleteNothingShowNothing) {
    inSlot(1, ch::kJumpOver3Obstacles, 0);
    prefs->setInt(save::myList(ch::kReachTheUnderworldPortal), 0);
    begin(1, 1);
    untilRunning();
    run().ProgresoMision(ch::kJumpOver3Obstacles, ch::kAddOne);          // 1 of 3
    run().ProgresoMision(ch::kReachTheUnderworldPortal, ch::kComplete);  // never drawn
    run().ProgresoMision(ch::kJumpOver80Obstacles, ch::kAddOne);         // in no list
    frames(2);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(chimes(), 0);
    EXPECT_EQ(notice().pendientes(), 0u);
}

// Two completions in one frame wait their turn: the second shows when the first has gone.
TEST_F(ChallengeNoticeTest, NoticesQueueOneAfterTheOther) {
    inSlot(1, ch::kJumpOver3Obstacles, 2);
    inSlot(2, ch::kJumpOver80Obstacles, 79);
    begin(1, 1);
    untilRunning();
    run().ProgresoMision(ch::kJumpOver3Obstacles, ch::kAddOne);
    run().ProgresoMision(ch::kJumpOver80Obstacles, ch::kAddOne);
    frames(1);
    EXPECT_EQ(shown(), text(ch::kJumpOver3Obstacles));
    EXPECT_EQ(notice().pendientes(), 1u);
    seconds(2.05);
    EXPECT_EQ(shown(), text(ch::kJumpOver80Obstacles));
    EXPECT_EQ(chimes(), 2);
    seconds(2.05);
    EXPECT_EQ(shown(), "");
}

// The pause panel's title lies where the notice shows: while it is open no notice shows, and the
// one it interrupted comes back in full, without its chime, once the panel closes.
TEST_F(ChallengeNoticeTest, ThePausePanelHoldsTheNotices) {
    inSlot(1, ch::kJumpOver3Obstacles, 2);
    begin(1, 1);
    untilRunning();
    run().ProgresoMision(ch::kJumpOver3Obstacles, ch::kAddOne);
    seconds(1);
    tap("botonDePausa");
    EXPECT_EQ(shown(), "");
    seconds(3);
    EXPECT_EQ(shown(), "") << "nothing shows over the pause panel";
    tap("QuitarPausa");
    EXPECT_EQ(shown(), text(ch::kJumpOver3Obstacles));
    seconds(1.9);
    EXPECT_EQ(shown(), text(ch::kJumpOver3Obstacles)) << "shown again in full";
    seconds(0.2);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(chimes(), 1);
}

// The death that completes "Die 10 times" is the last frame of the run's display: the notice
// still shows its two seconds, moved to the top of the screen, above the offer's card.
TEST_F(ChallengeNoticeTest, ACompletionOnTheLastFrameBeforeDeathStillShows) {
    inSlot(3, ch::kDie10Times, 9);
    begin(1, 1);
    untilRunning();
    seconds(0.5);
    pc().ChocaConObstaculo();
    frames(1);
    ASSERT_TRUE(run().perdiste);
    ASSERT_TRUE(run().continuePanel->activeSelf());
    EXPECT_EQ(shown(), text(ch::kDie10Times));
    EXPECT_EQ(chimes(), 1);
    seconds(0.5);
    const engine::Rect plate = rectOf("cartelReto");
    EXPECT_LE(plate.y + plate.h, rectOf("continuePanel/panel").y) << "above the offer's card";
    EXPECT_GE(plate.y, 0);
    seconds(1.6);
    EXPECT_EQ(shown(), "");
}

// "Jump 40 times in one run" told as its count reaches 40 is not told again when the end screen
// marks it completed.
TEST_F(ChallengeNoticeTest, TheEndScreensCompletionOfACountedChallengeIsNotToldTwice) {
    inSlot(1, ch::kJump40TimesInOneRun, 39);
    begin(1, 1);
    untilRunning();
    run().ProgresoMision(ch::kJump40TimesInOneRun, ch::kAddOne);
    frames(1);
    EXPECT_EQ(shown(), text(ch::kJump40TimesInOneRun));
    pc().ChocaConObstaculo();
    frames(2);
    run().Rendirse();
    seconds(3);
    EXPECT_EQ(prefs->getInt(save::Mision(ch::kJump40TimesInOneRun), 0), ch::kCompletado);
    EXPECT_EQ(chimes(), 1);
}

// A completion at the end screen (the distance challenges are judged there) shows at the top,
// clear of the end card as it slides in.
TEST_F(ChallengeNoticeTest, TheEndScreensCompletionsShowAboveTheEndCard) {
    inSlot(2, ch::kReach1000m, 0);
    begin(1, 1);
    untilRunning();
    standAt(1010);
    pc().ChocaConObstaculo();
    frames(2);
    run().Rendirse();
    frames(1);
    EXPECT_EQ(shown(), text(ch::kReach1000m));
    seconds(1);
    const engine::Rect plate = rectOf("cartelReto");
    EXPECT_LE(plate.y + plate.h, rectOf("endPanel").y) << "above the end card";
}

}  // namespace
