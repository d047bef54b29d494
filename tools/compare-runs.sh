#!/usr/bin/env bash
# Plays the same scripted headless runs with two builds of the game and compares what they leave:
# the exit reports, the saved state, the output, the screenshots, the traces (--trace), the
# replays (but for the line naming the build) and the mixed sound (--audio-out), byte for byte.
# For changes that must not change behaviour (moving code, tidying): every file should be the
# same.
# Usage: tools/compare-runs.sh OLD_UNDERRUN NEW_UNDERRUN [OUTDIR]
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 OLD_UNDERRUN NEW_UNDERRUN [OUTDIR]" >&2
    exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${3:-$(mktemp -d)}"

capture() {
    local bin=$1 dir=$2
    rm -rf "$dir" && mkdir -p "$dir"
    cat > "$dir/menu.script" <<'S'
1.0 tap MostrarCharSelect
2.0 tap ChRightArrow
3.0 key escape
3.5 tap MostrarQuests
4.5 key escape
5.5 tap MenuTocado
12.0 quit
S
    run() {
        local name=$1
        shift
        "$bin" --headless --prefs "$dir/$name.db" --today 2026-12-24 --report "$dir/$name.json" \
            --trace "$dir/$name.trace" --audio-out "$dir/$name.wav" "$@" > "$dir/$name.out" 2>&1 &&
            echo "rc=0" >> "$dir/$name.out" || echo "rc=$?" >> "$dir/$name.out"
        "$bin" --dump-prefs --prefs "$dir/$name.db" > "$dir/$name.prefs" 2>&1 || true
        rm -f "$dir/$name.db"*
        # The replays a run that ended left beside the store.
        for kept in last best; do
            if [ -f "$dir/$kept.replay" ]; then
                mv "$dir/$kept.replay" "$dir/$name.$kept.replay"
            fi
        done
    }
    run menu --seconds 4 --seed 1 --screenshot "0.5:$dir/menu0.png" --screenshot "3:$dir/menu3.png"
    run example --seed 2 --script "$root/tools/example.script" --screenshot "3:$dir/ex3.png" \
        --screenshot "7:$dir/ex7.png"
    for seed in 1 7 42; do
        run "auto$seed" --scene Run --autopilot --seed $seed --seconds 90 \
            --screenshot "10:$dir/a${seed}_10.png" --screenshot "45:$dir/a${seed}_45.png"
    done
    run die --scene Run --seed 3 --seconds 20 --screenshot "5:$dir/die5.png" \
        --screenshot "9:$dir/die9.png" --screenshot "15:$dir/die15.png"
    run wide --scene Run --autopilot --seed 5 --seconds 30 --window 2400x1080 \
        --screenshot "12:$dir/wide12.png"
    run tall --seconds 4 --window 1024x768 --screenshot "3:$dir/tall3.png"
    run skip --scene Run --seed 3 --seconds 20 --ads skip --screenshot "8:$dir/skip8.png"
    # Three runs that end (the offer left to run out), the first watched again with F5, the
    # second the best.
    cat > "$dir/ends.script" <<'S'
0.5 tap CerrarInfo
17 key f5
18 tap RestartPartida
21 jump 0.3
22.5 jump 0.5
24 jump 0.2
25.5 jump 0.4
27 jump 0.3
50 tap RestartPartida
S
    run ends --scene Run --seed 3 --seconds 75 --script "$dir/ends.script" \
        --record "$dir/ends.record" --screenshot "16:$dir/ends16.png"
    run menunav --seed 4 --script "$dir/menu.script" --screenshot "1.5:$dir/nav1.png" \
        --screenshot "2.6:$dir/nav2.png" --screenshot "4:$dir/nav4.png" --screenshot "8:$dir/nav8.png"
}

capture "$(realpath "$1")" "$out/old"
capture "$(realpath "$2")" "$out/new"
differ=0
# A replay names the build that made it: two builds differ there by design, so replays are
# compared without their 'build' line.
same() {
    case $1 in
        *.replay | *.record) cmp -s <(grep -v '^build ' "$1") <(grep -v '^build ' "$2") ;;
        *) cmp -s "$1" "$2" ;;
    esac
}
for f in "$out/old"/*; do
    name=$(basename "$f")
    if ! same "$f" "$out/new/$name"; then
        echo "differs: $name"
        differ=1
    fi
done
if [ $differ -eq 0 ]; then
    echo "the same: $(ls "$out/old" | wc -l) files ($out)"
else
    echo "outputs kept in $out"
fi
exit $differ
