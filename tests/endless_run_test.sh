#!/usr/bin/env bash
# An endless run through the real program: the bot plays SECONDS of the run scene (30,000 by
# default: 8 h 20 min of play, some 300 km, 150 moves of the world's origin) with --trace. It may
# not die or stop. Between two frames the runner's stepped x moves on by at most a frame's run,
# except where the world moved back (a drop of kOriginShiftBy metres); the distance the report
# gives is where the runner stands plus what the world moved back, and it is the top speed over
# the time the runner ran, less the 90 m of the first 45 s at lower speeds, within 0.1% (a float
# step of 0.2 m rounds to the spacing of floats where the runner is). Prints the figures.
# Usage: endless_run_test.sh GAME [SECONDS]
set -euo pipefail
game="$1"
seconds="${2:-30000}"
shift_by=1920  # scenes::run::kOriginShiftBy
shift_at=4000  # scenes::run::kOriginShiftAt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
field() { grep -o "\"$1\": [^,}]*" "$2" | head -1 | sed 's/.*: //'; }

# Per trace line {"frame":N,"t":T,"x":X,"y":Y,"camX":C,"stepX":S}: fields 2, 4 and 12.
sum='
BEGIN { FS = "[:,}]"; least = 1e9; most = -1e9 }
{
    x = $12 + 0
    if (NR == 1) {
        first = x
    } else {
        d = x - last
        if (d < -by / 2) {
            shifts++
            d += by
        }
        if (d < least) least = d
        if (d > most) { most = d; mostAt = $2 }
        if (d > 0 && !started) started = $4 + 0
        total += d
    }
    last = x
    t = $4 + 0
}
END { printf "%d %.6f %.6f %.6f %.6f %.6f %s\n", shifts, first + total, started, t, least, most, mostAt }'

begun=$EPOCHREALTIME
"$game" --headless --scene Run --autopilot --seed 1 --seconds "$seconds" --prefs "$work/p.db" \
    --report "$work/r.json" --trace /dev/stdout | awk -v by="$shift_by" "$sum" >"$work/sum"
wall=$(awk -v a="$begun" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
read -r shifts total started ended least most mostAt <"$work/sum"

r="$work/r.json"
[ "$(field perdiste "$r")" = false ] || fail "the runner died: $(cat "$r")"
[ "$(field pausa "$r")" = false ] || fail "the run stands still: $(cat "$r")"
for panel in continuePanel endPanel; do
    ! grep -q "\"$panel\"" "$r" || fail "$panel is showing: $(cat "$r")"
done
metres=$(field puntos "$r")
metres=${metres%.*}

awk -v least="$least" -v most="$most" 'BEGIN { exit !(least >= -0.01 && most <= 0.21) }' ||
    fail "a frame moved the runner by $least m or $most m (frame $mostAt): a jump"
awk -v total="$total" -v m="$metres" 'BEGIN { exit !(m <= total + 0.001 && total < m + 1.001) }' ||
    fail "the report says $metres m; the runner stands $total m from the start"
want=$(awk -v s="$total" -v at="$shift_at" -v by="$shift_by" \
    'BEGIN { print (s < at ? 0 : int((s - at) / by) + 1) }')
[ "$shifts" = "$want" ] || fail "$shifts moves of the origin in $total m, $want due"
awk -v m="$metres" -v a="$started" -v b="$ended" '
    BEGIN { want = 10 * (b - a) - 90; d = m - want; if (d < 0) d = -d; exit !(d <= 0.001 * want + 5) }' ||
    fail "$metres m in the $started to $ended s of game time the runner ran"

echo "endless run: $seconds s of game time in $wall s of wall time; $metres m, $shifts moves" \
    "of the origin; a frame moved the runner $least to $most m; running from t = $started s"
