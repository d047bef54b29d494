#!/usr/bin/env bash
# What the game costs in a window, against a bare window that only clears and presents on the
# same path (bench/window/bare_window.cpp), all under one Xvfb of this script's own.
#
#   tools/window-cost.sh [--window WxH]... [--seconds S] [--warmup S] [--rounds N] [--game PATH]
#                        [--against PATH]
#
# For each window size (default 1280x720 and 1920x1080) it measures, in turn and N times each
# (default 3, interleaved): the run scene with the autopilot (a store where HasPlayed is 1), the
# menu standing still and the bare window, each for S seconds (default 30) after a warm-up of
# W seconds (default 5), with tools/cpu-per-second.sh. It prints the medians of CPU seconds per
# wall second and of peak resident memory, each scene's ratio to the bare window and its
# difference from it. With --against, the run scene of that other build (an older one) is measured
# in the same rounds too, as "before". Sound goes to SDL's dummy driver. Needs Xvfb; builds the release preset.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sizes=()
seconds=30
warmup=5
rounds=3
game=
against=
usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --window) [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+x[0-9]+$ ]] || usage; sizes+=("$2"); shift 2 ;;
    --seconds) [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage; seconds=$2; shift 2 ;;
    --warmup) [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage; warmup=$2; shift 2 ;;
    --rounds) [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]] || usage; rounds=$2; shift 2 ;;
    --game) [ $# -ge 2 ] || usage; game=$(realpath "$2"); shift 2 ;;
    --against) [ $# -ge 2 ] || usage; against=$(realpath "$2"); shift 2 ;;
    *) usage ;;
    esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(1280x720 1920x1080)
command -v Xvfb >/dev/null || { echo "window-cost: Xvfb is not installed" >&2; exit 1; }

cmake --preset release >/dev/null
cmake --build --preset release -j 3 --target underrun underrun_bare_window >/dev/null
[ -n "$game" ] || game="$root/build/release/underrun"
bare="$root/build/release/underrun_bare_window"
cps="$root/tools/cpu-per-second.sh"

work=$(mktemp -d -t window-cost.XXXXXX)
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The largest size asked for sets the screen, so every window fits.
screen_w=0
screen_h=0
for s in "${sizes[@]}"; do
    w=${s%x*} h=${s#*x}
    [ "$w" -gt "$screen_w" ] && screen_w=$w
    [ "$h" -gt "$screen_h" ] && screen_h=$h
done
display=
for n in $(seq 140 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=$n
        break
    fi
done
[ -n "$display" ] || { echo "window-cost: no free display number in :140-:199" >&2; exit 1; }
Xvfb ":$display" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "window-cost: Xvfb :$display did not start" >&2; exit 1; }
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work}"

# A returning player's store: the run starts without the instructions.
"$game" --headless --frames 1 --prefs "$work/played.db" >/dev/null 2>&1
sqlite3 "$work/played.db" "insert or replace into prefs values('HasPlayed',1)"

long=$((seconds + warmup + 30))
measure() {  # scene size -> "cpu mb"
    local scene=$1 size=$2 line
    cp "$work/played.db" "$work/store.db"
    rm -f "$work/store.db-wal" "$work/store.db-shm"
    case $scene in
    run) set -- "$game" --window "$size" --scene Run --autopilot --seconds "$long" \
        --prefs "$work/store.db" ;;
    menu) set -- "$game" --window "$size" --seconds "$long" --prefs "$work/store.db" ;;
    before) set -- "$against" --window "$size" --scene Run --autopilot --seconds "$long" \
        --prefs "$work/store.db" ;;
    bare) set -- "$bare" --window "$size" --seconds "$long" ;;
    esac
    line=$(CPS_WARMUP=$warmup CPS_LOG="$work/$scene.log" "$cps" "$seconds" -- "$@")
    [[ $line =~ cpu_per_s=([0-9.]+)\ peak_rss_mb=([0-9.]+) ]] ||
        { echo "window-cost: $scene at $size: no measurement ($line)" >&2; exit 1; }
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

scenes="run menu bare"
[ -z "$against" ] || scenes="run before menu bare"
echo "window cost: Xvfb :$display, ${seconds} s after ${warmup} s of warm-up, medians of $rounds"
[ -z "$against" ] || echo "  before: the run scene of $against"
for size in "${sizes[@]}"; do
    for r in $(seq "$rounds"); do
        for scene in $scenes; do
            read -r cpu mb < <(measure "$scene" "$size")
            echo "$cpu" >>"$work/$size.$scene.cpu"
            echo "$mb" >>"$work/$size.$scene.mb"
            echo "  $size round $r $scene: $cpu CPU/s, $mb MB" >&2
        done
    done
    bare_cpu=$(median <"$work/$size.bare.cpu")
    bare_mb=$(median <"$work/$size.bare.mb")
    printf '%s\n' "$size"
    printf '  %-6s %8s %8s %9s %8s %7s %9s\n' scene CPU/s "x bare" "- bare" "peak MB" "x bare" "- bare"
    for scene in $scenes; do
        cpu=$(median <"$work/$size.$scene.cpu")
        mb=$(median <"$work/$size.$scene.mb")
        awk -v s="$scene" -v c="$cpu" -v m="$mb" -v bc="$bare_cpu" -v bm="$bare_mb" 'BEGIN {
            printf "  %-6s %8.3f %8.2f %+9.3f %8.1f %7.2f %+9.1f\n", s, c,
                (bc > 0 ? c / bc : 0), c - bc, m, (bm > 0 ? m / bm : 0), m - bm }'
    done
done
