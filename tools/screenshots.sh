#!/usr/bin/env bash
# Remakes the pictures of the README with the game's own --screenshot, headless.
# Usage: tools/screenshots.sh [path/to/underrun]   (default: build/release/underrun)
set -euo pipefail
cd "$(dirname "$0")/.."
game="${1:-build/release/underrun}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot() { "$game" --headless --window 1280x720 --prefs "$work/$1.db" "${@:2}" >/dev/null; }

shot menu --seconds 2 --screenshot 1.6:docs/menu.png
shot run --scene Run --seed 1 --autopilot --seconds 31 --screenshot 30:docs/run.png
shot underworld --scene Run --seed 1 --autopilot --seconds 122 --screenshot 121:docs/underworld.png
printf '%s\n' '1.0 tap CerrarInfo' '11 tap Rendirse' > "$work/lose.txt"
shot offer --scene Run --seed 3 --seconds 10.6 --script "$work/lose.txt" \
    --screenshot 10.5:docs/continue.png
shot end --scene Run --seed 3 --seconds 14 --script "$work/lose.txt" --screenshot 13.5:docs/end.png
echo "pictures written to docs/"
