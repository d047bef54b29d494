// src/save: the player's statistics, read from and added to the saved state.
#include "save/Stats.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "engine/prefs.h"

namespace save {
namespace {

int count(const engine::Prefs& prefs, std::string_view key) {
    return std::max(0, prefs.getInt(key, 0));
}

// a + b, held at the largest int; b is never negative.
int add(int a, long long b) {
    // The sum is made in 64 bits so that it passes INT_MAX before the cap brings it back:
    // add(2147483647, 1) stays 2147483647.
    return static_cast<int>(std::min<long long>(static_cast<long long>(a) + b, INT_MAX));
}

}  // namespace

std::optional<Death> deathOfLook(std::string_view look) {
    for (const DeathKind& k : kDeaths)
        if (k.look == look)
            return k.death;
    return std::nullopt;
}

std::optional<int> Stats::averageOfLastTen() const {
    if (recent.empty())
        return std::nullopt;
    // With 20 runs the loop starts at index 10; with 3 it starts at 0 and divides by 3.
    const size_t n = std::min<size_t>(recent.size(), 10);
    long long sum = 0;
    for (size_t i = recent.size() - n; i < recent.size(); ++i)
        sum += recent[i];
    // Halves round away from zero: runs of 10 and 11 give 10.5, so 11.
    return static_cast<int>(std::llround(static_cast<double>(sum) / static_cast<double>(n)));
}

std::vector<int> parseRecent(std::string_view text) {
    std::vector<int> runs;
    size_t at = 0;
    while (at < text.size()) {
        // For the last word find returns npos, which min turns into the end of the text.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        int value = 0;
        const auto [past, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        // A word counts only if from_chars consumes all of it: "120 7x -5 300" gives 120 and 300.
        // Doubled spaces make empty words, and numbers too large for an int set ec; both are
        // dropped.
        if (!word.empty() && ec == std::errc() && past == word.data() + word.size() && value >= 0)
            runs.push_back(value);
        at = end + 1;
    }
    // The oldest come first, so the surplus goes from the front: of 23 numbers the first 3 are
    // dropped.
    if (runs.size() > kRecentRuns)
        runs.erase(runs.begin(), runs.end() - kRecentRuns);
    return runs;
}

std::string formatRecent(const std::vector<int>& runs) {
    std::string text;
    for (int metres : runs) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(metres);
    }
    return text;
}

Stats readStats(const engine::Prefs& prefs) {
    Stats s;
    s.runs = count(prefs, StatsRuns.name);
    s.distance = count(prefs, StatsDistance.name);
    s.seconds = count(prefs, StatsSeconds.name);
    s.best = std::max(0, read(prefs, HighScore));
    s.recent = parseRecent(read(prefs, StatsRecent));
    for (size_t i = 0; i < kDeathKinds; ++i)
        s.deaths[i] = count(prefs, kDeaths[i].key);
    return s;
}

void recordRun(engine::Prefs& prefs, const RunRecord& run) {
    const Stats before = readStats(prefs);
    const int metres = std::max(0, run.metres);
    std::vector<int> recent = before.recent;
    recent.push_back(metres);
    // parseRecent has already capped the list at kRecentRuns, so one push leaves at most one to
    // remove.
    if (recent.size() > kRecentRuns)
        recent.erase(recent.begin());
    // llround has no defined result for NaN or infinity, so those count as 0 seconds, as do
    // negative times.
    const long long seconds =
        std::isfinite(run.seconds) && run.seconds > 0 ? std::llround(run.seconds) : 0;

    std::vector<std::pair<std::string, engine::Prefs::Value>> values = {
        {std::string(StatsRuns.name), add(before.runs, 1)},
        {std::string(StatsDistance.name), add(before.distance, metres)},
        {std::string(StatsSeconds.name), add(before.seconds, seconds)},
        {std::string(StatsRecent.name), formatRecent(recent)},
    };
    // Kinds that took no life are left out, so their keys stay untouched and add never gets a
    // negative amount here.
    for (size_t i = 0; i < kDeathKinds; ++i)
        if (run.deaths[i] > 0)
            values.emplace_back(std::string(kDeaths[i].key), add(before.deaths[i], run.deaths[i]));
    prefs.setMany(values);
}

}  // namespace save
