// The player's statistics, kept as keys of the saved state beside the others: runs played, the
// distance and time of them all, the last runs' distances and what ended each life of the
// runner. A store from before they were kept reads as no runs yet (its best is "HighScore").
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/SaveKeys.h"

namespace engine {
class Prefs;
}

namespace save {

// What ended a life of the runner: each hazard and walker look of the course, a cobweb that held
// it, a fall out of the world.
enum class Death { Spikes, Cactus, Crate, Lava, Creeper, Skeleton, Stuck, Fall };
inline constexpr size_t kDeathKinds = 8;

struct DeathKind {
    Death death;
    std::string_view key;    // its count's key
    std::string_view look;   // the course's name for it (an obstacle's or walker's look)
    std::string_view label;  // as the stats panel names it
};
inline constexpr std::array<DeathKind, kDeathKinds> kDeaths{{
    {Death::Spikes, "StatsDeathsSpikes", "spikes", "SPIKES"},
    {Death::Cactus, "StatsDeathsCactus", "cactus", "CACTI"},
    {Death::Crate, "StatsDeathsCrate", "crate", "CRATES"},
    {Death::Lava, "StatsDeathsLava", "lava", "LAVA"},
    {Death::Creeper, "StatsDeathsCreeper", "creeper", "CREEPERS"},
    {Death::Skeleton, "StatsDeathsSkeleton", "skeleton", "SKELETONS"},
    {Death::Stuck, "StatsDeathsStuck", "stuck", "STUCK"},
    {Death::Fall, "StatsDeathsFall", "fall", "FALLS"},
}};

// The death of an obstacle's, lava's or walker's look ("spikes", "lava", "skeleton"...), or none
// for a name the course does not use.
std::optional<Death> deathOfLook(std::string_view look);

// Runs that reached the end screen, their metres and seconds of play added up (each held at the
// largest int), and the last kRecentRuns runs' metres, oldest first, as decimal numbers with a
// space between them.
inline constexpr IntKey StatsRuns{"StatsRuns", 0};
inline constexpr IntKey StatsDistance{"StatsDistance", 0};
inline constexpr IntKey StatsSeconds{"StatsSeconds", 0};
inline constexpr TextKey StatsRecent{"StatsRecent", ""};
inline constexpr size_t kRecentRuns = 20;

struct Stats {
    int runs = 0;
    int distance = 0;
    int seconds = 0;
    int best = 0;             // "HighScore"
    std::vector<int> recent;  // oldest first, at most kRecentRuns
    std::array<int, kDeathKinds> deaths{};

    // The mean of the last ten runs (fewer when fewer were played), to the nearest metre; none
    // before a first run.
    std::optional<int> averageOfLastTen() const;
    int deathsBy(Death d) const { return deaths[static_cast<size_t>(d)]; }
};

// What one run adds: its metres, its seconds of play and the lives it lost, by what ended them.
struct RunRecord {
    int metres = 0;
    double seconds = 0;
    std::array<int, kDeathKinds> deaths{};
};

// The statistics as the store holds them. A negative count reads as 0, and the recent runs keep
// their well-formed numbers (a text mended by hand may hold others).
Stats readStats(const engine::Prefs& prefs);
// Adds the run to the statistics, every key written together (all or none of them lands).
void recordRun(engine::Prefs& prefs, const RunRecord& run);

// The recent runs' text read back, and written.
std::vector<int> parseRecent(std::string_view text);
std::string formatRecent(const std::vector<int>& runs);

}  // namespace save
