// src/menu: the statistics panel's figures and chart.
#include "menu/StatsBoard.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/text.h"
#include "engine/ui.h"

namespace {

// 12345 as "12,345".
std::string grouped(int value) {
    // Negative values count as zero, so the loop below never has a minus sign to step over.
    std::string digits = std::to_string(std::max(0, value));
    // Commas go in from the right, so the places further left stay valid: 1234567 has 7 digits,
    // gets a comma at 4 ("1234,567"), then at 1 ("1,234,567"). Stopping at 0 keeps a comma from
    // leading the text.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), 1, ',');
    return digits;
}

std::string twoDigits(int value) {
    std::string digits = std::to_string(value);
    if (value < 10)
        digits.insert(digits.begin(), '0');
    return digits;
}

}  // namespace

std::string StatsBoard::countText(int value) {
    // The division drops the remainder, so 1,999,999 reads "1M".
    return value <= 999'999 ? grouped(value) : grouped(value / 1'000'000) + "M";
}

std::string StatsBoard::metresText(int value) {
    return value <= 99'999 ? grouped(value) + " m" : grouped(value / 1000) + " km";
}

std::string StatsBoard::timeText(int seconds) {
    seconds = std::max(0, seconds);
    // 7500 seconds give 2 hours, 125 % 60 = 5 minutes and 0 seconds, written "2 h 05 min". From
    // one hour up the seconds are left out.
    const int hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
    if (hours >= 100)
        return grouped(hours) + " h";
    if (hours > 0)
        return std::to_string(hours) + " h " + twoDigits(minutes) + " min";
    if (minutes > 0)
        return std::to_string(minutes) + " min " + twoDigits(rest) + " s";
    return std::to_string(rest) + " s";
}

void StatsBoard::Awake() {
    assert(runs && distance && best && average && time && chart && bestLine && noRuns &&
           "the stats panel's builder wires its labels and chart");
    assert(std::all_of(deaths.begin(), deaths.end(), [](engine::Text* t) { return t; }) &&
           "a label for every kind of death");
    for (size_t i = 0; i < bars.size(); ++i)
        assert(bars[i] && bars[i]->GetComponent<engine::RectTransform>() && barFills[i] &&
               "a bar for every recent run");
}

void StatsBoard::show(const save::Stats& s) {
    runs->text = countText(s.runs);
    distance->text = metresText(s.distance);
    best->text = metresText(s.best);
    const auto mean = s.averageOfLastTen();
    // With no mean to show, a dash stands in for the figure.
    average->text = mean ? metresText(*mean) : "-";
    time->text = timeText(s.seconds);
    for (size_t i = 0; i < save::kDeathKinds; ++i)
        deaths[i]->text = countText(s.deaths[i]);

    // The copy lets layout() run again by itself when only the chart's size changes.
    stats_ = s;
    layout();
}

void StatsBoard::layout() {
    const save::Stats& s = stats_;
    // The chart's height in canvas units is what its bars may fill; the best stands at the top
    // unless a run shown went further (the best may come from a store older than these runs).
    scale_ = s.best;
    for (int m : s.recent)
        scale_ = std::max(scale_, m);
    const engine::Vec2 room = chart->sizeDelta;
    // Two thirds of a slot is bar and the rest is split between its sides: a slot of 30 gives a
    // bar of 20, starting 5 in.
    const float slot = room.x / float(bars.size()), width = slot * 2 / 3;
    // A scale of 0, with no best and no distance above 0, gives height 0 instead of dividing by
    // it.
    auto heightOf = [&](int m) { return scale_ > 0 ? room.y * float(m) / float(scale_) : 0.0f; };
    for (size_t i = 0; i < bars.size(); ++i) {
        engine::GameObject& bar = *bars[i];
        // Slots past the last recorded run are hidden, and skipped before s.recent is read at
        // their index.
        const bool shown = i < s.recent.size();
        bar.SetActive(shown);
        if (!shown)
            continue;
        const int m = s.recent[i];
        auto& rt = *bar.GetComponent<engine::RectTransform>();
        rt.anchoredPosition.x = slot * float(i) + (slot - width) / 2;
        // A run of a few metres still shows as a sliver on the floor.
        rt.sizeDelta = {width, std::max(heightOf(m), 16.0f)};
        // Several bars can take the best colour when runs tie or pass the best; with a best of 0
        // none does.
        const bool isBest = s.best > 0 && m >= s.best;
        barFills[i]->setColor(isBest ? bestColor : barColor);
    }
    const bool line = s.best > 0;
    bestLine->SetActive(line);
    // The line uses the same heightOf() as the bars, so it meets the top of a bar that equals the
    // best, unless that bar was raised to the minimum height.
    if (line)
        bestLine->GetComponent<engine::RectTransform>()->anchoredPosition.y = -heightOf(s.best);
    const bool none = s.recent.empty();
    noRuns->gameObject().SetActive(none);
}
