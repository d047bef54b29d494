#!/usr/bin/env bash
# The block maps through Debian's Tiled: every shipped block re-exported by `tiled --export-map`
# (Qt's offscreen platform, no display) must be played by the game exactly as the shipped one,
# and tmxrasterizer must draw a block's terrain with the game's own tiles.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
game="$(realpath "$1")"
blocks="$(cd "$(dirname "$0")/../assets/blocks" && pwd)"
work=$(mktemp -d)
out="$(dirname "$game")/test-output/tiled_blocks"
rm -rf "$out" && mkdir -p "$out"
trap 'rm -rf "$work"' EXIT

for tool in tiled tmxrasterizer; do
    command -v "$tool" >/dev/null || fail "$tool is missing: tools/install-deps.sh installs it"
done
# Tiled keeps its settings in the home folder: this test's own.
export QT_QPA_PLATFORM=offscreen HOME="$work" XDG_RUNTIME_DIR="$work"

step "re-exporting every block with $(tiled --version 2>/dev/null | head -1)"
mkdir "$work/exported"
count=0
for map in "$blocks"/block_*.json; do
    name=$(basename "$map")
    tiled --export-map json "$map" "$work/exported/$name" >"$work/tiled.log" 2>&1 ||
        fail "tiled could not export $name: $(cat "$work/tiled.log")"
    [ -s "$work/exported/$name" ] || fail "tiled wrote nothing for $name"
    count=$((count + 1))
done
[ "$count" -eq 25 ] || fail "$count block maps in $blocks, expected 25"

step "the re-exported blocks play the same runs"
for seed in 7 2026; do
    for which in shipped exported; do
        extra=()
        [ "$which" = exported ] && extra=(--blocks "$work/exported")
        "$game" --headless --prefs "$work/$which-$seed.db" --scene Run --autopilot --seed "$seed" \
            --seconds 240 --report "$work/$which-$seed.json" "${extra[@]}" >"$work/game.log" 2>&1 ||
            fail "the $which blocks did not play (seed $seed): $(cat "$work/game.log")"
    done
    jq -e '.run.puntos > 300' "$work/shipped-$seed.json" >/dev/null ||
        fail "the run of seed $seed went nowhere: $(jq -c .run "$work/shipped-$seed.json")"
    cmp "$work/shipped-$seed.json" "$work/exported-$seed.json" ||
        fail "seed $seed: the re-exported blocks play another run" \
            "$(diff "$work/shipped-$seed.json" "$work/exported-$seed.json" | head -20)"
done

step "tmxrasterizer draws block 1 with the game's tiles"
tmxrasterizer "$blocks/block_01.json" "$out/block_01.png" >"$work/raster.log" 2>&1 ||
    fail "tmxrasterizer failed: $(cat "$work/raster.log")"
[ "$(identify -format '%wx%h' "$out/block_01.png")" = 640x384 ] ||
    fail "the picture is $(identify -format '%wx%h' "$out/block_01.png"), not 20 x 12 tiles"
# Block 1: grass in row 8, dirt in rows 9 and 10, stone in row 11; tile n is column n - 1 of the
# tileset.
check_row() {
    local row="$1" tile="$2" drawn want
    drawn=$(mean_colour "$out/block_01.png" 0 $((row * 32)) 640 32)
    want=$(mean_colour "$blocks/terrain.png" $(((tile - 1) * 32)) 0 32 32)
    read -r dr dg db <<<"$drawn"
    read -r wr wg wb <<<"$want"
    local d
    for d in $((dr - wr)) $((dg - wg)) $((db - wb)); do
        [ "${d#-}" -le 2 ] || fail "row $row is drawn $drawn, tile $tile is $want"
    done
}
check_row 8 1
check_row 10 2
check_row 11 5
empty=$(mean_colour "$out/block_01.png" 0 0 640 32)
[ "$empty" != "$(mean_colour "$blocks/terrain.png" 0 0 32 32)" ] || fail "the sky row is drawn"

step "tiled blocks test passed: $count blocks, picture in $out/block_01.png"
