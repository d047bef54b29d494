// What the fuzz targets share: a check that stops the run with a message (libFuzzer then keeps
// the input that broke it) and a private scratch folder per fuzzing process.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// A folder of this process's own (parallel fuzzing runs one process per job), made once and
// removed at exit.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() /
                                  ("underrun-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchDir(), ignored);
        });
        return d;
    }();
    return dir;
}

// Empties the scratch folder between inputs, so nothing one input left behind meets the next.
inline void clearScratch() {
    for (const auto& entry : std::filesystem::directory_iterator(scratchDir()))
        std::filesystem::remove_all(entry.path());
}

}  // namespace fuzz
