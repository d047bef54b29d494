#!/usr/bin/env bash
# A keyboard player's way through the game in a real window under Xvfb, with xdotool's key
# presses: Tab shows the focus ring on the menu, Enter presses PLAY, Space presses the first run's
# GOT IT, Up held and Enter jump in play (and hide the ring), Escape goes back to the menu, where
# Tab shows the ring on PLAY again; and a script's `key f11` switches the window to full screen as
# F11 does.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
window_test_setup "$1" keys_window
start_xvfb 1280x720

# A flat course (block 1 at every index), so the runner meets nothing that could end the run.
mkdir "$work/blocks"
for map in "$(dirname "$0")"/../assets/blocks/block_*.json; do
    name=$(basename "$map" .json)
    jq --argjson n $((10#${name#block_})) '(.properties[] | select(.name == "index") | .value) = $n' \
        "$(dirname "$map")/block_01.json" >"$work/blocks/$name.json"
done

"$game" --prefs "$work/prefs.db" --blocks "$work/blocks" --window 1280x720 --seconds 16 \
    --log "$work/game.log" \
    --trace "$work/trace.jsonl" --report "$work/report.json" \
    --screenshot "1.5:$out/menu-ring.png" >"$work/out.log" 2>&1 &
game_pid=$!
game_window "$game_pid" "$work/out.log"
played() { grep -q "$1" "$work/game.log"; }

step "Tab shows the ring, Enter presses PLAY"
xdotool key --window "$wid" Tab
sleep 0.4
xdotool key --window "$wid" Return
sleep 2
played "acaba countdown" && fail "the countdown ran before GOT IT"
step "Space presses GOT IT on the first run's instructions"
xdotool key --window "$wid" space
wait_for 8 played "acaba countdown" || fail "the run never started: $(cat "$work/game.log")"
sleep 1
step "Up held and Enter jump"
xdotool keydown --window "$wid" Up
sleep 0.4
xdotool keyup --window "$wid" Up
sleep 1.5
xdotool keydown --window "$wid" Return
sleep 0.15
xdotool keyup --window "$wid" Return
sleep 1
step "Escape goes back to the menu; Tab shows the ring again there"
xdotool key --window "$wid" Escape
sleep 2
xdotool key --window "$wid" Tab
code=0
wait "$game_pid" || code=$?
game_pid=""
[ "$code" -eq 0 ] || fail "the game ended with $code: $(cat "$work/out.log")"

# Two jumps: the runner's drawn height rose half a metre above the ground (where it is most of
# the time) twice.
ground=$(jq -s '[.[].y] | sort | .[length / 2 | floor]' "$work/trace.jsonl")
jumps=$(jq -s --argjson g "$ground" '
    [.[] | .y > $g + 0.5] | [range(1; length) as $i | select(.[$i] and (.[$i - 1] | not))]
    | length' "$work/trace.jsonl")
[ "$jumps" -ge 2 ] || fail "the runner jumped $jumps times above $ground m, not twice"
[ "$(jq -r .scene "$work/report.json")" = Menu ] ||
    fail "the game ended in $(jq -r .scene "$work/report.json"), not the menu"
[ "$(jq -r .focus "$work/report.json")" = Canvas/MenuTocado ] ||
    fail "the ring stands on $(jq -r .focus "$work/report.json"), not PLAY"

step "a script's key f11: full screen at the display's size"
printf '%s\n' '1 key f11' >"$work/f11.txt"
"$game" --prefs "$work/f11.db" --window 800x600 --seconds 3 --script "$work/f11.txt" \
    --report "$work/f11.json" >"$work/out.log" 2>&1 || fail "the game failed: $(cat "$work/out.log")"
[ "$(jq -c '[.window.width, .window.height]' "$work/f11.json")" = "[1280,720]" ] ||
    fail "after key f11 the window is $(jq -c .window "$work/f11.json")"
[ "$(sqlite3 "$work/f11.db" "select value from prefs where key = 'WindowFullscreen'")" = 1 ] ||
    fail "full screen did not reach the store"
echo "keys window test passed: the menu, GOT IT, $jumps jumps and back by keys alone; key f11"
