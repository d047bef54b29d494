#!/usr/bin/env bash
# Every screen of the game at the window shapes players use, headless, from the game's --report:
# every label's drawn text lies inside its rectangle and its panel (less the panel's frame), every
# label's rectangle and every control lies whole on the screen, clear of every other control a
# finger can reach; on an upright window the smallest
# text on show is at least 0.9 of the smallest in the same window turned on its side. One line per
# fault, naming the state, the shape, the label or control and how many pixels it is out.
# UNDERRUN_LAYOUT_KNOWN may name a file of fault lines (as this test prints them) that are counted
# apart, for trying a branch while other fixes are still under way.
set -euo pipefail
game="$(realpath "$1")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Wide phones and desktops from 4:3 to 21:9, 16:10, and phones and a tablet held upright.
shapes=(1280x720 1366x768 1024x768 1138x640 1920x1080 2400x1080 2560x1440 1280x800 2560x1080
    720x1280 1080x2400 768x1024)
seed=1 today=2026-03-02

# A state: name, how the store starts (new, returning, or returning with a best distance), a jq
# test its report must pass to show that state was reached, the game's arguments and the script
# that leads there.
states=() tab=$'\t'
state() { # name store shows args script-lines...
    local name="$1" store="$2" shows="$3" args="$4"
    shift 4
    printf '%s\n' "$@" >"$work/$name.txt"
    states+=("$name$tab$store$tab$shows$tab$args --script $work/$name.txt")
}
label() { echo "([.labels[].path] | index(\"$1\"))"; }
shown() { echo "(.active | index(\"$1\"))"; }
skins=Canvas/charSelectPanel/tarjeta quests=Canvas/challengesPanel/tarjeta
run=('1.0 tap MenuTocado' '6.5 tap CerrarInfo' '10 tap botonDePausa' '11.5 tap QuitarPausa')
state menu new "$(label Canvas/MenuTocado/caption)" "--seconds 2"
state skins new "$(label $skins/paginas/primeraPaginaSkins/Perso1/nombre)" "--seconds 3" \
    '1.0 tap MostrarCharSelect'
state skinsPage2 new "$(label $skins/paginas/segundaPaginaSkins/Perso4/nombre)" "--seconds 4" \
    '1.0 tap MostrarCharSelect' '2.2 tap ChRightArrow'
state challenges new "$(label $quests/misiones/fila1/mision1/contador)" "--seconds 3" \
    '1.0 tap MostrarQuests'
state info new "$(label Canvas/infoPanel/tarjeta/howToPage1/reglas)" "--seconds 3" '1.0 tap MostrarInfo'
state howTo2 new "$(label Canvas/infoPanel/tarjeta/howToPage2/temaEscudo/texto)" "--seconds 4" \
    '1.0 tap MostrarInfo' '2.5 tap howToMore'
state stats new "$(shown sinCarreras)" "--seconds 3" '1.0 tap MostrarStats'
state statsFull played "$(shown barra20) and ($(shown sinCarreras) | not)" "--seconds 3" \
    '1.0 tap MostrarStats'
state infoMap new "$(shown mapa)" "--seconds 4" '1.0 tap MostrarInfo' '2.0 tap MostrarInfoMap'
state instructions new "$(label Canvas/infoPanel/panel/texto)" "--seconds 6.3" "${run[@]}"
state intro returning "$(shown introTitle)" "--seconds 5" '1.0 tap MenuTocado'
state countdown returning "$(shown 2)" "--seconds 6" '1.0 tap MenuTocado'
state running new "$(label Canvas/inGameGUI/puntuacionInGame)" "--seconds 9.8" "${run[@]}"
state paused new "$(shown QuitarPausa)" "--seconds 11" "${run[@]}"
state underworld returning '.run.inNether' "--scene Run --autopilot --seconds 121"
state offer new "$(shown cuentaAtras)" "--seconds 18.5" "${run[@]}"
state adError new "$(shown errorText)" "--ads never --seconds 19" "${run[@]}" '18.5 tap ShowAd'
state adLoadError new '.texts.errorText | startswith("ERROR #1")' "--ads error --seconds 19" \
    "${run[@]}" '18.5 tap ShowAd'
state adFailed new '.texts.errorText | startswith("ERROR #3")' "--ads fail --frames 1500" \
    "${run[@]}" '18.5 tap ShowAd'
state adSkipped new '.texts.errorText | startswith("ERROR #2")' "--ads skip --frames 1500" \
    "${run[@]}" '18.5 tap ShowAd'
# The game clock stands still during the video: frames, not seconds.
state video new '.time < 18.6' "--ads ready --frames 1200" "${run[@]}" '18.5 tap ShowAd'
state shield new "$(shown inmuneText)" "--ads ready --frames 1500" "${run[@]}" '18.5 tap ShowAd'
state newRecord record10 "$(shown newRecordPanel)" "--seconds 20.5" "${run[@]}" '19 tap Rendirse'
state end record5000 "$(shown endPanel) and ($(shown newRecordPanel) | not)" "--seconds 22" \
    "${run[@]}" '19 tap Rendirse'
# The focus ring of the keys and a controller: on a switch at the menu's edge and on the end
# screen.
state focusMenu new '.focus | test("^Canvas/[A-Za-z]+ToggleUI$")' "--seconds 2" '1.0 key tab' \
    '1.2 key right'
state focusEnd record5000 '.focus == "Canvas/endPanel/BackToMenu"' "--seconds 22" "${run[@]}" \
    '19 key return' '19.2 key down' '19.4 key return' '21.5 key right'

# The best's flag before and as it is passed; the challenge notices under the display (the
# portal completes "Reach the underworld portal" for a store that has drawn it) and at the top of
# the offer (the death that completes "Die 10 times", slot 1 holding it at 9); the pause panel's
# switches.
state bestMarker record20 "$(shown bestMarker) and .run.bestMarkerX == 20" "--seconds 13.5" \
    "${run[@]}"
state newBest record10 "$(label Canvas/inGameGUI/newBest)" "--seconds 15.5" "${run[@]}"
state notice listed12 '.texts.textoReto == "Reach the underworld portal"' \
    "--scene Run --autopilot --seconds 111.5"
state noticeOffer die9 "$(shown cuentaAtras) and .texts.textoReto == \"Die 10 times\"" \
    "--seconds 18.2" "${run[@]}"
state pauseSwitches new "$(shown soundToggleUI) and $(shown musicToggleUI) and $(shown QuitarPausa)" \
    "--seconds 11" "${run[@]}"

report() { # name store shape args
    local name="$1" store="$2" shape="$3" args="$4" prefs="$work/$1-$3.db"
    "$game" --headless --prefs "$prefs" --seed $seed --today $today --frames 1 >/dev/null
    case "$store" in
    returning) sqlite3 "$prefs" "INSERT OR REPLACE INTO prefs VALUES ('HasPlayed', 1)" ;;
    record*)
        sqlite3 "$prefs" "INSERT OR REPLACE INTO prefs VALUES ('HighScore', ${store#record})"
        ;;
    listed*)
        sqlite3 "$prefs" "INSERT OR REPLACE INTO prefs VALUES ('HasPlayed', 1);
            INSERT OR REPLACE INTO prefs VALUES ('myList_${store#listed}', 1)"
        ;;
    die9)
        sqlite3 "$prefs" "INSERT OR REPLACE INTO prefs VALUES ('Casilla_1', 1);
            INSERT OR REPLACE INTO prefs VALUES ('PrimeraMision', 2);
            INSERT OR REPLACE INTO prefs VALUES ('myList_2', 1);
            INSERT OR REPLACE INTO prefs VALUES ('Mision_2', 9)"
        ;;
    played) # the statistics of many long runs, the widest figures they may show
        sqlite3 "$prefs" "INSERT OR REPLACE INTO prefs VALUES ('HasPlayed', 1),
            ('HighScore', 123456), ('StatsRuns', 2147483647), ('StatsDistance', 2147483647),
            ('StatsSeconds', 2147483647), ('StatsDeathsSpikes', 2147483647),
            ('StatsDeathsSkeleton', 2147483647), ('StatsDeathsFall', 2147483647),
            ('StatsRecent', '$(seq -s ' ' 99000 1000 118000)')"
        ;;
    esac
    # shellcheck disable=SC2086
    "$game" --headless --window "$shape" --prefs "$prefs" --seed $seed --today $today \
        --report "$work/$name-$shape.json" $args >/dev/null
}
for entry in "${states[@]}"; do
    IFS=$tab read -r name store shows args <<<"$entry"
    for shape in "${shapes[@]}"; do
        report "$name" "$store" "$shape" "$args" &
    done
    wait
done

# The faults of one report. A panel parked wholly off the screen (slid away, still active) shows
# nothing and is left out; what the screen shows of it at all must be whole.
faults() {
    jq -r '
        def out($a; $b): [$b.x - $a.x, $a.x + $a.w - $b.x - $b.w, $b.y - $a.y,
                          $a.y + $a.h - $b.y - $b.h] | max | round;
        def seen($s): .x < $s.w and .y < $s.h and .x + .w > 0 and .y + .h > 0;
        {x: 0, y: 0, w: .window.width, h: .window.height} as $screen
        | (.labels[] | select((.fits | not) and seen($screen)) | . as $l
           | [(select($l.ink.w > 0 and out($l.ink; $l) > 0)
               | "text \(out($l.ink; $l)) px past its rectangle"),
              (select($l.ink.w > 0 and $l.panel != null and out($l.ink; $l.panel) > 0)
               | "text \(out($l.ink; $l.panel)) px past its panel \($l.panel.path)"),
              (select(out($l; $screen) > 0) | "rectangle \(out($l; $screen)) px off the screen")]
           | "label \($l.path) \($l.text | tojson): \(join(", "))"),
          (.controls[] | select(seen($screen) and out(.; $screen) > 0)
           | "control \(.path) \(out(.; $screen)) px off the screen"),
          # Two controls a finger can reach may not overlap: one would cover part of the other.
          ([.controls[] | select(.reachable and seen($screen))] as $c
           | range(0; $c | length) as $i | range($i + 1; $c | length) as $j
           | $c[$i] as $a | $c[$j] as $b
           | (([$a.x + $a.w, $b.x + $b.w] | min) - ([$a.x, $b.x] | max)) as $ow
           | (([$a.y + $a.h, $b.y + $b.h] | min) - ([$a.y, $b.y] | max)) as $oh
           | select($ow > 0.5 and $oh > 0.5)
           | "control \($a.path) overlaps \($b.path) by \($ow | round)x\($oh | round) px"),
          (.focusRing // empty | select(out(.; $screen) > 0)
           | "focus ring \(out(.; $screen)) px off the screen")
    ' "$1"
}
known="${UNDERRUN_LAYOUT_KNOWN:-}"
count=0 known_count=0
# Tells a fault, or counts it apart when it is a known one.
fault() {
    if [ -n "$known" ] && grep -qxF "$1" "$known"; then
        known_count=$((known_count + 1))
    else
        echo "$1"
        count=$((count + 1))
    fi
}
for entry in "${states[@]}"; do
    name="${entry%%"$tab"*}"
    for shape in "${shapes[@]}"; do
        json="$work/$name-$shape.json"
        [ "$(jq -r '"\(.window.width)x\(.window.height)"' "$json")" = "$shape" ] ||
            { echo "FAIL: $name at $shape: the report's window is $(jq -c .window "$json")" >&2
              exit 1; }
        IFS=$tab read -r _ _ shows _ <<<"$entry"
        jq -e "($shows) // false" "$json" >/dev/null ||
            { echo "FAIL: $name at $shape: the report shows no $shows" >&2; exit 1; }
        found=$(faults "$json") || { echo "FAIL: $name at $shape: the report cannot be read" >&2
                                     exit 1; }
        while IFS= read -r line; do
            [ -n "$line" ] || continue
            fault "$name at $shape: $line"
        done <<<"$found"
    done
done
# Upright windows against the same window on its side: the smallest text on show (inked and on
# the screen) may be at most a tenth smaller.
smallest() {
    jq '[.labels[] | select(.ink.w > 0 and .x < $w and .y < $h and .x + .w > 0 and .y + .h > 0)
         | .px] | min // 0' --argjson w "${2%x*}" --argjson h "${2#*x}" "$1"
}
for entry in "${states[@]}"; do
    name="${entry%%"$tab"*}"
    for shape in "${shapes[@]}"; do
        w=${shape%x*} h=${shape#*x} twin="${shape#*x}x${shape%x*}"
        [ "$h" -gt "$w" ] && [ -f "$work/$name-$twin.json" ] || continue
        up=$(smallest "$work/$name-$shape.json" "$shape")
        side=$(smallest "$work/$name-$twin.json" "$twin")
        if awk -v u="$up" -v s="$side" 'BEGIN { exit !(u < 0.9 * s) }'; then
            fault "$name at $shape: smallest text ${up} px, less than 0.9 of ${side} px at $twin"
        fi
    done
done
[ "$known_count" = 0 ] || echo "$known_count known faults left out ($known)"
[ "$count" = 0 ] || { echo "FAIL: $count layout faults" >&2; exit 1; }
echo "layout: ${#states[@]} states at ${#shapes[@]} shapes, every label fits, every control on screen"
