#!/usr/bin/env bash
# The game's window as a desktop player meets it, under Xvfb with a window manager (openbox):
# its title, class and icon, F11 and Alt+Enter between a window and full screen at the display's
# size, and the next launch opening as the last one was left, unless --window names a size.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
window_test_setup "$1" desktop_window

screen_w=1600 screen_h=900
start_xvfb "${screen_w}x${screen_h}"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null || true; window_test_cleanup' EXIT
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 10 wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"

store="$work/prefs.db"

# Starts the game for `seconds` with the options after it and waits for its window.
launch() {
    local seconds="$1"
    shift
    "$game" --prefs "$store" --seconds "$seconds" "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
    game_window "$game_pid" "$work/game.log"
}

finish() {
    local code=0
    wait "$game_pid" || code=$?
    game_pid=""
    [ "$code" -eq 0 ] || fail "the game ended with $code: $(cat "$work/game.log")"
}

size() { xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
corner() {
    xwininfo -id "$wid" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        END { print x "," y }'
}
is_size() { [ "$(size)" = "$1" ]; }
corner_is() { [ "$(corner)" = "$1" ]; }
moved_from() { [ "$(corner)" != "$1" ]; }
fullscreen_state() { xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
stored() { sqlite3 "$store" "select value from prefs where key = '$1'"; }
stored_is() { [ "$(stored "$1")" = "$2" ]; }

step "first launch at 800x600: title, class and icon"
launch 6 --window 800x600 --report "$work/first.json" --screenshot "5:$out/fullscreen.png"
wait_for 5 is_size 800x600 || fail "the window is $(size), not 800x600"
xprop -id "$wid" WM_NAME | grep -q '"Underrun"' || fail "title: $(xprop -id "$wid" WM_NAME)"
xprop -id "$wid" WM_CLASS | grep -q '"Underrun", "Underrun"' ||
    fail "class: $(xprop -id "$wid" WM_CLASS)"
xprop -id "$wid" _NET_WM_ICON >"$work/icon.txt"
grep -q 'Icon (96 x 96)' "$work/icon.txt" || fail "no 96x96 icon: $(head -c 300 "$work/icon.txt")"

step "F11: full screen at the display's size"
xdotool key --window "$wid" F11
wait_for 5 is_size "${screen_w}x${screen_h}" || fail "after F11 the window is $(size)"
fullscreen_state || fail "after F11 the window manager does not hold it full screen"
wait_for 5 stored_is WindowFullscreen 1 || fail "full screen did not reach the store while playing"
finish
# The menu laid out again for the display's size, every label on the screen inside its place
# (panels parked off the screen show nothing).
jq -e ".window.width == $screen_w and .window.height == $screen_h" "$work/first.json" >/dev/null ||
    fail "the game drew at $(jq -c .window "$work/first.json") when full screen"
misfits='[.window as $s | .labels[] | select((.fits | not) and .x < $s.width and .y < $s.height
          and .x + .w > 0 and .y + .h > 0)]'
jq -e "$misfits == []" "$work/first.json" >/dev/null ||
    fail "labels that do not fit full screen: $(jq -c "$misfits" "$work/first.json")"
[ "$(identify -format '%wx%h' "$out/fullscreen.png")" = "${screen_w}x${screen_h}" ] ||
    fail "the full screen picture is $(identify -format '%wx%h' "$out/fullscreen.png")"
[ "$(stored WindowWidth)x$(stored WindowHeight)" = 800x600 ] ||
    fail "the window's own size was not kept: $(stored WindowWidth)x$(stored WindowHeight)"

step "relaunch: full screen again; Alt+Enter back to the 800x600 window"
launch 6
wait_for 5 is_size "${screen_w}x${screen_h}" || fail "the relaunch opened at $(size)"
fullscreen_state || fail "the relaunch is not full screen"
xdotool key --window "$wid" alt+Return
wait_for 5 is_size 800x600 || fail "after Alt+Enter the window is $(size)"
! fullscreen_state || fail "after Alt+Enter the window is still full screen"
was_at=$(corner)
xdotool windowmove "$wid" 200 100
wait_for 5 moved_from "$was_at" || fail "the window did not move from $was_at"
left_at=$(corner)
finish
[ "$(stored WindowFullscreen)" = 0 ] || fail "the store still says full screen"

step "relaunch: the window where it was left ($left_at)"
launch 3
wait_for 5 is_size 800x600 || fail "the relaunch opened at $(size)"
wait_for 5 corner_is "$left_at" || fail "the relaunch opened at $(corner), not $left_at"
finish

step "--window wins over the remembered size"
launch 3 --window 640x480
wait_for 5 is_size 640x480 || fail "--window 640x480 opened at $(size)"
finish
[ "$(stored WindowWidth)x$(stored WindowHeight)" = 640x480 ] ||
    fail "the store has $(stored WindowWidth)x$(stored WindowHeight) after a 640x480 window"

step "desktop window test passed in $((SECONDS - started)) s"
