// The statistics panel's contents: the figures, the deaths by what caused them and a chart of
// the last runs' distances, shown from the store each time the panel opens.
#pragma once

#include <array>
#include <string>

#include "engine/scene.h"
#include "save/Stats.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

class StatsBoard : public engine::ComponentOf<StatsBoard> {
public:
    engine::Text* runs = nullptr;
    engine::Text* distance = nullptr;
    engine::Text* best = nullptr;
    engine::Text* average = nullptr;
    engine::Text* time = nullptr;
    std::array<engine::Text*, save::kDeathKinds> deaths{};
    // The chart: one bar a run, oldest on the left, in slots across the chart's width, each
    // standing on the chart's floor and as tall as its distance over the chart's scale; the best
    // distance's line across it.
    engine::RectTransform* chart = nullptr;
    std::array<engine::GameObject*, save::kRecentRuns> bars{};
    std::array<engine::Image*, save::kRecentRuns> barFills{};  // each bar's colour, inside its rim
    engine::GameObject* bestLine = nullptr;
    engine::Text* noRuns = nullptr;
    // Tints of a bar, and of the bar of a run that went as far as the best.
    engine::Color barColor{90, 200, 110, 255};
    engine::Color bestColor{255, 196, 60, 255};

    void Awake() override;
    // Fills the panel with these statistics.
    void show(const save::Stats& stats);
    // Lays the chart out again for its size as it is now (the canvas turned upright or back).
    void layout();

    // The figures as the panel writes them, short enough for their places at any value:
    // a count "12,345", past 999,999 "2,147M"; metres "12,345 m", past 99,999 "2,147,483 km";
    // a time "45 s", "3 min 20 s", "2 h 05 min", from 100 hours "596,523 h".
    static std::string countText(int value);
    static std::string metresText(int value);
    static std::string timeText(int seconds);

    // The tallest a bar stands: the larger of the best and the longest run shown (read by tests).
    int scale() const { return scale_; }

private:
    save::Stats stats_;
    int scale_ = 0;
};
