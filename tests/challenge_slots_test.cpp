// The three challenge slots of the menu: drawing, loading, showing and the add-one operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "challenges/Catalogo.h"
#include "challenges/questController.h"
#include "engine/text.h"
#include "engine_fixture.h"
#include "menu/menuController.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "scenes/scenes.h"

using engine::GameObject;
using engine::Scene;
using testsupport::EngineTest;

namespace {

// Label colours as the checks below expect them: grey for a completed challenge, white for one in
// progress or for a number outside the catalogue.
constexpr engine::Color kGrey{144, 144, 144, 255};
constexpr engine::Color kWhite{255, 255, 255, 255};

// A case writes the store first, then opens the menu, then reads the store and the labels back,
// since the slots load or draw when the panel opens. The list of numbers in use is static in
// menuController, so it outlives a scene; each load of the menu empties it.
class ChallengeSlotsTest : public EngineTest {
protected:
    // Pointers into the loaded scene, which owns the components. The scene's builder refills them
    // at every load, so a pointer copied before a reload must not be used after it.
    struct Slot {
        questController* qc = nullptr;
        engine::Text* texto = nullptr;
        engine::Text* contador = nullptr;
    };

    // The flags are shared by the whole process, so they are put back to their defaults lest one
    // test's state reach the next.
    void SetUp() override { save::flags = {}; }

    // Loads (or reloads) a menu holding only the challenges panel with its three slots, inactive
    // as the scene places it. The slots wake when the panel opens.
    void loadMenu() {
        eng.registerScene("Menu", [this](Scene& s) {
            // The menu controller empties the list when it starts, before the slots do.
            menuController::list.clear();
            panel = &s.create("challengesPanel");
            panel->SetActive(false);
            for (int k = 1; k <= 3; ++k) {
                GameObject& o = s.create("Slot" + std::to_string(k), panel);
                Slot& slot = slots[static_cast<size_t>(k - 1)];
                slot.texto = &o.AddComponent<engine::Text>();
                slot.contador = &s.create("Contador", &o).AddComponent<engine::Text>();
                // Adding the component before its slot number is set works because the panel is
                // still inactive: the number is read once the panel opens. One case below relies
                // on this to give a slot the number 4.
                slot.qc = &o.AddComponent<questController>();
                slot.qc->casilla = k;
            }
        });
        // Asked before loadScene, which would change the answer. With a scene already active the
        // new one takes over in the next frame, so without that frame panel and slots would still
        // point into the old scene.
        const bool swap = eng.hasActiveScene();
        eng.loadScene("Menu");
        if (swap)
            frames(1);
    }
    // Opens the panel and lets the slots start.
    void openPanel() {
        panel->SetActive(true);
        frames(1);
    }
    void openMenu() {
        loadMenu();
        openPanel();
    }

    Slot& slot(int casilla) { return slots[static_cast<size_t>(casilla - 1)]; }
    // A missing key reads as -1, which is no slot state and no challenge number used here, so it
    // cannot pass for a stored 0, 1 or 2.
    int stored(std::string_view key) const { return prefs->getInt(key, -1); }
    // Empties the store between the rounds of a test, so that the next menu does not load what the
    // last one drew. The list and the random generator are untouched.
    void clearStore() {
        for (const auto& [key, value] : prefs->entries())
            prefs->deleteKey(key);
    }
    // Puts a challenge in a slot: estado 1 is in progress, 2 completed. Progress is stored per
    // challenge, not per slot, so the caller writes save::Mision itself. The slot must be 1 to 3,
    // as it indexes the arrays unchecked.
    void hold(int casilla, int estado, int mision) {
        const save::IntKey estados[] = {save::Casilla_1, save::Casilla_2, save::Casilla_3};
        const save::IntKey misiones[] = {save::PrimeraMision, save::SegundaMision,
                                         save::TerceraMision};
        prefs->setInt(estados[casilla - 1].name, estado);
        prefs->setInt(misiones[casilla - 1].name, mision);
    }
    static bool inList(int n) {
        return std::ranges::find(menuController::list, n) != menuController::list.end();
    }
    void expectShown(int casilla, std::string_view descripcion, std::string_view contador,
                     engine::Color color) {
        SCOPED_TRACE("slot " + std::to_string(casilla));
        const Slot& s = slot(casilla);
        EXPECT_EQ(s.texto->text, descripcion);
        EXPECT_EQ(s.contador->text, contador);
        for (const engine::Text* label : {s.texto, s.contador}) {
            EXPECT_EQ(label->color, color);
            EXPECT_FLOAT_EQ(label->alpha, 1.0f);
        }
    }

    GameObject* panel = nullptr;
    std::array<Slot, 3> slots{};
};

// Indexed by slot number minus one, so slot 3 is at index 2.
const save::IntKey kEstados[] = {save::Casilla_1, save::Casilla_2, save::Casilla_3};
const save::IntKey kMisiones[] = {save::PrimeraMision, save::SegundaMision, save::TerceraMision};

// Each seed starts from an empty store, so all three slots must draw. A set of the drawn numbers
// has three members only if no two slots drew the same one.
TEST_F(ChallengeSlotsTest, FreshStoreDrawsThreeDifferentChallengesFromTheFirstSix) {
    bool sawChallengeOne = false;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        clearStore();
        eng.random().setSeed(seed);
        openMenu();
        std::set<int> drawn;
        for (int k = 1; k <= 3; ++k) {
            const int n = stored(kMisiones[k - 1].name);
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 6);
            drawn.insert(n);
            EXPECT_EQ(stored(kEstados[k - 1].name), 1);
            EXPECT_EQ(stored(save::myList(n)), 1);
            const auto& m = challenges::mision(n);
            expectShown(k, m.descripcion, "(0/" + std::to_string(m.total) + ")", kWhite);
            // A count written out in full, so that one total is checked against a known value and
            // not just against the catalogue the slot itself reads.
            if (n == 1) {
                EXPECT_EQ(slot(k).contador->text, "(0/3)");
                sawChallengeOne = true;
            }
        }
        EXPECT_EQ(drawn.size(), 3u);
    }
    // Without this the written-out count above could go unchecked if no seed ever drew challenge
    // 1.
    EXPECT_TRUE(sawChallengeOne);
}

// Loading trusts the progress over the stored state. Challenge 9 at 80 of 80 becomes state 2 with
// progress 100, the completed marker; challenge 7 at 12 of 99 goes back from state 2 to 1. The
// count shown stops at the target, so 5 of 3 reads (3/3).
TEST_F(ChallengeSlotsTest, LoadedChallengeIsCheckedShownAndItsStateWritten) {
    struct Case {
        int mision;
        int estadoAntes;
        int progreso;
        const char* contador;
        bool completado;
        int progresoDespues;
    };
    const Case cases[] = {
        {9, 1, 80, "(80/80)", true, 100},  // reached its target during a run
        {7, 1, 12, "(12/99)", false, 12},
        {7, 2, 12, "(12/99)", false, 12},  // a state that disagrees with the progress follows it
        {1, 1, 5, "(3/3)", true, 100},     // past the target
        {1, 1, 2, "(2/3)", false, 2},
        {3, 2, 100, "(1/1)", true, 100},  // the marker is never shown
        {10, 2, 101, "(40/40)", true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("challenge " + std::to_string(c.mision) + " at " + std::to_string(c.progreso));
        clearStore();
        hold(2, c.estadoAntes, c.mision);
        prefs->setInt(save::Mision(c.mision), c.progreso);
        openMenu();
        expectShown(2, challenges::mision(c.mision).descripcion, c.contador,
                    c.completado ? kGrey : kWhite);
        EXPECT_EQ(stored(save::Casilla_2.name), c.completado ? 2 : 1);
        EXPECT_EQ(stored(save::SegundaMision.name), c.mision);
        EXPECT_EQ(stored(save::Mision(c.mision)), c.progresoDespues);
        // The case never set this key: loading a challenge marks it as listed.
        EXPECT_EQ(stored(save::myList(c.mision)), 1);
        EXPECT_TRUE(inList(c.mision));
        // The empty slots drew around it.
        EXPECT_NE(stored(save::PrimeraMision.name), c.mision);
        // Without the second skin, draws end at 6, so it is the cases holding 1 or 3 that could
        // collide with a neighbour's draw.
        EXPECT_NE(stored(save::TerceraMision.name), c.mision);
    }
}

// The numbers lie on both sides of the catalogue's 1 to 17. The slot keeps its number and falls
// back to state 1, but no per-challenge key is created for a challenge that does not exist.
TEST_F(ChallengeSlotsTest, NumberOutsideTheCatalogueShowsAnEmptyCount) {
    for (int n : {0, 18, 25, -3}) {
        SCOPED_TRACE("challenge " + std::to_string(n));
        clearStore();
        hold(1, 2, n);
        openMenu();
        expectShown(1, "", "(0/0)", kWhite);
        EXPECT_EQ(stored(save::Casilla_1.name), 1);
        EXPECT_EQ(stored(save::PrimeraMision.name), n);
        EXPECT_FALSE(prefs->hasKey("myList_" + std::to_string(n)));
        EXPECT_FALSE(prefs->hasKey("Mision_" + std::to_string(n)));
        // The other slots are not disturbed.
        EXPECT_EQ(stored(save::Casilla_2.name), 1);
        EXPECT_EQ(stored(save::Casilla_3.name), 1);
    }
}

// A slot with a state but no challenge number counts as filled, so it does not draw. The 0 it puts
// in the list blocks nothing, as draws start at 1.
TEST_F(ChallengeSlotsTest, MissingChallengeKeyLoadsChallengeZero) {
    prefs->setInt(save::Casilla_3.name, 2);
    openMenu();
    expectShown(3, "", "(0/0)", kWhite);
    EXPECT_EQ(stored(save::Casilla_3.name), 1);
    EXPECT_TRUE(inList(0));
}

TEST_F(ChallengeSlotsTest, DrawRangeWidensWithTheSecondSkin) {
    struct Case {
        int masDeUnaSkin;
        int highest;
    };
    // Only the value 1 widens the range; 2 counts as no second skin.
    for (const Case c : {Case{0, 6}, Case{1, 17}, Case{2, 6}}) {
        SCOPED_TRACE("masDeUnaSkin " + std::to_string(c.masDeUnaSkin));
        openMenu();
        prefs->setInt(save::masDeUnaSkin.name, c.masDeUnaSkin);
        std::set<int> seen;
        // With 17 numbers, 3000 draws leave practically no chance of missing one. Lowest, highest
        // and number of distinct values together then prove that every number between them can
        // come up.
        for (int i = 0; i < 3000; ++i) {
            slot(1).qc->ElegirRand();
            seen.insert(slot(1).qc->randNum);
        }
        EXPECT_EQ(*seen.begin(), 1);
        EXPECT_EQ(*seen.rbegin(), c.highest);
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.highest));
    }
}

TEST_F(ChallengeSlotsTest, EveryRedrawForANumberInTheListLogsOneLine) {
    // The second list leaves 6 alone free, so it forces the most redraws; the third holds 2 twice,
    // which must not count as two hits for one draw.
    const std::vector<std::vector<int>> lists = {{}, {1, 2, 3, 4, 5}, {2, 2, 4}, {6, 1}};
    openMenu();
    for (const auto& inUse : lists) {
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(inUse.size()) +
                         " in use");
            eng.random().setSeed(seed);
            // Replaces the list after the menu has opened, as the slots put their own three
            // numbers in it.
            menuController::list = inUse;
            engine::log::clearCaptured();
            // The same stream of draws, to know how many of them hit the list.
            engine::Random twin = eng.random();
            // The upper bound is exclusive, so this draws 1 to 6, as the slot does without the
            // second skin. The twin must be copied after seeding and before GenerarMision, or the
            // two streams would part.
            int expected = twin.range(1, 7);
            int redraws = 0;
            while (std::ranges::find(inUse, expected) != inUse.end()) {
                expected = twin.range(1, 7);
                ++redraws;
            }
            slot(1).qc->GenerarMision();
            EXPECT_EQ(slot(1).qc->numeroMision, expected);
            EXPECT_EQ(engine::log::count("elegir otro rand"), redraws);
            EXPECT_EQ(menuController::list.size(), inUse.size() + 1);
            EXPECT_EQ(menuController::list.back(), expected);
            EXPECT_EQ(stored(save::myList(expected)), 1);
        }
    }
}

// Random redraws are limited to 64; after that the slot still has to find the free number. All 17
// numbers but 11 are in use, so each draw misses with a chance of 16 in 17.
TEST_F(ChallengeSlotsTest, LongRunOfRedrawsEndsOnTheOneFreeNumber) {
    openMenu();
    prefs->setInt(save::masDeUnaSkin.name, 1);
    std::vector<int> inUse;
    for (int n = 1; n <= 17; ++n)
        if (n != 11)
            inUse.push_back(n);
    // A seed whose draws would hit the list more than 64 times running.
    uint64_t seed = 0;
    for (uint64_t s = 1; s < 5000 && seed == 0; ++s) {
        engine::Random twin(s);
        int hits = 0;
        // Stops at 65 hits: the first draw and all 64 redraws landing on numbers in use. About one
        // seed in fifty does this, so the search ends long before 5000.
        while (hits <= 64 && twin.range(1, 18) != 11)
            ++hits;
        if (hits > 64)
            seed = s;
    }
    // Seed 0 means none was found, and the rest would then not reach the limit it is meant to
    // test.
    ASSERT_NE(seed, 0u);
    eng.random().setSeed(seed);
    menuController::list = inUse;
    engine::log::clearCaptured();
    slot(2).qc->GenerarMision();
    EXPECT_EQ(slot(2).qc->numeroMision, 11);
    EXPECT_EQ(engine::log::count("elegir otro rand"), 64);
    EXPECT_EQ(stored(save::myList(11)), 1);
}

// With nothing free the draw must end at once: no redraw is logged, and the slot's challenge, its
// label and the list stay as they were. Both ranges are tried, 1 to 6 and 1 to 17.
TEST_F(ChallengeSlotsTest, DrawWithEveryNumberInUseEndsAndKeepsTheSlot) {
    for (int masDeUnaSkin : {0, 1}) {
        SCOPED_TRACE("masDeUnaSkin " + std::to_string(masDeUnaSkin));
        clearStore();
        openMenu();
        prefs->setInt(save::masDeUnaSkin.name, masDeUnaSkin);
        const int held = slot(1).qc->numeroMision;
        const std::string shown = slot(1).contador->text;
        menuController::list.clear();
        for (int n = 1; n <= (masDeUnaSkin == 1 ? 17 : 6); ++n)
            menuController::list.push_back(n);
        const auto before = menuController::list;
        engine::log::clearCaptured();
        slot(1).qc->GenerarMision();
        EXPECT_EQ(slot(1).qc->numeroMision, held);
        EXPECT_EQ(slot(1).contador->text, shown);
        EXPECT_EQ(menuController::list, before);
        EXPECT_EQ(engine::log::count("elegir otro rand"), 0);
    }
}

TEST_F(ChallengeSlotsTest, EmptySlotWithEveryNumberInUseStaysEmpty) {
    hold(1, 1, 4);
    // Loading and opening are split because the scene's builder clears the list; numbers put in it
    // earlier would be lost, and later the slots would already have drawn.
    loadMenu();
    // Together with the 4 that slot 1 loads, this uses up the whole range of 1 to 6, so slots 2
    // and 3 must leave no keys behind.
    menuController::list = {1, 2, 3, 5, 6};  // drawn earlier in this visit
    openPanel();
    EXPECT_EQ(stored(save::Casilla_1.name), 1);
    EXPECT_EQ(stored(save::PrimeraMision.name), 4);
    for (int k : {2, 3}) {
        EXPECT_FALSE(prefs->hasKey(kEstados[k - 1].name));
        EXPECT_FALSE(prefs->hasKey(kMisiones[k - 1].name));
    }
    // The next visit starts with an empty list and fills them.
    openMenu();
    EXPECT_EQ(stored(save::Casilla_2.name), 1);
    EXPECT_EQ(stored(save::Casilla_3.name), 1);
}

TEST_F(ChallengeSlotsTest, EmptySlotTakesAChallengeNotYetCompleted) {
    for (uint64_t seed = 1; seed <= 15; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        clearStore();
        eng.random().setSeed(seed);
        // Progress 100 marks 1 to 5 as completed, which leaves 6 as the one open challenge in the
        // range.
        for (int n = 1; n <= 5; ++n)
            prefs->setInt(save::Mision(n), 100);
        openMenu();
        EXPECT_EQ(stored(save::PrimeraMision.name), 6);
        EXPECT_EQ(stored(save::Casilla_1.name), 1);
        expectShown(1, challenges::mision(6).descripcion, "(0/2)", kWhite);
        // Nothing still to do was left for the others: they keep a completed draw.
        for (int k : {2, 3}) {
            const int n = stored(kMisiones[k - 1].name);
            // Checked before the number is used to look up the catalogue.
            ASSERT_TRUE(challenges::esMision(n));
            EXPECT_EQ(stored(kEstados[k - 1].name), 2);
            const std::string total = std::to_string(challenges::mision(n).total);
            expectShown(k, challenges::mision(n).descripcion, "(" + total + "/" + total + ")",
                        kGrey);
        }
    }
}

// The method's name picks the slot whose challenge is raised; the object it is called on is the
// one redrawn. Slot 2 raising slot 1 moves challenge 7 from 12 to 13, yet slot 2 still shows its
// own (3/10).
TEST_F(ChallengeSlotsTest, AddOneRaisesTheNamedSlotsChallengeAndRedrawsTheCaller) {
    using Op = void (questController::*)();
    struct Case {
        int caller;
        Op op;
        int mision;
        int progresoDespues;
        const char* contadorCaller;
    };
    // In the last two cases challenge 8 goes from 100 to 101. Called from slot 2 it stays there,
    // as the caller checks its own challenge; called from slot 3 the check brings it back to 100.
    const Case cases[] = {
        {2, &questController::SumarPrimera, 7, 13, "(3/10)"},
        {1, &questController::SumarPrimera, 7, 13, "(13/99)"},
        {2, &questController::SumarSegunda, 2, 4, "(4/10)"},
        {2, &questController::SumarTercera, 8, 101, "(3/10)"},  // past the marker
        {3, &questController::SumarTercera, 8, 100, "(3/3)"},   // and written back by the check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("caller " + std::to_string(c.caller) + ", challenge " +
                     std::to_string(c.mision));
        clearStore();
        hold(1, 1, 7);
        prefs->setInt(save::Mision(7), 12);
        hold(2, 1, 2);
        prefs->setInt(save::Mision(2), 3);
        hold(3, 2, 8);
        prefs->setInt(save::Mision(8), 100);
        openMenu();
        (slot(c.caller).qc->*c.op)();
        EXPECT_EQ(stored(save::Mision(c.mision)), c.progresoDespues);
        EXPECT_EQ(slot(c.caller).contador->text, c.contadorCaller);
    }
}

TEST_F(ChallengeSlotsTest, AddOneForASlotHoldingNoChallengeWritesNothing) {
    hold(1, 1, 0);
    openMenu();
    // Taken after the menu opens, since the empty slots' draws write to the store. Comparing every
    // entry also catches a stray key for challenge 0.
    const auto before = prefs->entries();
    slot(2).qc->SumarPrimera();
    EXPECT_EQ(prefs->entries(), before);
}

TEST_F(ChallengeSlotsTest, SlotNumberOutsideOneToThreeDoesNothing) {
    loadMenu();
    // Set between loading and opening, before the slot first reads its number.
    slot(2).qc->casilla = 4;
    openPanel();
    EXPECT_FALSE(prefs->hasKey("Casilla_4"));
    EXPECT_EQ(slot(2).qc->numeroMision, 0);
    EXPECT_EQ(slot(2).contador->text, "");
    EXPECT_EQ(stored(save::Casilla_1.name), 1);
    EXPECT_EQ(stored(save::Casilla_3.name), 1);
    // Slots 1 and 3 add one number each; the misnumbered slot adds none.
    EXPECT_EQ(menuController::list.size(), 2u);
}

TEST_F(ChallengeSlotsTest, WakingSlotSetsTheChallengeCount) {
    // The count is static, so an earlier test may have left 17 in it; zero makes sure that this
    // opening sets it.
    questController::cantidadMisiones = 0;
    openMenu();
    EXPECT_EQ(questController::cantidadMisiones, 17);
}

}  // namespace
