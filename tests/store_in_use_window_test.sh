#!/usr/bin/env bash
# A second game in a window on a store another game is playing on: it says so in one line and in
# a message box, and once the box is dismissed ends with exit code 3, touching nothing.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
window_test_setup "$1" store_in_use
start_xvfb 1280x720

store="$work/save/prefs.db"
"$game" --headless --prefs "$store" --scene Run --autopilot --seconds 1000000 \
    >/dev/null 2>"$work/first.err" &
game_pid=$!
wait_for 10 test -e "$store-wal" || fail "the first game never opened its store"
before=$(ls "$work/save")

"$game" --prefs "$store" --window 1280x720 --seconds 10 >/dev/null 2>"$work/second.err" &
second=$!
# SDL's message box carries its title but no class, which xdotool's search does not find.
box_window() { xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Underrun\":" { print $1; exit }'; }
box_shown() { [ -n "$(box_window)" ]; }
wait_for 20 box_shown || fail "no message box: $(cat "$work/second.err")"
box=$(box_window)
wid=$box
capture box
kill -0 "$second" 2>/dev/null || fail "the second game did not wait for the box to be read"
xdotool key --window "$box" Return
code=0
for _ in $(seq 100); do
    kill -0 "$second" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$second" 2>/dev/null; then
    kill "$second"
    fail "the second game did not end when its box was dismissed"
fi
wait "$second" || code=$?
[ "$code" -eq 3 ] || fail "exit code $code: $(cat "$work/second.err")"
[ "$(cat "$work/second.err")" = "underrun: the save $store is in use by another running game" ] ||
    fail "said: $(cat "$work/second.err")"
[ "$(ls "$work/save")" = "$before" ] || fail "the second game changed the store's folder"
kill -0 "$game_pid" 2>/dev/null || fail "the first game ended: $(cat "$work/first.err")"
step "ok in $((SECONDS - started)) s"
