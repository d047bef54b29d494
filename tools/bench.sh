#!/usr/bin/env bash
# Builds the benchmarks, runs them five times each and prints the medians with each one's ratio to
# its baseline, measured in the same run. Extra arguments go to the benchmark binary
# (e.g. --benchmark_filter=Prefs). The full results are kept in build/bench/results.json.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc 2>/dev/null || echo 2)"
out=build/bench/results.json
build/bench/underrun_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json "$@"

echo
echo "Medians, and ratios to the baseline measured in the same run:"
# name of the measured benchmark, name of its baseline, what the ratio says
pairs="BM_RunFrame BM_PhysicsStepOnly frame/physics
BM_RunFrameWithDrawList BM_PhysicsStepOnly frame+drawlist/physics
BM_PrefsWrite BM_SqliteUpsert write/upsert
BM_PaintRunFrame1080p BM_ClearAndFill1080p paint/fill
BM_PaintRunFrame1080pWindow BM_ClearAndFill1080p window-paint/fill
BM_PaintRunFrames1080pWindow BM_ClearAndFill1080p window-frames/fill"

if command -v python3 >/dev/null 2>&1; then
    PAIRS="$pairs" python3 - "$out" <<'PY'
import json, os, sys
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
medians = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name = b["run_name"].split("/")[0]
        medians[name] = b["real_time"] * scale[b["time_unit"]]
for name in sorted(medians):
    print(f"  {name:28} {medians[name]:>14.0f} ns")
for line in os.environ["PAIRS"].splitlines():
    top, base, label = line.split()
    if top in medians and base in medians:
        print(f"  {label:28} {medians[top] / medians[base]:>14.2f}")
PY
else
    # Without python3: the JSON as the benchmark writes it, one field a line.
    awk -v pairs="$pairs" '
        /"run_name":/ { name = $2; gsub(/[",]/, "", name); sub(/\/.*/, "", name) }
        /"aggregate_name":/ { agg = $2; gsub(/[",]/, "", agg) }
        /"real_time":/ { t = $2; gsub(/,/, "", t) }
        /"time_unit":/ {
            u = $2; gsub(/[",]/, "", u)
            if (agg == "median") {
                f = u == "ms" ? 1e6 : u == "us" ? 1e3 : u == "s" ? 1e9 : 1
                med[name] = t * f
            }
        }
        END {
            for (n in med) printf "  %-28s %14.0f ns\n", n, med[n]
            k = split(pairs, rows, "\n")
            for (i = 1; i <= k; ++i) {
                split(rows[i], p, " ")
                if ((p[1] in med) && (p[2] in med))
                    printf "  %-28s %14.2f\n", p[3], med[p[1]] / med[p[2]]
            }
        }' "$out"
fi
