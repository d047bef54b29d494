#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang and runs each for a bounded time, starting from
# its seed corpus in fuzz/corpus/<target>/. Fails on the first crash, leak, sanitizer report or
# failed check; the input that caused it is left in build/fuzz/findings/<target>/.
#   tools/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 60 seconds, every target)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(block_map script replay prefs)

cxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$cxx" ]; then
    echo "fuzz.sh: clang++ not found (tools/install-deps.sh installs clang-14)" >&2
    exit 1
fi
build=build/fuzz
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"

# The targets write each input to a scratch file; memory is faster than a disk for that.
base=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
TMPDIR=$(mktemp -d "$base/underrun-fuzz.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"

for target in "${targets[@]}"; do
    corpus=fuzz/corpus/$target
    # New inputs go to a scratch corpus, so the one in the repo stays the small chosen seeds.
    work=$build/work/$target
    findings=$build/findings/$target
    rm -rf "$work"
    mkdir -p "$work" "$findings"
    dict=()
    [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
    if ! "$build/${target}_fuzz" "$work" "$corpus" "${dict[@]}" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
        -artifact_prefix="$findings/" >"$build/$target.log" 2>&1; then
        tail -n 60 "$build/$target.log" >&2
        echo "fuzz: $target FAILED; the input is in $findings/" >&2
        exit 1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$build/$target.log")
    echo "fuzz: $target clean: $runs inputs in ${seconds}s, peak memory ${rss} MB"
done
echo "fuzz: every target ran ${seconds}s clean"
