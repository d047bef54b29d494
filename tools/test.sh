#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless, and in a window under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# The format first: it takes seconds, the build minutes.
tools/check-format.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release --timeout 300 -j "$jobs"
# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer (the preset sets the
# sanitizer options and the leak suppressions), then a short bounded fuzzing run.
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan --timeout 600 -j "$jobs"
tools/fuzz.sh "${UNDERRUN_FUZZ_SECONDS:-45}"
