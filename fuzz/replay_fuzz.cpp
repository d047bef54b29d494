// Feeds arbitrary bytes to the replay reader. It must either name the file, line and fault, or
// give a replay that plays as it stands (events by frame up to the end, the first frame timed)
// and that writes back to text reading as the same replay.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/replay.h"
#include "fuzz_check.h"

using app::Replay;
using app::ReplayEvent;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    if (!app::parseReplay(text, "fuzz.replay", "1.0.0", replay, error)) {
        require(error.rfind("fuzz.replay:", 0) == 0, "message names the file and line");
        require(error.find('\n') == std::string::npos, "message is one line");
        return 0;
    }
    require(replay.game == "1.0.0", "only this version's replays are read");
    require(replay.start >= 1 && (replay.start <= replay.end || replay.start == 1),
            "the start lies within the frames");
    uint64_t frame = 1;
    for (const ReplayEvent& e : replay.events) {
        require(e.frame >= frame && e.frame <= replay.end, "events by frame, none past the end");
        frame = e.frame;
        if (e.kind == ReplayEvent::Kind::Dt)
            require(e.seconds > 0 && e.seconds <= 1, "frame length above 0, at most 1 s");
    }
    require(replay.end == 0 || replay.events.front().kind == ReplayEvent::Kind::Dt,
            "the first frame is timed");
    const std::string written = app::writeReplay(replay);
    Replay again;
    require(app::parseReplay(written, "again", "1.0.0", again, error), "what is written reads");
    require(app::writeReplay(again) == written, "and reads as the same replay");
    return 0;
}
