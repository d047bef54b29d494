#!/usr/bin/env bash
# In a real window under Xvfb, --audio-out holds exactly what the sound device played: SDL's disk
# driver writes the device's stream to a file, and from the first sound on the two are the same
# bytes.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
window_test_setup "$1" audio_out_window
start_xvfb 1280x720
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" \
    "$game" --prefs "$work/prefs.db" --scene Run --autopilot --seconds 5 \
    --audio-out "$work/out.wav" 2>"$work/stderr" || fail "the game failed: $(cat "$work/stderr")"
[ "$(head -c 4 "$work/out.wav")" = RIFF ] || fail "out.wav is no WAV file"
# The byte where the first sound begins in each (cmp against zeros names the first difference);
# the device started before the recording did, so only from there on can they be lined up.
first() { { cmp "$@" /dev/zero 2>/dev/null || true; } | sed -n 's/.*differ: byte \([0-9]*\),.*/\1/p'; }
device_first=$(first "$work/device.raw")
wav_first=$(first -i 44:0 "$work/out.wav")
[ -n "$device_first" ] && [ -n "$wav_first" ] || fail "no sound in the device's stream or the file"
wav_rest=$(($(stat -c %s "$work/out.wav") - 44 - wav_first + 1))
device_rest=$(($(stat -c %s "$work/device.raw") - device_first + 1))
# About 4 s of sound at 176400 bytes a second, and the device may have played a buffer more.
[ "$wav_rest" -gt 600000 ] || fail "only $wav_rest bytes of sound in out.wav"
[ "$device_rest" -ge "$wav_rest" ] || [ $((wav_rest - device_rest)) -le 8192 ] ||
    fail "the device played $device_rest bytes, the file holds $wav_rest"
length=$((wav_rest < device_rest ? wav_rest : device_rest))
cmp -i "$((device_first - 1)):$((44 + wav_first - 1))" -n "$length" \
    "$work/device.raw" "$work/out.wav" || fail "out.wav is not what the device played"
step "audio out window test passed: $length bytes as played"
