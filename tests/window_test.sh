#!/usr/bin/env bash
# Opens the game in a real window under Xvfb, clicks it with xdotool and takes a screenshot.
set -euo pipefail
game="$1"
work=$(mktemp -d)
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() { kill "$xvfb" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 50); do
    DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done
export DISPLAY="$display" SDL_AUDIODRIVER=dummy
"$game" --prefs "$work/prefs.db" --window 1280x720 --seconds 4 \
    --screenshot "3:$work/window.png" --report "$work/report.json" &
game_pid=$!
# Click into the window while it runs: real mouse events through SDL.
sleep 1.5
# Bounded, so a window that never shows cannot hang the test until its timeout.
if wid=$(timeout 20 xdotool search --sync --onlyvisible --name Underrun 2>/dev/null | head -1); then
    xdotool mousemove --window "$wid" 640 360 click 1 || true
fi
wait "$game_pid"
test -s "$work/window.png"
size=$(stat -c %s "$work/window.png")
if [ "$size" -lt 4000 ]; then
    echo "window screenshot looks blank ($size bytes)"
    exit 1
fi
grep -q '"scene"' "$work/report.json"
echo "window test passed: screenshot $size bytes"
