#!/usr/bin/env bash
# How long after the game's mixer makes a sound it reaches the sound server: a run in a window
# under an Xvfb of this script's own, played into a real PulseAudio server of its own (a null
# sink, as tests/pulse_audio_window_test.sh starts one), N times.
#
#   tools/audio-latency.sh [--runs N] [--seconds S] [--game PATH]
#
# Each run plays the run scene with the autopilot (a returning player's store) for S seconds
# (default 20), N runs (default 5). The mix file and the recording each start at a moment of
# their own, so both ends are stamped on one clock, the machine's monotonic clock:
#   - mixed: a small preloaded library wraps the sound device's callback (the game's mixer) and
#     notes when each buffer was handed back to SDL, which frames of the device's stream it holds
#     and where the first sound is;
#   - at the server: parec records the sink's monitor (what the sink took from the game's stream)
#     in 1 ms pieces, and tools/audio_latency.py notes when each piece arrived.
# The device's stream and the recording are lined up by their first sound (the recording is the
# --audio-out mix sample for sample, which is checked), and each sample's delay is the time it
# arrived less the time its buffer was mixed. Every run prints the first sound's delay and the
# least, median, 95th percentile and largest over every sample, and the server's own view of the
# stream (`pactl list sink-inputs` halfway: what its buffer holds, the sink's latency); the end,
# the median of the runs' figures. The arrival spread printed is how much later than the quickest
# piece a piece typically arrived, the wobble of the last hop (monitor, parec, pipe, reader):
# that hop, well under a millisecond, is the measure's own error, and it only ever adds.
# PULSE_LATENCY_MSEC, if set, is handed to the game (libpulse's override of the latency a stream
# asks for). Needs Xvfb, pulseaudio, parec and python3 (tools/install-deps.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=5
seconds=20
game="$root/build/release/underrun"
usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --runs) [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]] || usage; runs=$2; shift 2 ;;
    --seconds) [ $# -ge 2 ] && [[ $2 =~ ^[1-9][0-9]*$ ]] || usage; seconds=$2; shift 2 ;;
    --game) [ $# -ge 2 ] || usage; game=$(realpath "$2"); shift 2 ;;
    *) usage ;;
    esac
done
[ -x "$game" ] || { echo "audio-latency: no game at $game" >&2; exit 1; }
latency_msec="${PULSE_LATENCY_MSEC:-}"

# The window tests' helpers: the X server, the sound server and a cleanup that stops them.
source "$root/tests/e2e_lib.sh"
work=$(mktemp -d)
xvfb_pid="" game_pid="" sound_server="" recorder_pid="" stamper_pid=""
cleanup() {
    if [ -n "$stamper_pid" ]; then kill "$stamper_pid" 2>/dev/null || true; fi
    window_test_cleanup
}
trap cleanup EXIT
export SDL_VIDEODRIVER=x11

cat >"$work/stamp.c" <<'C'
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static SDL_AudioCallback mix;
static void* mixData;
static int frameBytes, logFd = -1;
static long long frames;

/* The game's callback, then a line: when it returned, the frames before, its frames, and the
   first frame with sound (-1: silent). */
static void stamped(void* data, Uint8* stream, int bytes) {
    mix(data, stream, bytes);
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    int loud = -1;
    for (int i = 0; i < bytes; ++i)
        if (stream[i]) {
            loud = i / frameBytes;
            break;
        }
    dprintf(logFd, "%lld %lld %d %d\n", t.tv_sec * 1000000000LL + t.tv_nsec, frames,
            bytes / frameBytes, loud);
    frames += bytes / frameBytes;
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes) {
    static SDL_AudioDeviceID (*real)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    if (!real)
        real = dlsym(RTLD_NEXT, "SDL_OpenAudioDevice");
    SDL_AudioSpec wrapped = *desired;
    if (!iscapture && desired->callback && logFd < 0) {
        mix = desired->callback;
        mixData = desired->userdata;
        frameBytes = desired->channels * SDL_AUDIO_BITSIZE(desired->format) / 8;
        logFd = open(getenv("AUDIO_LATENCY_LOG"), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        wrapped.callback = stamped;
    }
    return real(device, iscapture, &wrapped, obtained, allowed_changes);
}
C
# shellcheck disable=SC2046
cc -O2 -shared -fPIC -o "$work/stamp.so" "$work/stamp.c" $(sdl2-config --cflags) -ldl

start_xvfb 1280x720
start_sound_server
# The sink's format, "s16le 2ch 44100Hz": the recording is made in it, nothing converted.
read -r format channels rate < <(pactl list short sinks | awk '$2 == "game" { print $4, $5, $6 }')
channels=${channels%ch} rate=${rate%Hz}
[ "$format" = s16le ] || fail "the sink is not 16-bit: $(pactl list short sinks)"

# A returning player's store: the run starts without the instructions.
"$game" --headless --frames 1 --prefs "$work/played.db" >/dev/null 2>&1
sqlite3 "$work/played.db" "insert or replace into prefs values('HasPlayed',1)"

echo "audio latency: $game, $runs runs of $seconds s," \
    "sink $rate Hz $channels ch${latency_msec:+, PULSE_LATENCY_MSEC=$latency_msec}"
for run in $(seq "$runs"); do
    rm -f "$work"/run.* "$work/pipe"
    mkfifo "$work/pipe"
    python3 "$root/tools/audio_latency.py" stamp "$work/run.raw" "$work/run.arrivals" \
        <"$work/pipe" &
    stamper_pid=$!
    parec -d game.monitor --raw --format=s16le --rate="$rate" --channels="$channels" \
        --latency-msec=1 >"$work/pipe" 2>"$work/parec.log" &
    recorder_pid=$!
    wait_for 10 recording || fail "parec did not start recording: $(cat "$work/parec.log")"

    env ${latency_msec:+PULSE_LATENCY_MSEC="$latency_msec"} AUDIO_LATENCY_LOG="$work/run.device" \
        LD_PRELOAD="$work/stamp.so" SDL_AUDIODRIVER=pulseaudio "$game" --window 1280x720 \
        --prefs "$work/played.db" --scene Run --autopilot --seconds "$seconds" \
        --audio-out "$work/run.wav" 2>"$work/run.stderr" &
    game_pid=$!
    sleep $((seconds / 2))
    server=$(pactl list sink-inputs | awk '/Buffer Latency/ { b = $3 } /Sink Latency/ { s = $3 }
        END { printf "server: stream buffer %.1f ms, sink %.1f ms", b / 1000, s / 1000 }')
    wait "$game_pid" || fail "the game failed: $(cat "$work/run.stderr")"
    game_pid=""
    ! grep -q "without sound" "$work/run.stderr" ||
        fail "no sound device: $(cat "$work/run.stderr")"
    sleep 0.5
    stop_recording
    wait "$stamper_pid"
    stamper_pid=""

    figures=$(python3 "$root/tools/audio_latency.py" measure "$work/run.wav" "$work/run.device" \
        "$work/run.raw" "$work/run.arrivals" "$rate" "$channels" 2>"$work/run.words") ||
        fail "run $run: $(cat "$work/run.words")"
    echo "$figures" >>"$work/figures"
    echo "run $run: $(cat "$work/run.words"); $server"
done

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The median over the runs of one of the figures, by its name in the figures lines.
field() {
    awk -v k="$1" '{ for (i = 1; i < NF; i += 2) if ($i == k) print $(i + 1) }' "$work/figures" |
        median
}
echo "mixed -> at the server, median of $runs runs: $(field median) ms (first sound" \
    "$(field onset) ms, least $(field min) ms, 95th percentile $(field p95) ms, largest" \
    "$(field max) ms, arrival spread $(field hop) ms)"
