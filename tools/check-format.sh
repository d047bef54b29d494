#!/usr/bin/env bash
# Checks that every C++ file of the repo is as the repo's clang-format (.clang-format) writes it;
# lists the files that are not and fails. `tools/check-format.sh --fix` formats them instead.
# Debian 12's clang-format 14 is the one the format is held to: another version may lay lines out
# otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || true)
if [ -z "$format" ]; then
    echo "check-format.sh: clang-format-14 not found (tools/install-deps.sh installs it)" >&2
    exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$format" -i "${files[@]}"
    exit 0
fi
bad=()
for f in "${files[@]}"; do
    "$format" --dry-run --Werror "$f" > /dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
    echo "check-format.sh: not formatted as .clang-format says (tools/check-format.sh --fix):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "check-format.sh: ${#files[@]} files formatted"
