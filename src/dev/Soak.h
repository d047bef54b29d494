// A long headless session of the whole game with random input: launches, menu visits, runs,
// pauses, the back key, restarts, every ad behaviour, second chances taken and refused. It checks
// as it plays that the game keeps its promises (see Soak.cpp) and counts what it did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dev::soak {

struct Config {
    double gameSeconds = 600;     // game time to play in all
    double launchSeconds = 1800;  // mean game time of one launch (the store is reopened after)
    uint64_t seed = 1;
    std::string prefsPath;     // the saved-state file; kept between launches
    double progressEvery = 0;  // print a progress line every so many game seconds (0: never)
    size_t maxFaults = 20;     // stop after so many broken promises
};

struct Result {
    double gameSeconds = 0;
    uint64_t frames = 0;
    double wallSeconds = 0;
    double runningSeconds = 0;  // game time with the runner running (not paused, not dead)
    int launches = 0;
    int menuVisits = 0;
    int runs = 0;        // run scenes loaded
    int endScreens = 0;  // end screens shown
    int secondChances = 0;
    int refusedOffers = 0;
    int restarts = 0;
    int pauses = 0;
    int backKeys = 0;
    uint64_t inputs = 0;  // taps, holds, keys and window events given
    int blocksChecked = 0;
    int highScore = 0;
    long rssStartKb = 0;  // after the first launch had warmed up
    long rssEndKb = 0;
    long rssPeakKb = 0;
    std::vector<std::string> faults;
};

Result run(const Config& config);

// The figures as one JSON object.
std::string toJson(const Result& result);

}  // namespace dev::soak
