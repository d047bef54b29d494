#!/usr/bin/env bash
# A new player's first days, through the real program: challenges drawn on a fresh store, the
# panels, sound and music switched off and on across launches, a run that completes challenges,
# the menu counting them, the next day's refill, and an unlocked skin that the next run shows.
set -euo pipefail
game="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefs="$work/prefs.db"
fail() { echo "FAIL: $*"; exit 1; }
run() { "$game" --headless --prefs "$prefs" --seed 7 "$@"; }
script() { printf '%s\n' "$@" > "$work/script.txt"; echo "$work/script.txt"; }
text() { grep -o "\"$1\": \"[^\"]*\"" "$2" | head -1 | sed 's/.*: "\(.*\)"/\1/'; }

# Day one, first launch: three different challenges from 1 to 6 with zero counts.
run --today 2026-12-20 --seconds 2 --report "$work/menu1.json"
m1=$(text mision1 "$work/menu1.json"); m2=$(text mision2 "$work/menu1.json"); m3=$(text mision3 "$work/menu1.json")
[ -n "$m1" ] && [ "$m1" != "$m2" ] && [ "$m2" != "$m3" ] && [ "$m1" != "$m3" ] ||
    fail "three different challenges expected: '$m1' '$m2' '$m3'"
dump=$("$game" --prefs "$prefs" --dump-prefs)
for k in Casilla_1 Casilla_2 Casilla_3; do
    echo "$dump" | grep -q "\"$k\":1" || fail "$k should be 1: $dump"
done

# Each panel opens and closes.
run --today 2026-12-20 --seconds 8 --report "$work/panels.json" --script "$(script \
    '1.0 tap MostrarQuests' '2.0 tap GoBack' '3.0 tap MostrarCharSelect' '4.0 tap GoBack' \
    '5.0 tap MostrarInfo' '5.6 tap MostrarInfoMap' '6.2 tap CerrarInfoMap' '6.8 tap GoBack')"
for panel in challengesPanel charSelectPanel infoPanel infoMap; do
    ! grep -q "\"$panel\"" "$work/panels.json" || fail "$panel should be closed: $(cat "$work/panels.json")"
done

# Sound and music off, kept by the next launch, then on again.
run --today 2026-12-20 --seconds 2 --script "$(script '0.5 tap soundToggleUI' '1.0 tap musicToggleUI')"
dump=$("$game" --prefs "$prefs" --dump-prefs)
echo "$dump" | grep -q '"Sonido":0' || fail "sound should be off: $dump"
echo "$dump" | grep -q '"Musica":0' || fail "music should be off: $dump"
run --today 2026-12-20 --seconds 2 --script "$(script '0.5 tap soundToggleUI' '1.0 tap musicToggleUI')"
dump=$("$game" --prefs "$prefs" --dump-prefs)
echo "$dump" | grep -q '"Sonido":1' || fail "sound should be on again: $dump"
echo "$dump" | grep -q '"Musica":1' || fail "music should be on again: $dump"

# A run with the bot, left with the back key: the jump-over challenges are done.
run --today 2026-12-20 --autopilot --seconds 75 --report "$work/menu2.json" \
    --script "$(script '1.5 tap MenuTocado' '70 key escape')"
grep -q '"scene": "Menu"' "$work/menu2.json" || fail "should be back in the menu"
# The menu's slots have found them completed: progress marked 100, slot state 2.
dump=$("$game" --prefs "$prefs" --dump-prefs)
for k in '"Mision_1":100' '"Mision_3":100' '"Casilla_1":2' '"Casilla_2":2'; do
    echo "$dump" | grep -q "$k" || fail "$k expected after the run: $dump"
done

# The next day the completed slots are refilled, and the two completed challenges (counted by the
# menu from the slots' last check) unlock the second skin.
run --today 2026-12-21 --seconds 2 --report "$work/menu3.json"
dump=$("$game" --prefs "$prefs" --dump-prefs)
echo "$dump" | grep -q '"masDeUnaSkin":1' || fail "the second skin should be unlocked: $dump"
for k in Casilla_1 Casilla_2 Casilla_3; do
    echo "$dump" | grep -q "\"$k\":1" || fail "$k should be in progress again: $dump"
done

# Choose the unlocked skin; the next run shows it.
run --today 2026-12-21 --seconds 6 --report "$work/run.json" \
    --script "$(script '1.2 tap MostrarCharSelect' '2.0 tap Perso2' '2.6 tap GoBack' '3.4 tap MenuTocado')"
dump=$("$game" --prefs "$prefs" --dump-prefs)
echo "$dump" | grep -q '"Skin":2' || fail "skin 2 should be chosen: $dump"
grep -q '"skin": "korvak"' "$work/run.json" || fail "the run should show skin 2: $(cat "$work/run.json")"
echo "player journey passed"
