#!/usr/bin/env bash
# Smooth motion at any frame rate, through the real program: a player who has run before, the
# autopilot playing, 30 s at 60, 120 and 144 frames a second with --trace. From the first frame
# the runner moves, the drawn camera moves on in every frame, and no frame's move is more than
# 1.5 times the median move, except in the frames where the runner's stepped speed changes (it
# speeds up in steps). The trace's stepped x is the x the rules see, and tracing changes nothing.
# Prints the figures: the median move and the largest move over it at each rate.
set -euo pipefail
game="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$game" --headless --prefs "$work/player.db" --frames 1
sqlite3 "$work/player.db" "INSERT OR REPLACE INTO prefs VALUES ('HasPlayed', 1)"
play() { # hz, name, extra options
    cp "$work/player.db" "$work/$2.db"
    "$game" --headless --prefs "$work/$2.db" --scene Run --autopilot --seed 1 --seconds 30 \
        --hz "$1" --report "$work/$2.json" "${@:3}"
}

# One object: the camera's moves from the first frame the runner moves, their median, the
# largest over the median, the same leaving out the frames of a speed change, how many those
# are and how many moves are not forward. The stepped speed is the stepped x's latest advance
# over a step (every frame at these rates has no step or one); it changes when that advance
# differs by more than 5% from the one before (a speed step is 10% or more; crossing the seam
# between two blocks costs the runner under 1%).
measure='
  . as $f
  | [range(1; length)
     | {d: ($f[.].camX - $f[.-1].camX), moved: ($f[.].x != $f[.-1].x),
        advance: ($f[.].stepX - $f[.-1].stepX)}] as $moves
  | (reduce $moves[] as $m ({last: null, out: []};
        (if $m.advance != 0 then $m.advance else .last end) as $now
        | {last: $now,
           out: (.out + [$m + {change: (.last != null and $now != null
                                         and (($now - .last) | fabs) > 0.05 * .last)}])})
     | .out) as $all
  | ($all | map(.moved) | index(true)) as $first
  | $all[$first:] as $run
  | ($run | map(.d) | sort) as $sorted
  | $sorted[($sorted | length / 2 | floor)] as $median
  | {frames: ($run | length), median: $median,
     worst: (($sorted | last) / $median),
     worstOutsideChanges: (($run | map(select(.change | not) | .d) | max) / $median),
     changes: ($run | map(select(.change)) | length),
     notForward: ($run | map(select(.d <= 0)) | length)}'

for hz in 60 120 144; do
    play "$hz" "r$hz" --trace "$work/t$hz.jsonl"
    lines=$(wc -l <"$work/t$hz.jsonl")
    [ "$lines" = $((30 * hz)) ] || fail "$hz Hz: $lines lines for $((30 * hz)) frames"
    jq -e --argjson hz "$hz" '.frame == 30 * $hz and ((.t - 30) | fabs) < 1e-3' \
        <(tail -n 1 "$work/t$hz.jsonl") >/dev/null || fail "$hz Hz: last line $(tail -n 1 "$work/t$hz.jsonl")"
    jq -e '.run.perdiste == false' "$work/r$hz.json" >/dev/null ||
        fail "$hz Hz: the autopilot died: $(jq -c .run "$work/r$hz.json")"
    # The rules' x at the end is the trace's stepped x.
    jq -e --slurpfile r "$work/r$hz.json" '((.stepX - $r[0].run.x) | fabs) < 1e-4' \
        <(tail -n 1 "$work/t$hz.jsonl") >/dev/null || fail "$hz Hz: stepped x is not the report's x"
    m=$(jq -s -c "$measure" "$work/t$hz.jsonl")
    echo "$hz Hz: $m"
    jq -e '.frames > 0 and .notForward == 0' <<<"$m" >/dev/null ||
        fail "$hz Hz: the camera stood still or went back: $m"
    jq -e '.worstOutsideChanges <= 1.5' <<<"$m" >/dev/null ||
        fail "$hz Hz: a frame moved more than 1.5 times the median: $m"
    # The frames left out are those of the run's speed steps and no others (50 steps a second).
    steps=$(jq -s --slurpfile r "$work/r$hz.json" '
        map(.stepX) as $x
        | first(range(1; $x | length) | select($x[.] != $x[. - 1])) as $i
        | $r[0].run.velocidad - (($x[$i] - $x[$i - 1]) / 0.02 | round)' "$work/t$hz.jsonl")
    jq -e --argjson steps "$steps" '.changes == $steps and $steps > 0' <<<"$m" >/dev/null ||
        fail "$hz Hz: $steps speed steps in the report, other frames left out: $m"
done

# Tracing changes nothing in play, 60 is the default rate, and the same run traces the same.
play 60 plain
cmp -s "$work/plain.json" "$work/r60.json" || fail "the trace changed the run"
cp "$work/player.db" "$work/implicit.db"
"$game" --headless --prefs "$work/implicit.db" --scene Run --autopilot --seed 1 --seconds 30 \
    --report "$work/implicit.json"
cmp -s "$work/implicit.json" "$work/plain.json" || fail "--hz 60 is not the default"
play 60 again --trace "$work/again.jsonl"
cmp -s "$work/again.jsonl" "$work/t60.jsonl" || fail "the same run gave another trace"

# A trace that cannot be written to the end is said so when the run ends.
set +e
"$game" --headless --prefs "$work/full.db" --scene Run --seconds 2 --trace /dev/full 2>"$work/full.err"
code=$?
set -e
[ "$code" = 1 ] && grep -q -- "--trace: cannot write '/dev/full'" "$work/full.err" ||
    fail "a full disk under the trace: exit $code, $(cat "$work/full.err")"

# The menu has no runner: no lines.
"$game" --headless --prefs "$work/menu.db" --seconds 2 --trace "$work/menu.jsonl"
[ ! -s "$work/menu.jsonl" ] || fail "lines for the menu: $(head -n 2 "$work/menu.jsonl")"
echo "smooth motion passed"
