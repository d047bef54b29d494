#!/usr/bin/env bash
# Remakes the pictures of the README with the game's own --screenshot, headless; the animated
# GIF is put together by ImageMagick's convert (tools/install-deps.sh installs it).
# Usage: tools/screenshots.sh [path/to/underrun]   (default: build/release/underrun)
set -euo pipefail
cd "$(dirname "$0")/.."
game="${1:-build/release/underrun}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot() { "$game" --headless --window 1366x768 --prefs "$work/$1.db" "${@:2}" >/dev/null; }
# A phone held upright.
upright() { "$game" --headless --window 720x1280 --prefs "$work/$1.db" "${@:2}" >/dev/null; }

shot menu --seconds 2 --screenshot 1.6:docs/menu.png
shot run --scene Run --seed 1 --autopilot --seconds 31 --screenshot 30:docs/run.png
shot underworld --scene Run --seed 1 --autopilot --seconds 122 --screenshot 121:docs/underworld.png
printf '%s\n' '1.0 tap CerrarInfo' '11 tap Rendirse' > "$work/lose.txt"
shot offer --scene Run --seed 3 --seconds 10.6 --script "$work/lose.txt" \
    --screenshot 10.5:docs/continue.png
printf '%s\n' '1.0 tap CerrarInfo' '9.5 tap ShowAd' > "$work/skip.txt"
shot error --scene Run --seed 3 --seconds 13 --ads skip --script "$work/skip.txt" \
    --screenshot 12.5:docs/error.png
printf '%s\n' '1.0 tap MostrarCharSelect' '2.0 tap ChRightArrow' > "$work/skins.txt"
shot skins --seconds 3.2 --script "$work/skins.txt" --screenshot 3.1:docs/skins.png
shot end --scene Run --seed 3 --seconds 14 --script "$work/lose.txt" --screenshot 13.5:docs/end.png
printf '%s\n' '1.0 tap CerrarInfo' '6 pad start' '6.5 pad down' '7 pad down' > "$work/focus.txt"
shot focus --scene Run --seed 3 --seconds 7.6 --script "$work/focus.txt" \
    --screenshot 7.5:docs/focus.png
# The stats panel of a player with twenty runs behind them, and the how-to's second page.
"$game" --headless --prefs "$work/stats.db" --frames 1 >/dev/null
sqlite3 "$work/stats.db" "INSERT OR REPLACE INTO prefs VALUES ('HasPlayed', 1),
    ('HighScore', 1234), ('StatsRuns', 57), ('StatsDistance', 23456), ('StatsSeconds', 4321),
    ('StatsRecent', '120 340 55 800 1234 90 410 260 300 75 640 980 150 220 505 330 47 710 880 415'),
    ('StatsDeathsSpikes', 14), ('StatsDeathsCactus', 5), ('StatsDeathsCrate', 9),
    ('StatsDeathsLava', 12), ('StatsDeathsCreeper', 7), ('StatsDeathsSkeleton', 3),
    ('StatsDeathsStuck', 6), ('StatsDeathsFall', 1)"
printf '%s\n' '1.0 tap MostrarStats' > "$work/stats.txt"
shot stats --seconds 2.2 --script "$work/stats.txt" --screenshot 2.1:docs/stats.png
printf '%s\n' '1.0 tap MostrarInfo' '2.0 tap howToMore' > "$work/howto.txt"
shot howto --seconds 3 --script "$work/howto.txt" --screenshot 2.9:docs/howto.png
upright uprightMenu --seconds 2 --screenshot 1.6:docs/upright-menu.png
upright uprightRun --scene Run --seed 1 --autopilot --seconds 31 --screenshot 30:docs/upright-run.png
# The best's flag ahead (a best of 120 m), and the notice of a challenge done in the run (a store
# that has drawn "Jump over a lava pit"); both on a store that has played before.
keys() { # name key=value...
    "$game" --headless --prefs "$work/$1.db" --frames 1 >/dev/null
    for kv in HasPlayed=1 "${@:2}"; do
        sqlite3 "$work/$1.db" "INSERT OR REPLACE INTO prefs VALUES ('${kv%%=*}', ${kv#*=})"
    done
}
keys marker HighScore=120
shot marker --scene Run --seed 1 --autopilot --seconds 21.4 --screenshot 21.3:docs/marker.png
keys notice myList_3=1
shot notice --scene Run --seed 1 --autopilot --seconds 10.1 --screenshot 10.0:docs/notice.png

# A short run as an animated GIF: 40 frames, 0.1 s apart, halved by sampling (the pixel art stays
# sharp and the palette small) to 640 wide.
frames=()
for i in $(seq 0 39); do
    frames+=(--screenshot "$(awk -v i="$i" 'BEGIN { printf "%.1f", 30 + i / 10 }'):$work/f$(printf %02d "$i").png")
done
shot gif --scene Run --seed 1 --autopilot --seconds 34.1 "${frames[@]}"
convert -delay 10 -loop 0 "$work"/f*.png -sample 640x +dither -colors 256 -layers Optimize \
    docs/run.gif
echo "pictures written to docs/ (run.gif: $(stat -c %s docs/run.gif) bytes)"
