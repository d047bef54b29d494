// underrun_soak: plays the game headless for hours of game time with random input and checks it
// as it goes. Prints the figures as JSON; exits 1 when a check failed, 2 on a bad option.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "dev/Soak.h"
#include "engine/log.h"

int main(int argc, char** argv) {
    CLI::App cli{"Soak test of Underrun: hours of game time with random input", "underrun_soak"};
    // Zero for both hours and minutes means neither was given, since PositiveNumber refuses an
    // explicit zero. The other two defaults replace those in Config, so progress lines are on
    // unless turned off.
    double hours = 0, minutes = 0, launchMinutes = 30, progressMinutes = 60;
    dev::soak::Config config;
    std::string log;
    cli.add_option("--hours", hours, "game time to play, in hours")->check(CLI::PositiveNumber);
    cli.add_option("--minutes", minutes, "game time to play, in minutes")
        ->check(CLI::PositiveNumber);
    cli.add_option("--launch-minutes", launchMinutes, "mean game time of one launch")
        ->check(CLI::PositiveNumber);
    cli.add_option("--progress-minutes", progressMinutes,
                   "a progress line on standard error every so many game minutes (0: none)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--seed", config.seed, "seed of the input and of every launch");
    cli.add_option("--prefs", config.prefsPath,
                   "the saved-state file (default: a fresh one in a temporary folder)");
    cli.add_option("--log", log, "the game's log lines to a file (- for standard error)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "underrun_soak: " << e.what() << "\n";
        return 2;
    }
    if (hours <= 0 && minutes <= 0) {
        std::cerr << "underrun_soak: give --hours or --minutes\n";
        return 2;
    }
    // Opened before the run, so a bad path fails at once and not after hours of play.
    if (!engine::log::setTarget(log)) {
        std::cerr << "underrun_soak: --log: cannot open '" << log << "' for writing\n";
        return 2;
    }
    // The two lengths add up: --hours 1 --minutes 30 gives 3600 + 1800 = 5400 seconds.
    config.gameSeconds = hours * 3600 + minutes * 60;
    config.launchSeconds = launchMinutes * 60;
    config.progressEvery = progressMinutes * 60;
    // Stays empty when the caller named a saved-state file, which is how the cleanup below knows
    // to delete nothing.
    std::filesystem::path scratch;
    if (config.prefsPath.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "underrun_soak.XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so pattern must be a writable string and holds
        // the real folder name only after this call.
        if (!::mkdtemp(pattern.data())) {
            std::cerr << "underrun_soak: cannot make a temporary folder\n";
            return 2;
        }
        scratch = pattern;
        config.prefsPath = (scratch / "prefs.db").string();
    }
    const dev::soak::Result result = dev::soak::run(config);
    // The JSON goes to standard output and the faults to standard error, so a script can parse the
    // figures alone.
    std::cout << dev::soak::toJson(result) << "\n";
    for (const auto& f : result.faults)
        std::cerr << "underrun_soak: " << f << "\n";
    // Only the folder made above is removed, and only after run has returned, because the state
    // file has to last from one launch to the next.
    if (!scratch.empty())
        std::filesystem::remove_all(scratch);
    return result.faults.empty() ? 0 : 1;
}
