#!/usr/bin/env bash
# Writes the content the game makes by code where a person can look at it or listen to it, with
# the release build's underrun_content (built first when it is missing or out of date).
# Usage: tools/content.sh [--sounds DIR] [--contact-sheet PATH] [--tileset PATH]
#   --sounds DIR          every sound clip as DIR/<name>.wav, 16-bit mono
#   --contact-sheet PATH  a PNG of every picture, and two scenes at the game's scale
#   --tileset PATH        the ground tiles as the block maps' tileset (assets/blocks/terrain.png)
# Relative paths are taken from the folder the script is run in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(
    cd "$root"
    [ -f build/release/build.ninja ] || cmake --preset release >/dev/null
    cmake --build --preset release --target underrun_content -j "$(nproc 2>/dev/null || echo 2)" \
        >/dev/null
)
exec "$root/build/release/underrun_content" "$@"
