#!/usr/bin/env bash
# The build's identity: the game names the one its source gives, the same for the same source
# in any folder, and another for a change to a rule, a block map or the build file, while a
# change to the documents or a file's time leaves it.
set -euo pipefail
game="$1"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
identity() { cmake -DSOURCE_DIR="$1" -P "$source_dir/tools/build-identity.cmake"; }
# A copy of what the identity is made of (and a document, which is not part of it).
copy() {
    mkdir -p "$1/assets"
    cp -r "$source_dir/src" "$source_dir/CMakeLists.txt" "$source_dir/README.md" "$1/"
    cp -r "$source_dir/assets/blocks" "$source_dir/assets/fonts" "$1/assets/"
}

own=$(identity "$source_dir")
[[ "$own" =~ ^[0-9a-f]{16}$ ]] || fail "identity '$own' is not 16 hex digits"
version=$("$game" --version)
[ "$version" = "Underrun 1.0.0 build $own" ] || fail "the game says '$version', its source gives $own"

copy "$work/a"
copy "$work/elsewhere"
[ "$(identity "$work/a")" = "$own" ] || fail "a copy of the source has another identity"
[ "$(identity "$work/elsewhere")" = "$own" ] || fail "another folder gives another identity"
touch -d '2001-01-01' "$work/a/src/runner/playerController.cpp"
echo "More words." >>"$work/a/README.md"
[ "$(identity "$work/a")" = "$own" ] || fail "a file's time or a document changed the identity"

changed() {  # FILE SED-EXPRESSION: the identity once FILE is changed so
    copy "$work/b"
    sed -i "$2" "$work/b/$1"
    cmp -s "$work/b/$1" "$source_dir/$1" && fail "$1 did not change"
    [ "$(identity "$work/b")" != "$own" ] || fail "a change to $1 left the identity"
    rm -rf "$work/b"
}
changed src/scenes/RunSettings.h '0,/= [0-9]/s/= \([0-9]\)/= 1\1/'
changed assets/blocks/block_05.json '0,/ 1,/s/ 1,/ 2,/'
changed CMakeLists.txt 's/-Wall -Wextra/-Wall -Wextra -ffast-math/'
echo "ok: build $own"
