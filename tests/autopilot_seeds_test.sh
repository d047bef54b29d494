#!/usr/bin/env bash
# The bot plays long runs on the shipped course, one fresh store per seed, and none of them may
# end: no death, no continue offer, no end screen, and the distance of a runner that kept going.
# Usage: autopilot_seeds_test.sh GAME [SEEDS] [SECONDS]   (20 seeds of 600 s by default)
set -euo pipefail
game="$1"
seeds="${2:-20}"
seconds="${3:-600}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
field() { grep -o "\"$1\": [^,}]*" "$2" | head -1 | sed 's/.*: //'; }
# Slowest possible progress: the start speed all the way, after the countdown.
least=$(( 7 * (seconds - 10) ))
for seed in $(seq 1 "$seeds"); do
    report="$work/r$seed.json"
    "$game" --headless --scene Run --autopilot --seed "$seed" --seconds "$seconds" \
        --prefs "$work/p$seed.db" --report "$report"
    [ "$(field perdiste "$report")" = false ] || fail "seed $seed: the runner died: $(cat "$report")"
    [ "$(field pausa "$report")" = false ] || fail "seed $seed: the run stands still: $(cat "$report")"
    for panel in continuePanel endPanel; do
        ! grep -q "\"$panel\"" "$report" || fail "seed $seed: $panel is showing: $(cat "$report")"
    done
    metres=$(field puntos "$report")
    [ "${metres%.*}" -ge "$least" ] || fail "seed $seed: only $metres m in $seconds s"
    echo "seed $seed: $metres m"
done
echo "autopilot seeds passed: $seeds runs of $seconds s"
