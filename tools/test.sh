#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless, and in a window under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release --timeout 300 -j "$jobs"
