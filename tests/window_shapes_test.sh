#!/usr/bin/env bash
# The game on phone-shaped windows: 16:9, 19.5:9, 20:9 and 4:3.
#
# 1. The layout at every shape, from the game's --report in each state of the menu and of a run:
#    every control a 16:9 screen shows lies whole inside the window at every shape, no two
#    controls that take touches overlap where they do not at 16:9, and every control keeps its
#    16:9 proportions, scaled by one factor for the whole screen (nothing stretched).
# 2. A real window at every shape under an X server of the test's own: the pause button in the
#    top right corner is clicked with the mouse and pauses the run; the window is captured.
# 3. A live window resized with xdotool: 16:9 to 4:3 before the run starts, where the pause
#    button is clicked, then to 20:9 while paused, where the resume control is clicked, then
#    turned upright (720x1280), where the pause button is clicked again and the panel shows as
#    it does headless at that shape.
# The captures are kept in test-output/window-shapes/ beside the game.
set -euo pipefail
here="$(dirname "$(realpath "$0")")"
# shellcheck source=tests/e2e_lib.sh
source "$here/e2e_lib.sh"
window_test_setup "$1" window-shapes
shapes=(1280x720 1560x720 1600x720 960x720)
seed=1 today=2026-03-02

# ---- 1. The layout in every state, headless ----
# Each state: a name, the arguments that reach it, the script that leads there.
menu_state() { # name seconds script-lines...
    local name="$1" seconds="$2"
    shift 2
    printf '%s\n' "$@" >"$work/$name.txt"
    echo "$name|--seconds $seconds --script $work/$name.txt"
}
run_script=('1.0 tap MenuTocado' '6.5 tap CerrarInfo' '10 tap botonDePausa' '11.5 tap QuitarPausa')
states=(
    "menu|--seconds 2"
    "$(menu_state skins 3 '1.0 tap MostrarCharSelect')"
    "$(menu_state skinsPage2 4 '1.0 tap MostrarCharSelect' '2.2 tap ChRightArrow')"
    "$(menu_state challenges 3 '1.0 tap MostrarQuests')"
    "$(menu_state info 3 '1.0 tap MostrarInfo')"
    "$(menu_state infoMap 4 '1.0 tap MostrarInfo' '2.0 tap MostrarInfoMap')"
    "$(menu_state runInfo 6.3 "${run_script[@]}")"
    "$(menu_state running 9.8 "${run_script[@]}")"
    "$(menu_state paused 11 "${run_script[@]}")"
    "$(menu_state offer 18.5 "${run_script[@]}")"
    "$(menu_state adError 19 "${run_script[@]}" '18.5 tap ShowAd')"
    "$(menu_state end 22 "${run_script[@]}" '19 tap Rendirse')"
)
headless_report() { # shape name args...
    local shape="$1" name="$2"
    shift 2
    local prefs="$work/$name-$shape.db"
    "$game" --headless --prefs "$prefs" --seed $seed --today $today --frames 1
    # shellcheck disable=SC2068
    "$game" --headless --window "$shape" --prefs "$prefs" --seed $seed --today $today \
        --ads never --report "$work/$name-$shape.json" $@ >/dev/null
}
# What is wrong with a report against the 16:9 one of the same state, one line per fault.
layout_faults() {
    jq -r --slurpfile base "$2" '
        def inside($w): .x >= -0.5 and .y >= -0.5 and .x + .w <= $w.width + 0.5
                        and .y + .h <= $w.height + 0.5;
        def outside($w): .x >= $w.width or .y >= $w.height or .x + .w <= 0 or .y + .h <= 0;
        def r: [.x, .y, .w, .h] | map(round) | tostring;
        def overlap($p; $q): $p.x < $q.x + $q.w - 1 and $q.x < $p.x + $p.w - 1
                             and $p.y < $q.y + $q.h - 1 and $q.y < $p.y + $p.h - 1;
        .window as $w | ($base[0].window) as $bw | .controls as $c
        | ($base[0].controls | map({(.path): .}) | add // {}) as $b
        | ([$c[] | select($b[.path] != null) | .h / $b[.path].h] | first // 1) as $k
        | ($c[] | select($b[.path] != null and ($b[.path] | inside($bw))
                         and (inside($w) | not))
           | "\(.path) is on the screen at 16:9 but not whole here: \(r)"),
          ($c[] | select((inside($w) | not) and (outside($w) | not))
           | "\(.path) is cut by the edge of the window: \(r)"),
          ($c[] | select($b[.path] != null) | . as $x | $b[.path] as $y
           | select(($x.w - $y.w * $k | fabs) > 1 or ($x.h - $y.h * $k | fabs) > 1)
           | "\(.path) is not the 16:9 control scaled like the rest (by \($k)): \(r) against \($y | r)"),
          ([$c[] | select(.reachable and inside($w))] as $t
           | range(0; $t | length) as $i | range($i + 1; $t | length) as $j
           | $t[$i] as $p | $t[$j] as $q
           | select(overlap($p; $q) and ($b[$p.path] == null or $b[$q.path] == null
                                         or (overlap($b[$p.path]; $b[$q.path]) | not)))
           | "\($p.path) and \($q.path) overlap: \($p | r) \($q | r)"),
          (select($b | length != ($c | length)) | "\($c | length) controls, 16:9 has \($b | length)")
    ' "$1"
}
# Every shape of a state at once, in parallel: they are independent runs.
for entry in "${states[@]}"; do
    name="${entry%%|*}"
    for shape in "${shapes[@]}"; do
        headless_report "$shape" "$name" "${entry#*|}" &
    done
    wait
done
faults=0
for entry in "${states[@]}"; do
    name="${entry%%|*}"
    base="$work/$name-1280x720.json"
    [ "$(jq '.controls | length' "$base")" -gt 0 ] || fail "no controls in the $name state"
    for shape in "${shapes[@]}"; do
        report="$work/$name-$shape.json"
        [ "$(jq -r '"\(.window.width)x\(.window.height)"' "$report")" = "$shape" ] ||
            fail "$name at $shape: the report's window is $(jq -c .window "$report")"
        found=$(layout_faults "$report" "$base") || fail "cannot read $report"
        while IFS= read -r line; do
            [ -n "$line" ] || continue
            echo "$name at $shape: $line"
            faults=$((faults + 1))
        done <<<"$found"
    done
done
[ "$faults" = 0 ] || fail "$faults layout faults"
step "layout: ${#states[@]} states at ${#shapes[@]} shapes, every control whole and in proportion"

# ---- 2. A real window at every shape: the pause button in the corner ----
start_xvfb 1920x1280
# A player who has run before: the intro and the countdown, no info panel.
prepare_prefs() {
    "$game" --headless --prefs "$1" --frames 1
    sqlite3 "$1" "INSERT OR REPLACE INTO prefs VALUES ('HasPlayed', 1), ('VecesPerdido', 1)"
}
# The pause state headless at a shape: the rectangles and the picture to compare with.
paused_reference() {
    prepare_prefs "$work/ref-$1.db"
    printf '%s\n' '4.5 tap botonDePausa' >"$work/pause.txt"
    "$game" --headless --window "$1" --prefs "$work/ref-$1.db" --scene Run --seed $seed \
        --seconds 5.5 --script "$work/pause.txt" --report "$work/ref-$1.json" \
        --screenshot "5.45:$work/ref-$1.png" >/dev/null
}
paused_shown() { # capture name, shape
    local x y w h
    capture "$1"
    [ "$(identify -format '%wx%h' "$out/$1.png")" = "$2" ] || return 1
    read -r x y w h <<<"$(control_rect "$work/ref-$2.json" QuitarPausa)"
    same_colour "$out/$1.png" "$work/ref-$2.png" "$x" "$y" "$w" "$h" 24
}
log_has() { [ "$(grep -c "$1" "$work/game.log" 2>/dev/null || true)" -ge "$2" ]; }
start_game() { # shape, extra arguments
    local shape="$1"
    shift
    prepare_prefs "$work/prefs.db"
    rm -f "$work/game.log"
    "$game" --prefs "$work/prefs.db" --window "$shape" --scene Run --seed $seed "$@" \
        --log "$work/game.log" --report "$work/window.json" >"$work/game.out" 2>&1 &
    game_pid=$!
    game_window "$game_pid" "$work/game.out"
}
end_game() {
    wait "$game_pid" || fail "the game ended with $?"
    game_pid=""
}
# Every active control of the report written on exit lies whole inside the window.
controls_inside() { # shape
    local bad
    [ "$(jq -r '"\(.window.width)x\(.window.height)"' "$work/window.json")" = "$1" ] ||
        fail "the window should be $1 at the end: $(jq -c .window "$work/window.json")"
    bad=$(jq -r '.window as $w | .controls[]
        | select(.x < 0 or .y < 0 or .x + .w > $w.width + 0.5 or .y + .h > $w.height + 0.5)
        | .path' "$work/window.json")
    [ -z "$bad" ] || fail "at $1 outside the window: $bad"
}
for shape in "${shapes[@]}"; do
    paused_reference "$shape"
    start_game "$shape" --seconds 9
    wait_for 20 log_has 'acaba countdown' 1 || fail "$shape: the countdown did not end"
    click_rect "$(control_rect "$work/ref-$shape.json" botonDePausa)"
    wait_for 5 log_has Pausado 1 || fail "$shape: the pause button did not pause the run"
    wait_for 5 paused_shown "$shape-paused" "$shape" ||
        fail "$shape: the window does not show the pause panel; see $out/$shape-paused.png"
    end_game
    controls_inside "$shape"
    step "$shape: the pause button paused the run (saved as $out/$shape-paused.png)"
done

# ---- 3. A live window resized ----
paused_reference 720x1280
start_game 1280x720 --seconds 14
xdotool windowsize "$wid" 960 720
wait_for 20 log_has 'acaba countdown' 1 || fail "resized: the countdown did not end"
click_rect "$(control_rect "$work/ref-960x720.json" botonDePausa)"
wait_for 5 log_has Pausado 1 || fail "resized to 960x720: the pause button did not pause the run"
wait_for 5 paused_shown resized-960x720-paused 960x720 ||
    fail "resized to 960x720: no pause panel; see $out/resized-960x720-paused.png"
xdotool windowsize "$wid" 1600 720
wait_for 5 paused_shown resized-1600x720-paused 1600x720 ||
    fail "resized to 1600x720: no pause panel; see $out/resized-1600x720-paused.png"
click_rect "$(control_rect "$work/ref-1600x720.json" QuitarPausa)"
wait_for 5 log_has Despausado 1 || fail "resized to 1600x720: the resume control did not resume"
xdotool windowmove "$wid" 0 0 windowsize "$wid" 720 1280
# The resume's countdown runs first; the pause button takes touches again after it.
pause_upright() {
    click_rect "$(control_rect "$work/ref-720x1280.json" botonDePausa)"
    sleep 0.3
    log_has Pausado 2
}
wait_for 10 pause_upright || fail "turned upright: the pause button did not pause the run"
wait_for 5 paused_shown resized-720x1280-paused 720x1280 ||
    fail "turned upright: no pause panel where it lies at 720x1280; see $out/resized-720x1280-paused.png"
end_game
controls_inside 720x1280
step "a live window resized to 960x720, 1600x720 and 720x1280 kept its controls on the screen and working"
echo "window shapes passed in $((SECONDS - started)) s; captures in $out"
