#!/usr/bin/env bash
# Plays the real program in a real window, as a player would, under an X server of its own:
# the menu's play control clicked with the mouse, the info panel closed, a pause and a resume,
# a jump by a mouse click and one by the Space key, a death, the second chance declined, the end
# screen, a restart, the back key to the menu and the back key again to quit.
#
# Every step waits for what the player would see. The window is captured from the X server; of
# the game's own headless pictures of every state, the capture must be nearest to the expected
# state's as a whole, and over that state's control (its rectangle from the game's --report) it
# must have the same colours. The state saved so far is read from the live store.
# The captures are kept in test-output/e2e/ beside the game.
set -euo pipefail
here="$(dirname "$(realpath "$0")")"
# shellcheck source=tests/e2e_lib.sh
source "$here/e2e_lib.sh"
window_test_setup "$1" e2e

seed=1 today=2026-03-02
# A first launch's store, with the jump and death challenges drawn once before, so that every
# landing after a jump and every death is counted in the store ("Mision_7", "Mision_2").
prepare_prefs() {
    "$game" --headless --prefs "$1" --seed $seed --today $today --frames 1
    sqlite3 "$1" "INSERT OR REPLACE INTO prefs VALUES ('myList_7', 1), ('myList_2', 1)"
}
pref() { sqlite3 "file:$prefs?mode=ro" "SELECT value FROM prefs WHERE key = '$1'"; }

# ---- The game's own pictures of each state, headless, and the controls' rectangles ----
mkdir -p "$out/ref"
ref="$out/ref"  # kept beside the captures, to compare by eye when a step fails
headless() {
    local name="$1"
    shift
    prepare_prefs "$ref/$name.db"
    "$game" --headless --window 1280x720 --prefs "$ref/$name.db" --seed $seed --today $today \
        --report "$ref/$name.json" "$@" >/dev/null
}
# The run scene fades in over 4 s after its load (at about 2 s): the pictures come after that.
printf '%s\n' '1.0 tap MenuTocado' '6.5 tap CerrarInfo' '10 tap botonDePausa' \
    '11.5 tap QuitarPausa' '19 tap Rendirse' >"$ref/script.txt"
headless menu --seconds 2.5 --screenshot "2.4:$ref/menu.png"
for state in info:6.3 running:9.8 paused:11 offer:18.5 end:22; do
    headless "${state%%:*}" --seconds "${state#*:}" --script "$ref/script.txt" \
        --screenshot "$(awk -v t="${state#*:}" 'BEGIN { print t - 0.05 }'):$ref/${state%%:*}.png"
done
rect() {
    local r
    r=$(control_rect "$ref/$1.json" "$2")
    [ -n "$r" ] || fail "no control $2 in the headless $1 state: $(jq -c '.controls' "$ref/$1.json")"
    echo "$r"
}
play=$(rect menu MenuTocado)
closeInfo=$(rect info CerrarInfo)
pauseButton=$(rect running botonDePausa)
resume=$(rect paused QuitarPausa)
noThanks=$(rect offer Rendirse)
restart=$(rect end RestartPartida)

# Whether the window shows STATE: of the headless pictures of every state, the capture NAME is
# nearest to that state's as a whole, and over the rectangle (a control of that state) it has
# the same colours.
states=(menu info running paused offer end)
thumbs=()
for state in "${states[@]}"; do
    thumbnail "$ref/$state.png" "$ref/$state.thumb.png"
    thumbs+=("$ref/$state.thumb.png")
done
shows() {
    local name="$1" state="$2" x y w h at
    read -r x y w h <<<"$3"
    capture "$name"
    at=$(nearest "$out/$name.png" "${thumbs[@]}")
    [ "${states[at - 1]}" = "$state" ] &&
        same_colour "$out/$name.png" "$ref/$state.png" "$x" "$y" "$w" "$h" 24
}
# Waits up to `timeout` seconds for the window to show a state (a new capture each try).
expect_shown() {
    local timeout="$1" name="$2" state="$3" r="$4"
    wait_for "$timeout" shows "$name" "$state" "$r" ||
        fail "$name: the window does not show the $state state over [$r]; see $out/$name.png"
    step "$name: shown (saved as $out/$name.png)"
}
# The opposite, at once: what was on the screen has gone.
expect_gone() {
    local name="$1" state="$2" r="$3"
    ! shows "$name" "$state" "$r" ||
        fail "$name: the window still shows the $state state over [$r]; see $out/$name.png"
}
# Whether the log holds at least N lines with LINE.
log_has() { [ "$(grep -c "$1" "$work/game.log" 2>/dev/null || true)" -ge "$2" ]; }
wait_log() {
    local timeout="$1" line="$2" n="$3"
    wait_for "$timeout" log_has "$line" "$n" ||
        fail "no ${n}th '$line' line in the log: $(cat "$work/game.log")"
}
pref_is() { [ "$(pref "$1")" = "$2" ]; }
wait_pref() {
    local timeout="$1" key="$2" value="$3"
    wait_for "$timeout" pref_is "$key" "$value" ||
        fail "$key should become $value, it is '$(pref "$key")'"
}
running() { kill -0 "$game_pid" 2>/dev/null; }

# ---- The real window ----
start_xvfb 1280x720
prefs="$work/prefs.db"
prepare_prefs "$prefs"
"$game" --prefs "$prefs" --window 1280x720 --seed $seed --today $today --seconds 240 \
    --log "$work/game.log" --report "$work/report.json" --stats >"$work/stats.txt" 2>&1 &
game_pid=$!
game_window "$game_pid" "$work/stats.txt"
step "window $wid on $DISPLAY"

# The menu, faded in: the play control.
expect_shown 15 01-menu menu "$play"
click_rect "$play"
# A first run ever opens on the info panel.
expect_shown 15 02-info info "$closeInfo"
expect_gone 02-info-not-menu menu "$play"
[ "$(pref HasPlayed)" = "" ] || fail "HasPlayed should not be set before a run has ended"
click_rect "$closeInfo"

# The countdown ends the pause: running, the pause button live. Pause at once.
wait_log 20 'acaba countdown' 1
expect_shown 5 03-running running "$pauseButton"
click_rect "$pauseButton"
wait_log 5 Pausado 1
expect_shown 5 04-paused paused "$resume"
click_rect "$resume"
wait_log 5 Despausado 1
expect_gone 05-resumed paused "$resume"

# Running again after the countdown: a jump by a mouse click on no control; its landing counts.
wait_log 20 'acaba countdown' 2
click_at 640 420
wait_pref 5 Mision_7 1
step "a mouse click jumped (Mision_7 $(pref Mision_7))"

# Left alone, the runner soon dies: the second-chance offer. Decline it.
expect_shown 40 06-offer offer "$noThanks"
[ "$(pref Mision_2)" = 1 ] || fail "the death should be counted once, Mision_2 is '$(pref Mision_2)'"
click_rect "$noThanks"
expect_shown 15 07-end end "$restart"
expect_gone 07-end-no-offer offer "$noThanks"
[ "$(pref HasPlayed)" = 1 ] || fail "HasPlayed should be 1 after the end screen: '$(pref HasPlayed)'"
[ "$(pref VecesPerdido)" = 1 ] || fail "VecesPerdido should be 1: '$(pref VecesPerdido)'"
high=$(pref HighScore)
[ "${high:-0}" -gt 0 ] || fail "HighScore should be above 0: '$high'"
step "end screen: HighScore $high, VecesPerdido 1, HasPlayed 1"

# Restart: a new run, with the intro instead of the info panel; the Space key jumps.
click_rect "$restart"
wait_log 20 'acaba countdown' 3
expect_shown 5 08-restarted running "$pauseButton"
expect_gone 08-restarted-no-end end "$restart"
xdotool key --window "$wid" space
wait_pref 5 Mision_7 2
step "the Space key jumped (Mision_7 $(pref Mision_7))"

# The back key: a fade, then the menu, which forgets the deaths since the menu.
xdotool key --window "$wid" Escape
expect_shown 15 09-menu-again menu "$play"
wait_for 5 pref_is VecesPerdido "" || fail "the menu should delete VecesPerdido"
# The back key in the menu closes the challenges panel that rests there, and then quits.
xdotool key --window "$wid" Escape
sleep 1.5
xdotool key --window "$wid" Escape
wait_for 10 eval '! running' || fail "the back key did not quit the game"
code=0
wait "$game_pid" || code=$?
game_pid=""
[ "$code" = 0 ] || fail "the game ended with $code: $(cat "$work/stats.txt")"

jq -e '.scene == "Menu"' "$work/report.json" >/dev/null ||
    fail "the game should have quit from the menu: $(jq -c '{scene, time}' "$work/report.json")"
dump=$("$game" --prefs "$prefs" --dump-prefs)
# The second run may have ended in a death during the fade to the menu: one more, no more.
for k in '"HasPlayed":1' "\"HighScore\":$high[,}]" '"Mision_2":[12],' '"Mision_7":2,'; do
    echo "$dump" | grep -Eq "$k" || fail "$k expected in the saved state: $dump"
done
echo "$dump" | grep -q '"VecesPerdido"' && fail "VecesPerdido should be gone: $dump"
cp "$work/stats.txt" "$out/stats.txt"
grep '^window:' "$work/stats.txt" || true
echo "e2e passed in $((SECONDS - started)) s; captures in $out"
