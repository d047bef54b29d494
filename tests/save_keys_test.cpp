/*
 * Checks how the save keys map to entries in a preferences store and which values come back when
 * an entry is absent, odd or unusable. Values go in either through the save functions or directly
 * under literal names, which stands for a store holding something unexpected, and are then read
 * through the save functions. A case that writes opens a store of its own, so nothing it leaves
 * behind can change the result of the next one.
 */
#include "save/SaveKeys.h"

#include "engine/calendar.h"
#include "engine/platform.h"
#include "engine/prefs.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using engine::Calendar;

TEST(SaveKeysTest, FreshStoreReadsTheDocumentedDefaults) {
    struct Case {
        save::IntKey key;
        const char* name;
        int def;
    };
    // Names and defaults are spelled out again here rather than taken from the keys, so a change
    // to either fails the test. A renamed key would no longer find a value stored under its old
    // name.
    const Case cases[] = {
        {save::HighScore, "HighScore", 0},
        {save::HasPlayed, "HasPlayed", 0},
        {save::VecesPerdido, "VecesPerdido", 0},
        {save::Sonido, "Sonido", 1},
        {save::Musica, "Musica", 1},
        {save::Skin, "Skin", 1},
        {save::skinsBrillando, "skinsBrillando", 0},
        {save::questsBrillando, "questsBrillando", 0},
        {save::masDeUnaSkin, "masDeUnaSkin", 0},
        {save::ReducedMotion, "ReducedMotion", 0},
        {save::Casilla_1, "Casilla_1", 0},
        {save::Casilla_2, "Casilla_2", 0},
        {save::Casilla_3, "Casilla_3", 0},
        {save::PrimeraMision, "PrimeraMision", 0},
        {save::SegundaMision, "SegundaMision", 0},
        {save::TerceraMision, "TerceraMision", 0},
        {save::WindowFullscreen, "WindowFullscreen", 0},
        {save::WindowWidth, "WindowWidth", 1280},
        {save::WindowHeight, "WindowHeight", 720},
        {save::WindowX, "WindowX", 0},
        {save::WindowY, "WindowY", 0},
    };
    const auto prefs = engine::Prefs::open(":memory:");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key.name, c.name);
        EXPECT_EQ(save::read(*prefs, c.key), c.def);
    }
    // Challenge numbers start at 1, so the loop includes challengeCount itself.
    for (int n = 1; n <= save::challengeCount; ++n) {
        EXPECT_EQ(prefs->getInt(save::Mision(n), save::challengeKeyDefault), 0);
        EXPECT_EQ(prefs->getInt(save::myList(n), save::challengeKeyDefault), 0);
    }
}

TEST(SaveKeysTest, MissingLastDayParsesAsTheSmallestDateSoTheRefreshIsDue) {
    const auto prefs = engine::Prefs::open(":memory:");
    EXPECT_EQ(save::ultimoDia.name, "ultimoDia");
    const auto last = Calendar::parse(save::read(*prefs, save::ultimoDia));
    // Stops the test here if the default text is not a date, because the next lines dereference
    // the optional.
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(*last, Calendar::minValue());
    EXPECT_EQ(save::ultimoDia.def, Calendar::toText(Calendar::minValue()));
    // Compares today with the day after the stored one. With the smallest date as the stored day,
    // any later date passes, so a store with no entry counts as due.
    EXPECT_GE(Calendar().today(), Calendar::addDays(*last, 1));
}

TEST(SaveKeysTest, ChallengeKeysHaveNoLeadingZeros) {
    struct Case {
        int n;
        const char* mision;
        const char* myList;
    };
    // 1 and 7 would expose padding such as Mision_01, while 10 and 17 cover two digits.
    const Case cases[] = {
        {1, "Mision_1", "myList_1"},
        {7, "Mision_7", "myList_7"},
        {10, "Mision_10", "myList_10"},
        {17, "Mision_17", "myList_17"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(save::Mision(c.n), c.mision);
        EXPECT_EQ(save::myList(c.n), c.myList);
    }
}

TEST(SaveKeysTest, SoundIsOnOnlyWhenSonidoIsOne) {
    struct Case {
        const char* what;
        std::optional<int> sonido;  // nothing: the key is absent
        bool on;
    };
    // An absent key falls back to Sonido's default of 1 and so reads as on. The value 2 must read
    // as off, which rules out a plain non-zero test.
    const Case cases[] = {
        {"a fresh store", std::nullopt, true},
        {"switched on", 1, true},
        {"switched off", 0, false},
        {"a value this game never writes", 2, false},
    };
    for (const auto& c : cases) {
        const auto prefs = engine::Prefs::open(":memory:");
        // Tests whether a value is present, not what it is: a case holding 0 is still written, and
        // nullopt leaves the key absent.
        if (c.sonido)
            prefs->setInt(save::Sonido.name, *c.sonido);
        EXPECT_EQ(save::soundOn(*prefs), c.on) << c.what;
    }
}

// The numbers lie just outside the range: 0 is below the first challenge and 18 is one past 17. In
// a build with NDEBUG the macro merely runs the call and expects no death.
TEST(SaveKeysDeathTest, ChallengeNumbersOutsideTheCatalogueAreAProgrammerError) {
    EXPECT_DEBUG_DEATH(save::Mision(0), "");
    EXPECT_DEBUG_DEATH(save::myList(18), "");
}

}  // namespace

TEST(SaveKeysTest, TheWindowIsReadBackAsItWasWritten) {
    struct Case {
        const char* what;
        // Fields a case does not name keep the struct's own defaults, so the last two cases also
        // check that a window without a place comes back without one.
        engine::WindowPlacement written;
    } cases[] = {
        {"a window at a place",
         {.width = 800, .height = 600, .positioned = true, .x = 40, .y = 30}},
        {"full screen, over a window left of the main display",
         {.width = 1024,
          .height = 768,
          .positioned = true,
          .x = -1500,
          .y = 12,
          .fullscreen = true}},
        {"the smallest and the largest sizes", {.width = 64, .height = 4320}},
        {"the largest width", {.width = 7680, .height = 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto prefs = engine::Prefs::open(":memory:");
        save::writeWindow(*prefs, c.written);
        // Starts from the struct's defaults, not from the written value, so anything that differs
        // from them must have come out of the store.
        engine::WindowPlacement read;
        save::readWindow(*prefs, read);
        EXPECT_EQ(read, c.written);
    }
}

TEST(SaveKeysTest, AStoredWindowTheGameCannotUseLeavesTheDefault) {
    // Matches the default WindowWidth and WindowHeight, and has no place and no full screen.
    const engine::WindowPlacement base{.width = 1280, .height = 720};
    // The bad sizes sit one step outside those the round trip accepts: 63 against 64, 4321 against
    // 4320, 7681 against 7680. Size and place are each taken as a pair or not at all, so a lone
    // width of 800 must not produce 800 by 720. A stored place of 0, 0 still sets positioned, so
    // presence has to be checked apart from the value, since 0 is also the default.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> ints;
        std::vector<std::pair<const char*, const char*>> texts;
        engine::WindowPlacement want;
    } cases[] = {
        {"nothing stored", {}, {}, base},
        {"too narrow", {{"WindowWidth", 63}, {"WindowHeight", 600}}, {}, base},
        {"too tall", {{"WindowWidth", 800}, {"WindowHeight", 4321}}, {}, base},
        {"too wide", {{"WindowWidth", 7681}, {"WindowHeight", 600}}, {}, base},
        {"a width without a height", {{"WindowWidth", 800}}, {}, base},
        {"a height as text", {{"WindowWidth", 800}}, {{"WindowHeight", "600"}}, base},
        {"x without y", {{"WindowX", 10}}, {}, base},
        {"y as text", {{"WindowX", 10}}, {{"WindowY", "10"}}, base},
        {"full screen only as 1", {{"WindowFullscreen", 2}}, {}, base},
        {"full screen as text", {}, {{"WindowFullscreen", "1"}}, base},
        {"a place at 0, 0 is a place",
         {{"WindowX", 0}, {"WindowY", 0}},
         {},
         {.width = 1280, .height = 720, .positioned = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto prefs = engine::Prefs::open(":memory:");
        for (const auto& [key, value] : c.ints)
            prefs->setInt(key, value);
        // Texts go in through setString so that the stored type differs: "600" as text must not
        // pass for the number 600.
        for (const auto& [key, value] : c.texts)
            prefs->setString(key, value);
        engine::WindowPlacement read = base;
        save::readWindow(*prefs, read);
        EXPECT_EQ(read, c.want);
    }
}
