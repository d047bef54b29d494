// Saved state that this game never wrote: every key with a value of the wrong type, out of its
// range, negative, huge; "ultimoDia" texts that do not read back. The whole game is played over
// it headless: the menu with its skin selector and challenge panels, then a run, then the menu
// again. It must start, play, write only values of its own, and never index outside a table
// (these cases run under AddressSanitizer in the asan build).
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "challenges/questController.h"
#include "dev/Autopilot.h"
#include "engine/calendar.h"
#include "engine/ui.h"
#include "engine_fixture.h"
#include "menu/menuController.h"
#include "run/sceneController.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "save/Stats.h"
#include "scenes/scenes.h"

namespace {

using Value = std::variant<int, std::string>;

struct Case {
    std::string key;
    Value value;
    // A second key the first one is read with (a slot's challenge is read only while its state
    // says it holds one; progress counts only for a challenge that was drawn).
    std::optional<std::pair<std::string, int>> companion;
};

std::string valueName(const Value& v);

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.key << " = " << valueName(c.value);
    if (const auto* text = std::get_if<std::string>(&c.value))
        *os << " \"" << text->substr(0, 40) << "\"";
    if (c.companion)
        *os << " with " << c.companion->first << " = " << c.companion->second;
}

std::string valueName(const Value& v) {
    if (const int* i = std::get_if<int>(&v)) {
        if (*i == INT_MIN)
            return "IntMin";
        if (*i == INT_MAX)
            return "IntMax";
        return *i < 0 ? "Minus" + std::to_string(-*i) : std::to_string(*i);
    }
    return "Text";
}

std::vector<Case> cases() {
    const std::vector<Value> bad = {
        std::string("12abc"), -1, 0, 2, 3, 7, 18, 101, INT_MIN, INT_MAX};
    std::vector<Case> out;
    const save::IntKey plain[] = {save::HighScore,      save::HasPlayed,       save::VecesPerdido,
                                  save::Sonido,         save::Musica,          save::Skin,
                                  save::skinsBrillando, save::questsBrillando, save::masDeUnaSkin,
                                  save::Casilla_1,      save::Casilla_2,       save::Casilla_3};
    for (const auto& k : plain)
        for (const auto& v : bad)
            out.push_back({std::string(k.name), v, std::nullopt});
    const std::pair<save::IntKey, save::IntKey> slots[] = {{save::PrimeraMision, save::Casilla_1},
                                                           {save::SegundaMision, save::Casilla_2},
                                                           {save::TerceraMision, save::Casilla_3}};
    for (const auto& [mision, casilla] : slots)
        for (int state : {1, 2})
            for (const auto& v : bad)
                out.push_back({std::string(mision.name), v,
                               std::make_pair(std::string(casilla.name), state)});
    for (int n : {1, 7, 10, 11, 17}) {
        for (const auto& v : bad) {
            out.push_back({save::Mision(n), v, std::make_pair(save::myList(n), 1)});
            out.push_back({save::myList(n), v, std::make_pair(save::Mision(n), 100)});
        }
    }
    const std::string texts[] = {"",
                                 "yesterday",
                                 "2026-01-02",
                                 "13/01/2026 00:00:00",
                                 "02/30/2026 00:00:00",
                                 "00/00/0000 00:00:00",
                                 "12/31/9999 23:59:59",
                                 "01/01/0001 00:00:0",
                                 "01/01/10000 00:00:00",
                                 "-1/01/2026 00:00:00",
                                 "01/02/2026 00:00:00 trailing",
                                 std::string(100000, '9'),
                                 std::string("01/02/2026\0 00:00:00", 20),
                                 "\xff\xfe\x80 not text"};
    for (const auto& t : texts)
        out.push_back({std::string(save::ultimoDia.name), t, std::nullopt});
    out.push_back({std::string(save::ultimoDia.name), 20260102, std::nullopt});
    // The statistics: their counts (two kinds of death stand for all, read alike) and the
    // recent runs' text.
    const std::string stats[] = {
        std::string(save::StatsRuns.name), std::string(save::StatsDistance.name),
        std::string(save::StatsSeconds.name), std::string(save::kDeaths[0].key),
        std::string(save::kDeaths[7].key)};
    for (const auto& k : stats)
        for (const auto& v : bad)
            out.push_back({k, v, std::nullopt});
    const std::string recent[] = {"",
                                  "1 2 x 3",
                                  "-5 -6",
                                  "2147483647 2147483647 2147483647",
                                  "99999999999999999999 7",
                                  std::string(100000, '9'),
                                  "\xff\xfe\x80 not text"};
    for (const auto& t : recent)
        out.push_back({std::string(save::StatsRecent.name), t, std::nullopt});
    out.push_back({std::string(save::StatsRecent.name), 12, std::nullopt});
    return out;
}

// Every key the game may write.
bool isGameKey(const std::string& key) {
    static const std::set<std::string> keys = [] {
        std::set<std::string> k;
        for (const auto& i : {save::HighScore, save::HasPlayed, save::VecesPerdido, save::Sonido,
                              save::Musica, save::Skin, save::skinsBrillando, save::questsBrillando,
                              save::masDeUnaSkin, save::Casilla_1, save::Casilla_2, save::Casilla_3,
                              save::PrimeraMision, save::SegundaMision, save::TerceraMision})
            k.insert(std::string(i.name));
        k.insert(std::string(save::ultimoDia.name));
        for (const auto& i : {save::StatsRuns, save::StatsDistance, save::StatsSeconds})
            k.insert(std::string(i.name));
        k.insert(std::string(save::StatsRecent.name));
        for (const auto& d : save::kDeaths)
            k.insert(std::string(d.key));
        for (int n = 1; n <= save::challengeCount; ++n) {
            k.insert(save::Mision(n));
            k.insert(save::myList(n));
        }
        return k;
    }();
    return keys.count(key) > 0;
}

class HostileStateTest : public testsupport::EngineTest,
                         public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        save::flags = {};
        eng.calendar().setToday(2026, 3, 14);
        scenes::Settings settings;
        settings.bot = dev::addAutopilot;
        scenes::registerScenes(eng, settings);
    }
    void set(const std::string& key, const Value& v) {
        if (const int* i = std::get_if<int>(&v))
            prefs->setInt(key, *i);
        else
            prefs->setString(key, std::get<std::string>(v));
    }
    // Taps the control when it is on show, as a finger would.
    void tap(const std::string& name) {
        engine::Selectable* control = eng.ui().findControl(name);
        if (!control)
            return;
        const engine::Rect r = control->gameObject().GetComponent<engine::RectTransform>()->rect();
        const engine::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        eng.pushPointer(engine::PlatformEvent::Type::PointerDown, 2, centre);
        frames(1);
        eng.pushPointer(engine::PlatformEvent::Type::PointerUp, 2, centre);
        frames(1);
        seconds(0.8);  // a panel's slide ends before the next control answers
    }
    void key(engine::Key k) {
        eng.pushKey(k, true);
        frames(1);
        eng.pushKey(k, false);
        frames(1);
    }
    // The menu with every panel: skins (both pages, every skin), challenges, how-to (both pages),
    // stats; then play.
    void throughTheMenu() {
        seconds(1.5);
        ASSERT_EQ(eng.activeSceneName(), "Menu");
        tap("MostrarCharSelect");
        for (const char* c : {"Perso1", "Perso2", "Perso3", "ChRightArrow", "Perso4", "Perso5",
                              "Perso6", "ChLeftArrow", "GoBack"})
            tap(c);
        tap("MostrarQuests");
        tap("GoBack");
        tap("MostrarInfo");
        tap("MostrarInfoMap");
        tap("CerrarInfoMap");
        tap("howToMore");
        tap("howToBack");
        tap("GoBack");
        tap("MostrarStats");
        tap("GoBack");
        tap("MenuTocado");
        seconds(2);
    }
};

TEST_P(HostileStateTest, TheGameStartsPlaysAndWritesOnlyItsOwnValues) {
    const Case& c = GetParam();
    if (c.companion)
        prefs->setInt(c.companion->first, c.companion->second);
    set(c.key, c.value);
    const int storedHigh = prefs->getInt("HighScore", 0);

    // Straight into a run first, as `--scene Run` starts, then the menu.
    eng.loadScene("Run");
    tap("CerrarInfo");
    seconds(4);
    auto first = scenes::runReport(eng.scene());
    ASSERT_TRUE(first);
    const int* asGiven = std::get_if<int>(&c.value);
    if (c.key == "Skin" && (!asGiven || *asGiven < 1 || *asGiven > 6)) {
        EXPECT_EQ((*first)["skin"], "default") << "an unknown skin keeps the default look";
    }
    key(engine::Key::Escape);
    seconds(2);
    throughTheMenu();
    ASSERT_EQ(eng.activeSceneName(), "Run") << "the play button did not lead to a run";
    tap("CerrarInfo");  // shown on a first run
    seconds(12);
    auto report = scenes::runReport(eng.scene());
    ASSERT_TRUE(report);
    EXPECT_GT((*report)["x"].get<double>(), 20) << report->dump();
    tap("botonDePausa");
    tap("QuitarPausa");
    seconds(3);
    key(engine::Key::Escape);
    seconds(2);
    EXPECT_EQ(eng.activeSceneName(), "Menu");
    throughTheMenu();

    // What the Parts say about the values they cover.
    EXPECT_FALSE(prefs->hasKey("VecesPerdido")) << "the menu deletes the count when it starts";
    const int* given = std::get_if<int>(&c.value);
    if (c.key == "Sonido" || c.key == "Musica") {
        // Written back as 1 when it read 1 (a text reads as the default 1), else as 0.
        EXPECT_EQ(prefs->getInt(c.key, -99), given ? 0 : 1);
    }
    if (c.key == "Skin") {
        // The selector stores only skins that exist.
        EXPECT_GE(prefs->getInt("Skin", 1), 1);
        EXPECT_LE(prefs->getInt("Skin", 1), 6);
    }
    if (c.key == "HighScore" && given) {
        EXPECT_GE(prefs->getInt("HighScore", 0), storedHigh) << "the high score fell";
    }
    if (c.key.starts_with("Casilla_")) {
        const int state = prefs->getInt(c.key, -99);
        EXPECT_TRUE(state == 1 || state == 2) << c.key << " = " << state;
    }
    if (c.key == "ultimoDia" &&
        !engine::Calendar::parse(prefs->getString("ultimoDia", "")).has_value()) {
        ADD_FAILURE() << "an unreadable last day was left as it was: "
                      << prefs->getString("ultimoDia", "").substr(0, 80);
    }
    // The game writes only its own keys, each of its own type, and slot challenges that exist.
    for (const auto& [key, value] : prefs->entries()) {
        if (key == c.key && value == c.value)
            continue;  // left as it was
        EXPECT_TRUE(isGameKey(key)) << "wrote an unknown key " << key;
        EXPECT_EQ(std::holds_alternative<std::string>(value),
                  key == "ultimoDia" || key == "StatsRecent")
            << key;
    }
    // A slot given a state but no challenge shows challenge 0 for good, as designed; the slots
    // left alone hold challenges of the catalogue.
    const bool slotsTouched = c.key.starts_with("Casilla_") || c.key.ends_with("Mision");
    for (const char* slot : {"PrimeraMision", "SegundaMision", "TerceraMision"}) {
        const int n = prefs->getInt(slot, 0);
        if (!slotsTouched) {
            EXPECT_TRUE(n >= 1 && n <= save::challengeCount) << slot << " = " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(KeysTimesBadValues, HostileStateTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.key;
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name + "_" + valueName(info.param.value) + "_" +
                                    std::to_string(info.index);
                         });

}  // namespace
