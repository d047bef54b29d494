#!/usr/bin/env bash
# Runs a command (a test binary and its arguments) with an X server of its own, so that tests
# written for SDL's dummy video driver can run in a real X window instead: on SDL's OpenGL
# renderer, say, which needs one. Exit 77 (skipped) when there is no Xvfb here.
#   tests/in_xvfb.sh COMMAND [ARG...]
set -euo pipefail
command -v Xvfb >/dev/null || exit 77
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -noreset -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")" SDL_VIDEODRIVER=x11
"$@"
