#!/usr/bin/env bash
# A run played in a real window under an X server of its own, with real key presses, recorded;
# on its end screen F5 watches the run again in the window and Escape comes back to the end
# screen. Then the recording is played back headless: the same report and the same trace as the
# window gave, frame for frame, though every frame in the window lasted as long as it happened to.
# The captures are kept in test-output/replay-window/ beside the game.
set -euo pipefail
here="$(dirname "$(realpath "$0")")"
# shellcheck source=tests/e2e_lib.sh
source "$here/e2e_lib.sh"
window_test_setup "$1" replay-window

start_xvfb 1280x720
prefs="$work/prefs.db"
# The instructions closed by the script, a jump and a long one from the window's Space key,
# the second chance refused by the script: the run ends at about 11 s of game time.
printf '%s\n' '1.0 tap CerrarInfo' '11 tap Rendirse' >"$work/script.txt"
"$game" --prefs "$prefs" --window 1280x720 --scene Run --seed 3 --seconds 26 \
    --script "$work/script.txt" --record "$work/window.replay" --log "$work/game.log" \
    --report "$work/window.json" --trace "$work/window.jsonl" >"$work/output.txt" 2>&1 &
game_pid=$!
game_window "$game_pid" "$work/output.txt"
step "window $wid on $DISPLAY"

log_count() { grep -c "$1" "$work/game.log" 2>/dev/null || true; }
log_has() { [ "$(log_count "$1")" -ge "$2" ]; }
wait_for 20 log_has 'acaba countdown' 1 || fail "the run did not start: $(cat "$work/game.log")"
xdotool key --window "$wid" space
sleep 0.4
xdotool keydown --window "$wid" space
sleep 0.3
xdotool keyup --window "$wid" space

# The run's end writes its replay beside the store.
wait_for 30 test -s "$prefs.last.replay" || fail "no replay of the last run after the run ended"
sleep 1.5
capture 01-end
thumbnail "$out/01-end.png" "$work/end.thumb.png"
differs_from_end() {
    capture "$1"
    thumbnail "$out/$1.png" "$work/now.thumb.png"
    local d
    d=$(compare -metric RMSE "$work/now.thumb.png" "$work/end.thumb.png" null: 2>&1 |
        sed 's/.*(\(.*\))/\1/')
    awk -v d="$d" 'BEGIN { exit !(d > 0.05) }'
}

# F5: the run from its start again, in the window; its countdown is logged a second time.
xdotool key --window "$wid" F5
wait_for 20 log_has 'acaba countdown' 2 || fail "F5 did not replay the run: $(cat "$work/game.log")"
differs_from_end 02-watching || fail "the window still shows the end screen while watching"
step "F5 watches the run again (saved as $out/02-watching.png)"
xdotool key --window "$wid" Escape
# However slow the machine, the end screen comes back within a few seconds.
back_at_end() { ! differs_from_end 03-back; }
wait_for 10 back_at_end || fail "Escape did not come back to the end screen; see $out/03-back.png"
step "Escape is back on the end screen"

code=0
wait "$game_pid" || code=$?
game_pid=""
[ "$code" = 0 ] || fail "the game ended with $code: $(cat "$work/output.txt")"
# Watching wrote nothing: one run ended.
[ "$(sqlite3 "file:$prefs?mode=ro" "SELECT value FROM prefs WHERE key = 'VecesPerdido'")" = 1 ] ||
    fail "the replay counted in the store"
grep -q ' key space down$' "$work/window.replay" || fail "the window's Space key was not recorded"
grep -q ' key f5 down$' "$work/window.replay" || fail "F5 was not recorded"

"$game" --headless --replay "$work/window.replay" --report "$work/headless.json" \
    --trace "$work/headless.jsonl"
# The same but for what drew the window, which headless is nothing.
jq -e '.window.renderer' "$work/window.json" >/dev/null || fail "the window's report names no renderer"
cmp <(jq -S 'del(.window.renderer)' "$work/window.json") <(jq -S . "$work/headless.json") ||
    fail "the headless playback's report differs"
cmp "$work/window.jsonl" "$work/headless.jsonl" || fail "the headless playback's trace differs"
cp "$work/window.replay" "$out/"
echo "replay window test passed: $(wc -l <"$work/window.jsonl") frames played back alike"
