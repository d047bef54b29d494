#!/usr/bin/env bash
# A returning player's store on a read-only file system: the game reads it, plays from memory,
# warns once, tells the player on the menu, and changes nothing. Needs a private mount namespace
# (root, or user namespaces); says so and skips where there is none.
set -euo pipefail
game="$(realpath "$1")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

save="$work/save"
mkdir -p "$save"
"$game" --headless --prefs "$save/prefs.db" --seconds 2 >/dev/null 2>&1
sqlite3 "$save/prefs.db" "INSERT OR REPLACE INTO prefs VALUES ('HasPlayed', 1), ('HighScore', 4321)"
before=$(sha256sum "$save/prefs.db")

if ! unshare -m true 2>/dev/null && ! unshare -rm true 2>/dev/null; then
    echo "no private mount namespace here; skipped"
    exit 77
fi
userns=""
unshare -m true 2>/dev/null || userns="-r"
# The folder is mounted read-only over itself in a namespace of the game's own.
unshare $userns -m bash -c '
    set -e
    mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || exit 77
    ! touch "$1/probe" 2>/dev/null || exit 77
    "$2" --headless --prefs "$1/prefs.db" --seconds 14 --report "$3/report.json" 2>"$3/stderr"
' _ "$save" "$game" "$work" || {
    code=$?
    [ "$code" -eq 77 ] && { echo "cannot mount read-only here; skipped"; exit 77; }
    fail "the game ended with $code: $(cat "$work/stderr")"
}

warnings=$(grep -c '^\[warning\]' "$work/stderr" || true)
[ "$warnings" -eq 1 ] || fail "$warnings warnings: $(cat "$work/stderr")"
grep -q "$save/prefs.db" "$work/stderr" || fail "the warning names no file: $(cat "$work/stderr")"
[ "$(sha256sum "$save/prefs.db")" = "$before" ] || fail "the store changed"
ls "$save" | grep -q corrupt && fail "the store was moved aside"
# A returning player: the best distance read from the file, no first-run instructions, and the
# notice on the menu naming the file.
report="$work/report.json"
jq -e '.texts.cartelHighscore | test("4321")' "$report" >/dev/null ||
    fail "the menu shows $(jq -c .texts.cartelHighscore "$report")"
jq -e '.active | index("infoPanel") | not' "$report" >/dev/null || fail "the instructions are shown"
notice='.labels[] | select(.path | endswith("avisoGuardado/texto"))'
jq -e --arg f "$save/prefs.db" "$notice | .text | contains(\$f)" "$report" >/dev/null ||
    fail "no notice naming the store: $(jq -c .texts "$report")"
jq -e "$notice | .fits" "$report" >/dev/null || fail "the notice does not fit"
echo "ok"
