#!/usr/bin/env bash
# A first run through the real program with a script: the instructions, the countdown, pause and
# resume, a death, the continue offer accepted (a video, a second chance), a second death, the
# offer declined, the end screen and a restart; then the saved state.
set -euo pipefail
game="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
printf '%s\n' \
    '1.0 tap CerrarInfo' \
    '6.0 tap botonDePausa' \
    '7.0 tap QuitarPausa' \
    '11 tap ShowAd' \
    '19 tap Rendirse' \
    '23 tap endPanel/RestartPartida' > "$work/script.txt"
# Stop in the middle of each stage and look at it.
check() {
    "$game" --headless --prefs "$work/p$1.db" --scene Run --seed 3 --seconds "$1" \
        --script "$work/script.txt" --report "$work/r$1.json" --log "$work/log$1.txt"
}
has() { grep -q "$2" "$work/r$1.json" || fail "at $1 s expected $2: $(cat "$work/r$1.json")"; }
check 0.5 && has 0.5 '"infoPanel"' && has 0.5 '"pausa": true'
check 5.5 && has 5.5 '"pausa": false'
check 6.5 && has 6.5 '"pausePanel"'
grep -q Pausado "$work/log6.5.txt" || fail "no Pausado line"
check 10.5 && has 10.5 '"continuePanel"' && has 10.5 '"perdiste": true'
# The video took the screen with the clock standing still; after it the runner goes on immune.
check 12 && has 12 '"inmune": true' && has 12 '"perdiste": false'
check 18 && has 18 '"textoRestantes": "1/2"' && has 18 '"continuePanel"'
check 21 && has 21 '"endPanel"'
check 26
has 26 '"perdiste": false'
has 26 '"scene": "Run"'
grep -q Despausado "$work/log26.txt" || fail "no Despausado line"
dump=$("$game" --prefs "$work/p26.db" --dump-prefs)
echo "$dump" | grep -q '"HasPlayed":1' || fail "HasPlayed: $dump"
echo "$dump" | grep -q '"VecesPerdido":1' || fail "VecesPerdido: $dump"
echo "$dump" | grep -Eq '"HighScore":[1-9][0-9]*' || fail "HighScore: $dump"
echo "run journey passed"
