#!/usr/bin/env bash
# A game in a window that loses its terminal (SIGHUP) or its display (the X server killed) ends
# as it ends on SIGTERM: exit code 0, the window's size and place saved, the report written.
set -euo pipefail
command -v Xvfb >/dev/null || exit 77
source "$(dirname "$0")/e2e_lib.sh"
window_test_setup "$1" display_loss

for how in term hup display; do
    start_xvfb 1280x720
    dir="$work/case-$how"
    mkdir -p "$dir"
    "$game" --prefs "$dir/prefs.db" --window 900x600 --renderer software --log "$dir/log" \
        --report "$dir/report.json" >/dev/null 2>"$dir/err" &
    game_pid=$!
    wait_for 20 grep -qs "first picture" "$dir/log" || fail "$how: no picture: $(cat "$dir/err")"
    case $how in
        term) kill -TERM "$game_pid" ;;
        hup) kill -HUP "$game_pid" ;;
        display) kill -KILL "$xvfb_pid" ;;
    esac
    wait_for 10 bash -c "! kill -0 $game_pid 2>/dev/null" || fail "$how: the game did not end"
    code=0
    wait "$game_pid" || code=$?
    game_pid=""
    [ "$code" -eq 0 ] || fail "$how: exit code $code: $(cat "$dir/err")"
    python3 -c "import json, sys; json.load(open(sys.argv[1]))" "$dir/report.json" ||
        fail "$how: no report"
    value() { sqlite3 "$dir/prefs.db" "SELECT value FROM prefs WHERE key = '$1'"; }
    size="$(value WindowWidth)x$(value WindowHeight)"
    [ "$size" = "900x600" ] || fail "$how: the window's size saved is '$size'"
    placed=$(sqlite3 "$dir/prefs.db" "SELECT count(*) FROM prefs WHERE key IN ('WindowX', 'WindowY')")
    [ "$placed" = 2 ] || fail "$how: the window's place is not saved"
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    step "$how: ended as on SIGTERM"
done
step "ok in $((SECONDS - started)) s"
