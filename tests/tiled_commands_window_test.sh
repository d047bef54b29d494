#!/usr/bin/env bash
# The Tiled project's two commands, run from a Tiled 1.8 window under Xvfb as a designer runs
# them: the project opened through its menu, "Check this block" by its shortcut (its picture
# written, its findings in Tiled's console), "Play this block" by its shortcut (the game's window
# on the map being edited, started with the project's exact command line), and a change saved
# to the map while the game runs showing at the next try. The captures are kept in
# test-output/tiled_commands/.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
for tool in tiled Xvfb openbox xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: skipped" >&2; exit 77; }
done
window_test_setup "$1" tiled_commands
tiled_pid="" wm_pid=""
stop() {
    # The commands Tiled started (a check still under way, the game) go with it.
    if [ -n "$tiled_pid" ]; then
        for pid in $(pgrep -P "$tiled_pid" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
    fi
    for pid in $tiled_pid $wm_pid; do kill "$pid" 2>/dev/null || true; done
    window_test_cleanup
}
trap stop EXIT
source_blocks="$(cd "$(dirname "$0")/../assets/blocks" && pwd)"

# A checkout of our own: the maps, and the game where the commands look for it.
repo="$work/repo"
mkdir -p "$repo/assets" "$repo/build/release" "$work/home"
chmod 700 "$work/home"
cp -r "$source_blocks" "$repo/assets/blocks"
ln -s "$game" "$repo/build/release/underrun"
map="$repo/assets/blocks/block_12.json"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/home" XDG_CONFIG_HOME="$work/home/.config"
start_xvfb 1600x900
# A window manager, which gives the active window the keyboard as a desktop does.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 10 wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"

step "Tiled, the project opened through its menu, then block 12"
tiled >"$work/tiled.log" 2>&1 &
tiled_pid=$!
window_named() { xdotool search --name "$1" 2>/dev/null | head -1; }
shows() { [ -n "$(window_named "$1")" ]; }
windows() { xdotool search --name "." getwindowname %@ 2>&1 | tr "\n" "|"; }
wait_for 30 shows "Tiled" || fail "no Tiled window: $(cat "$work/tiled.log"); windows: $(windows)"
sleep 1
xdotool windowactivate --sync "$(window_named "Tiled$")" >/dev/null 2>&1 || true
xdotool key alt+p
sleep 0.5
xdotool key Return
sleep 1.5
xdotool type --delay 10 "$repo/assets/blocks/underrun.tiled-project"
xdotool key Return
# Tiled keeps an open project's session beside it.
wait_for 20 test -f "$repo/assets/blocks/underrun.tiled-session" ||
    fail "the project did not open: $(cat "$work/tiled.log"); windows: $(windows)"
sleep 1
xdotool key ctrl+o
sleep 1.5
xdotool type --delay 10 "$map"
xdotool key Return
wait_for 20 shows "^block_12.json" || fail "block 12 did not open; windows: $(windows)"
tw=$(window_named "^block_12.json")
sleep 1
import -window root "$out/tiled.png"

step "Check this block (Ctrl+Shift+F6)"
xdotool windowactivate --sync "$tw" >/dev/null 2>&1 || true
xdotool key --window "$tw" ctrl+shift+F6
wait_for 180 test -s "$repo/build/block-pictures/block_12.png" ||
    fail "the check wrote no picture: $(cat "$work/tiled.log")"
cp "$repo/build/block-pictures/block_12.png" "$out/check.png"

step "Play this block (Ctrl+Shift+F5)"
xdotool windowactivate --sync "$tw" >/dev/null 2>&1 || true
xdotool key --window "$tw" ctrl+shift+F5
wid=""
for _ in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name '^Underrun$' 2>/dev/null | head -1) || true
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || fail "no game window came: $(cat "$work/tiled.log")"
game_pid=$(xdotool getwindowpid "$wid")
args=$(tr '\0' ' ' <"/proc/$game_pid/cmdline")
[ "$args" = "build/release/underrun --block $map " ] || fail "the game was started as '$args'"
[ "$(readlink "/proc/$game_pid/cwd")" = "$repo" ] || fail "the game did not start at the checkout"
sleep 1.5
capture first_try

# Block 12 as saved from the editor with a cactus 1 m into it, which the next try must show.
python3 - "$map" <<'PY'
import json, sys
m = json.load(open(sys.argv[1]))
m["layers"][1]["objects"].append({
    "id": m["nextobjectid"], "name": "cactus 9", "type": "obstacle", "x": 32, "y": 208,
    "width": 19.2, "height": 48, "rotation": 0, "visible": True,
    "properties": [{"name": "look", "type": "string", "value": "cactus"}]})
m["nextobjectid"] += 1
json.dump(m, open(sys.argv[1], "w"), indent=1)
PY
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
xdotool key --window "$wid" Escape
sleep 2.5
capture next_try
# Where the cactus's trunk stands at the start of a try (block 12 begins 13 m on; a 1280x720
# window shows 60 pixels a metre from 5.67 m behind the runner): green, where the first try
# showed the grey-blue hills.
greenness() {
    convert "$1" -crop 10x60+1192+470 +repage -resize '1x1!' \
        -format '%[fx:g/(r+b/2+0.001)]' info:
}
first=$(greenness "$out/first_try.png")
next=$(greenness "$out/next_try.png")
python3 -c "import sys; sys.exit(0 if $next > $first + 0.25 else 1)" ||
    fail "the next try does not show the saved cactus (green $first before, $next after)"
step "ok ($((SECONDS - started)) s)"
