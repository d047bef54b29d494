#!/usr/bin/env bash
# A desktop player hears the game through PulseAudio (or PipeWire speaking its protocol), not
# through the disk driver the other tests capture. Sixty seconds of a run in a real window under
# Xvfb, played into a real PulseAudio server of the test's own (a null sink, its monitor recorded
# with parec for the whole run), with the game's own mix (--audio-out) of the same run beside it:
# after the first sound, what reached the server has no silent stretch over 10 ms where the mix
# has sound (a dropout: the music plays all through a run) and no sample at full scale, and it
# goes on as long as the mix does (tests/sound_at_server.py).
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
window_test_setup "$1" pulse_audio_window
for tool in pulseaudio pactl parec python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing: tools/install-deps.sh installs it"
done
start_xvfb 1280x720
start_sound_server

# A returning player's store: the run starts without the instructions.
"$game" --headless --frames 1 --prefs "$work/played.db" >/dev/null 2>&1
sqlite3 "$work/played.db" "insert or replace into prefs values('HasPlayed',1)"

start_recording "$work/server.wav"
step "playing 60 s into the server"
SDL_AUDIODRIVER=pulseaudio "$game" --window 1280x720 --prefs "$work/played.db" --scene Run \
    --autopilot --seconds 60 --audio-out "$work/mixed.wav" 2>"$work/stderr" ||
    fail "the game failed: $(cat "$work/stderr")"
# The game opens the device or plays without sound, and says so.
! grep -q "without sound" "$work/stderr" || fail "no sound device: $(cat "$work/stderr")"
# What the server still held when the game closed its stream reaches the sink a moment later.
sleep 0.5
stop_recording

if ! python3 "$(dirname "$0")/sound_at_server.py" "$work/mixed.wav" "$work/server.wav"; then
    cp "$work/mixed.wav" "$work/server.wav" "$work/pulse.log" "$out/"
    fail "what reached the server is not the mix (both kept in $out)"
fi
step "pulse audio window test passed in $((SECONDS - started)) s"
