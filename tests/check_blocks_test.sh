#!/usr/bin/env bash
# underrun --check-blocks on the shipped blocks: every block named at every speed from 7 to 10
# and clearable, every seam the course lays checked, a picture a block; a copy with an
# unclearable block fails naming it, its speed and its hazard; a broken map or a bad argument is
# one line and exit 2. The pictures are kept in test-output/check_blocks/.
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
game="$(realpath "$1")"
blocks="$(cd "$(dirname "$0")/../assets/blocks" && pwd)"
work=$(mktemp -d)
out="$(dirname "$game")/test-output/check_blocks"
rm -rf "$out" && mkdir -p "$out"
trap 'rm -rf "$work"' EXIT

# UNDERRUN_CHECK_ONLY: a few of the shipped maps instead of all (the sanitizer build's test).
checked="$blocks"
if [ -n "${UNDERRUN_CHECK_ONLY:-}" ]; then
    checked="$work/shipped"
    mkdir "$checked"
    for f in $UNDERRUN_CHECK_ONLY; do cp "$blocks/$f" "$checked/"; done
fi
step "checking the shipped blocks${UNDERRUN_CHECK_ONLY:+: $UNDERRUN_CHECK_ONLY}"
rc=0
"$game" --check-blocks "$checked" --json --pictures "$out" >"$work/check.json" 2>"$work/err" || rc=$?
[ "$rc" -eq 0 ] || fail "--check-blocks exited $rc: $(cat "$work/err"); $(head -c 2000 "$work/check.json")"
python3 - "$work/check.json" "$checked" "$out" <<'PY'
import json, os, struct, sys
report, blocks, pictures = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3]
files = sorted(f for f in os.listdir(blocks) if f.startswith("block_") and f.endswith(".json"))
named = [b["file"] for b in report["blocks"]]
assert named == files, f"blocks named {named}, the folder holds {files}"
for b in report["blocks"]:
    speeds = [s["speed"] for s in b["speeds"]]
    assert speeds == [7, 8, 9, 10], f'{b["file"]}: speeds {speeds}'
    for s in b["speeds"]:
        assert s["clears"], f'{b["file"]} at speed {s["speed"]}: {s.get("fault")}'
        for h in s["hazards"]:
            assert h["needs"] in ("tap", "hold", "no jump") or h["needs"].startswith("with "), h
            if h["needs"] == "tap":
                assert h["tap"] and h["tap"]["ms"] > 0, h
            if h["needs"] == "hold":
                assert h["tap"] is None and h["hold"]["ms"] > 0, h
seams = report["seams"]
# All 25 maps make 224 pairs the course lays, at 4 speeds.
assert seams["checked"] > (500 if len(files) == 25 else 0) and not seams["failures"], seams

assert seams["narrowest"]["room"]["ms"] > 0, seams["narrowest"]
assert report["clears"] is True
for f in files:
    png = os.path.join(pictures, f[:-5] + ".png")
    head = open(png, "rb").read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", png
    w, h = struct.unpack(">II", head[16:24])
    assert (w, h) == (1920, 1080), (png, w, h)
print(f'{len(files)} blocks at 4 speeds, {seams["checked"]} seams ({seams["played"]} played)')
PY

step "a copy with an unclearable block"
cp -r "$blocks" "$work/blocks"
# A wall of crates 4 m tall across block 12, higher than any jump.
python3 - "$work/blocks/block_12.json" <<'PY'
import json, sys
path = sys.argv[1]
m = json.load(open(path))
objects = m["layers"][1]["objects"]
objects.append({"id": m["nextobjectid"], "name": "wall", "type": "obstacle", "x": 288, "y": 128,
                "width": 32, "height": 128, "rotation": 0, "visible": True,
                "properties": [{"name": "look", "type": "string", "value": "crate"},
                               {"name": "solid", "type": "bool", "value": True}]})
m["nextobjectid"] += 1
json.dump(m, open(path, "w"))
PY
# The map alone (and its seams with the maps beside it), and a small folder holding it.
rc=0
"$game" --check-blocks "$work/blocks/block_12.json" >"$work/one.txt" 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "the unclearable block: exit $rc, not 1: $(cat "$work/one.txt")"
for speed in 7 8 9 10; do
    grep -q "CANNOT be cleared: block_12.json at speed $speed: wall" "$work/one.txt" ||
        fail "block 12 at speed $speed is not named with its wall: $(cat "$work/one.txt")"
done
mkdir "$work/few"
cp "$blocks/block_01.json" "$blocks/block_02.json" "$work/blocks/block_12.json" "$work/few/"
rc=0
"$game" --check-blocks "$work/few" >"$work/few.txt" 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "a folder with the unclearable block: exit $rc, not 1"
grep -q "block_02.json speed 10: clears" "$work/few.txt" || fail "block 2 is not told: $(cat "$work/few.txt")"
grep -q "CANNOT be cleared: block_12.json at speed 7: wall" "$work/few.txt" ||
    fail "the folder's check does not name block 12: $(cat "$work/few.txt")"

step "the Tiled project's check, by its exact command line"
# As Tiled runs it: %mapfile quoted, in the working folder the project names (its checkout).
mkdir -p "$work/repo/assets" "$work/repo/build/release"
cp -r "$checked" "$work/repo/assets/blocks"
cp "$blocks/underrun.tiled-project" "$blocks/objecttypes.json" "$work/repo/assets/blocks/"
ln -s "$game" "$work/repo/build/release/underrun"
line=$(python3 - "$work/repo/assets/blocks" <<'PY'
import json, shlex, sys
folder = sys.argv[1]
project = json.load(open(folder + "/underrun.tiled-project"))
check = next(c for c in project["commands"] if c["name"] == "Check this block")
assert check["saveBeforeExecute"] and check["showOutput"], check
where = check["workingDirectory"].replace("%projectpath", folder)
args = check["arguments"].replace("%mapfile", '"' + folder + '/block_12.json"')
print(f'cd {shlex.quote(where)} && "{check["command"]}" {args}')
PY
)
rc=0
bash -c "$line" >"$work/tiled_check.txt" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "'$line' exited $rc: $(cat "$work/tiled_check.txt")"
grep -q "block_12.json speed 10: clears" "$work/tiled_check.txt" || fail "no findings from '$line'"
[ -s "$work/repo/build/block-pictures/block_12.png" ] || fail "'$line' wrote no picture"

step "a block played alone, headless"
for speed in 7 9; do
    "$game" --block "$blocks/block_12.json" --speed "$speed" --headless --autopilot --seconds 40 \
        --report "$work/block.json" >"$work/block.txt" 2>&1 || fail "--block: $(cat "$work/block.txt")"
    python3 - "$work/block.json" "$speed" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
run, speed = r["run"], int(sys.argv[2])
assert r["scene"] == "Run" and run["velocidad"] == speed, (r["scene"], run)
# The bot gets on: past the countdown and a few copies of the block.
assert run["x"] > 60 or run["perdiste"], run
PY
done

step "broken maps and bad arguments"
echo '{"type": "map",' >"$work/few/block_02.json"
expect_refused() {
    local rc=0
    "$game" "$@" >"$work/out.txt" 2>"$work/err.txt" || rc=$?
    [ "$rc" -eq 2 ] || fail "$* exited $rc, not 2"
    [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "$*: not one line: $(cat "$work/err.txt")"
}
expect_refused --check-blocks "$work/few"
grep -q "block_02.json" "$work/err.txt" || fail "the broken map is not named: $(cat "$work/err.txt")"
expect_refused --check-blocks "$work/missing.json"
expect_refused --pictures "$work/p" --headless
expect_refused --json
expect_refused --block "$blocks/block_12.json" --speed 11
expect_refused --speed 8
expect_refused --block "$work/few/block_02.json" --headless --frames 1
grep -q "block_02.json" "$work/err.txt" || fail "--block does not name the broken map"
# A pipe named like a map (not block_NN, so its index would be read from it) is refused, not
# waited on.
mkfifo "$work/odd.json"
timeout 20 bash -c "$(declare -f expect_refused fail); game='$game' work='$work' \
    expect_refused --check-blocks '$work/odd.json'" || fail "a pipe given to --check-blocks hangs"
grep -q "odd.json" "$work/err.txt" || fail "the pipe is not named: $(cat "$work/err.txt")"
step "ok"
