#!/usr/bin/env bash
# Every renderer SDL can be asked for plays, and they all draw the same pictures.
# - SDL_RENDER_DRIVER software, opengl and opengles2 (Mesa's, drawn by the CPU under Xvfb) each
#   play the menu and a run and end with 0; the report's window names the renderer that drew.
# - --renderer gpu takes OpenGL although the CPU draws it; --renderer software wins over
#   SDL_RENDER_DRIVER; a renderer that cannot be made falls back to software with one warning
#   naming both; an unknown --renderer is refused.
# - A still menu and a run's frame, played from one replay, are drawn by each renderer in a
#   window (--screenshot reads back what the window's renderer drew) and by the headless
#   software canvas: at most 3% of the pixels may differ by more than 20% (nearest sampling
#   lands a texel's edge a pixel apart on either side: today 0.5% of a run's frame and 1.4 to
#   1.7% of the menu, whose logo is all edges). A picture that lacks a layer or a label is far
#   over.
# Needs Xvfb and Mesa's OpenGL (libgl1-mesa-dri); not for the sanitizer build.
#   tests/renderers_gpu.sh UNDERRUN
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
window_test_setup "$1" renderers
start_xvfb 1280x720

# Plays `$@` in a window with a fresh store, the output in $work/NAME.log and the report in
# $work/NAME.json; fails unless it ends with 0.
play() {
    local name=$1
    shift
    local code=0
    timeout 60 "$game" --prefs "$work/$name.db" --today 2026-12-24 --report "$work/$name.json" \
        "$@" >"$work/$name.log" 2>&1 || code=$?
    [ "$code" -eq 0 ] || fail "$name ended with $code: $(tail -5 "$work/$name.log")"
}
drew_on() { jq -r '.window.renderer' "$work/$1.json"; }

for driver in software opengl opengles2; do
    for scene in Menu Run; do
        SDL_RENDER_DRIVER=$driver play "$driver-$scene" --window 1280x720 --scene "$scene" \
            --autopilot --seconds 3
        [ "$(drew_on "$driver-$scene")" = "$driver" ] ||
            fail "SDL_RENDER_DRIVER=$driver: the $scene was drawn by $(drew_on "$driver-$scene")"
    done
    step "SDL_RENDER_DRIVER=$driver played the menu and a run"
done

play gpu --window 1280x720 --scene Run --autopilot --seconds 3 --renderer gpu
[ "$(drew_on gpu)" = opengl ] || fail "--renderer gpu drew with $(drew_on gpu)"
SDL_RENDER_DRIVER=opengl play software --window 1280x720 --seconds 2 --renderer software
[ "$(drew_on software)" = software ] || fail "--renderer software drew with $(drew_on software)"
step "--renderer gpu took OpenGL; --renderer software won over SDL_RENDER_DRIVER"

SDL_RENDER_DRIVER=nonesuch play nonesuch --window 1280x720 --seconds 2
[ "$(drew_on nonesuch)" = software ] || fail "an unknown SDL_RENDER_DRIVER drew with $(drew_on nonesuch)"
warned=$(grep -c 'warning' "$work/nonesuch.log" || true)
[ "$warned" -eq 1 ] && grep -q '"nonesuch" renderer cannot be made here.*software renderer' \
    "$work/nonesuch.log" || fail "the fallback was not one warning naming both: $(cat "$work/nonesuch.log")"
code=0
"$game" --headless --renderer fast --seconds 0 >"$work/bad.log" 2>&1 || code=$?
[ "$code" -eq 2 ] && grep -q -- "--renderer: unknown renderer 'fast' (auto, software or gpu)" \
    "$work/bad.log" || fail "--renderer fast: exit $code, $(cat "$work/bad.log")"
step "an unknown SDL_RENDER_DRIVER fell back with one warning; --renderer fast was refused"

# One replay, recorded headless: in a window it plays the same frames, so every renderer draws
# the same moments.
"$game" --headless --prefs "$work/record.db" --today 2026-12-24 --scene Run --autopilot --seed 3 \
    --seconds 6 --window 1280x720 --record "$work/run.replay" >"$work/record.log" 2>&1 ||
    fail "recording the run: $(cat "$work/record.log")"
"$game" --headless --prefs "$work/menu.db" --today 2026-12-24 --seconds 3 --window 1280x720 \
    --record "$work/menu.replay" >"$work/record-menu.log" 2>&1 ||
    fail "recording the menu: $(cat "$work/record-menu.log")"
# REPLAY DRIVER: its frame at 2.5 s (menu) or 5 s (run) as $out/REPLAY-DRIVER.png, drawn by that
# renderer in a window, or by the headless canvas for the driver "canvas".
shots() {
    local replay=$1 driver=$2 at=5 headless=()
    [ "$replay" = menu ] && at=2.5
    [ "$driver" = canvas ] && headless=(--headless)
    SDL_RENDER_DRIVER=${driver#canvas} timeout 60 "$game" "${headless[@]}" \
        --replay "$work/$replay.replay" --screenshot "$at:$out/$replay-$driver.png" \
        >"$work/$replay-$driver.log" 2>&1 ||
        fail "replaying $replay on $driver: $(cat "$work/$replay-$driver.log")"
}
for replay in menu run; do
    shots "$replay" canvas
    for driver in software opengl opengles2; do
        shots "$replay" "$driver"
        differ=$(compare -metric AE -fuzz 20% "$out/$replay-canvas.png" "$out/$replay-$driver.png" \
            "$out/$replay-$driver-diff.png" 2>&1 || true)
        total=$(identify -format '%[fx:w*h]' "$out/$replay-canvas.png")
        [[ $differ =~ ^[0-9]+$ ]] || fail "$replay on $driver: cannot compare: $differ"
        [ $((differ * 100)) -le $((total * 3)) ] ||
            fail "$replay on $driver: $differ of $total pixels differ from the canvas by over 20%"
        step "$replay on $driver: $differ of $total pixels differ from the canvas by over 20%"
    done
done
echo "renderers test passed in $((SECONDS - started)) s; captures in $out"
