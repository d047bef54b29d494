#!/usr/bin/env bash
# The picture's mean brightness (the mean of every pixel's red, green and blue, 0 to 255) frame by
# frame around the portal that autopilot seed 1 reaches near 1121 m, from headless screenshots,
# and the largest change between two frames 1/60 s apart, with and without calm mode.
# Usage: tools/flash-brightness.sh [path/to/underrun] [FROM_SECONDS] [FRAMES]
# Prints one line per frame (mode, game time, brightness) to FILE when FLASH_BRIGHTNESS_OUT
# names one, and a summary line per mode. Needs ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")/.."
game="$(realpath "${1:-build/release/underrun}")"
from="${2:-123.5}" frames="${3:-180}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="${FLASH_BRIGHTNESS_OUT:-/dev/null}"
: >"$out"
for calm in 0 1; do
    prefs="$work/calm$calm.db"
    "$game" --headless --prefs "$prefs" --frames 1 >/dev/null
    sqlite3 "$prefs" "INSERT OR REPLACE INTO prefs VALUES ('ReducedMotion', $calm)"
    shots=()
    for i in $(seq 0 $((frames - 1))); do
        t=$(awk -v f="$from" -v i="$i" 'BEGIN { printf "%.5f", f + i / 60 }')
        shots+=(--screenshot "$t:$work/c$calm-$(printf %04d "$i").png")
    done
    "$game" --headless --scene Run --seed 1 --autopilot --prefs "$prefs" \
        --seconds "$(awk -v f="$from" -v n="$frames" 'BEGIN { print f + n / 60 + 0.1 }')" \
        "${shots[@]}" >/dev/null
    for i in $(seq 0 $((frames - 1))); do
        t=$(awk -v f="$from" -v i="$i" 'BEGIN { printf "%.4f", f + i / 60 }')
        echo "calm=$calm $t $(convert "$work/c$calm-$(printf %04d "$i").png" -format '%[fx:255*mean]' info:)"
    done | tee -a "$out" | awk -v calm="$calm" '
        NR == 1 { lo = hi = $3 }
        { if ($3 < lo) lo = $3; if ($3 > hi) hi = $3 }
        NR > 1 { d = $3 - p; if (d < 0) d = -d; if (d > m) { m = d; at = $2 } }
        { p = $3 }
        END { printf "calm=%d: brightness %.1f to %.1f, largest change in 1/60 s %.1f (at %s s)\n",
              calm, lo, hi, m, at }'
done
