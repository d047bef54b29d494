// Info and warning log lines. The game writes a few fixed lines ("Pausado", ...); tests read
// them back through the capture below. Output goes to a file or to standard error; tests that
// never set a target print nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning };

struct Line {
    Level level;
    std::string text;
};

void info(std::string_view text);
void warn(std::string_view text);

// Where lines go besides the capture: "" = warnings only to standard error (the default),
// "-" = every line to standard error, else every line to a file at that path.
// Returns false (and keeps the old target) when the file cannot be opened.
bool setTarget(const std::string& target);

// The lines written since the last clear (the latest few thousand), in order. Used by tests.
const std::vector<Line>& captured();
void clearCaptured();
// Count of captured lines with exactly this text.
int count(std::string_view text);

}  // namespace engine::log
