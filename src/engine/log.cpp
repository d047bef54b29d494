#include "engine/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace engine::log {
namespace {

struct State {
    std::vector<Line> lines;
    std::shared_ptr<spdlog::logger> out;
};

State& state() {
    static State s;
    return s;
}

void write(Level level, std::string_view text) {
    State& s = state();
    // Bound the capture so a day-long soak does not grow without end.
    if (s.lines.size() >= 8192) {
        s.lines.erase(s.lines.begin(), s.lines.begin() + 4096);
    }
    s.lines.push_back({level, std::string(text)});
    if (s.out) {
        if (level == Level::Info) {
            s.out->info("{}", text);
        } else {
            s.out->warn("{}", text);
        }
    }
}

}  // namespace

void info(std::string_view text) {
    write(Level::Info, text);
}
void warn(std::string_view text) {
    write(Level::Warning, text);
}

bool setTarget(const std::string& target) {
    State& s = state();
    try {
        std::shared_ptr<spdlog::logger> next;
        if (target.empty() || target == "-") {
            next = std::make_shared<spdlog::logger>(
                "underrun", std::make_shared<spdlog::sinks::stderr_sink_st>());
        } else {
            // spdlog would make missing folders; a log path names a file in a folder that exists.
            // A pipe is opened without waiting first, and held open meanwhile, so that opening
            // it again finds the reader there (one with no reader is refused).
            const int probe = ::open(target.c_str(),
                                     O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
            if (probe < 0)
                return false;
            std::shared_ptr<spdlog::sinks::basic_file_sink_st> sink;
            try {
                sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(target, true);
            } catch (...) {
                ::close(probe);
                throw;
            }
            ::close(probe);
            next = std::make_shared<spdlog::logger>("underrun", sink);
        }
        next->set_pattern("[%l] %v");
        next->flush_on(spdlog::level::info);
        // Without a log of its own a player still sees what went wrong: warnings only.
        if (target.empty()) {
            next->set_level(spdlog::level::warn);
        }
        s.out = next;
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

const std::vector<Line>& captured() {
    return state().lines;
}
void clearCaptured() {
    state().lines.clear();
}

int count(std::string_view text) {
    const auto& lines = state().lines;
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.text == text; }));
}

}  // namespace engine::log
