#!/usr/bin/env bash
# Fails when a C++ source of the tree is not laid out as .clang-format says, and shows how it
# differs. clang-format 14, Debian 12's: another version may lay out the same code otherwise.
# Run scripts/check-format.sh --fix to rewrite the files in place.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
PALVANE_PACKAGES_ONLY=1 source "$repo/scripts/setup.sh"
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
status=0
for file in "${files[@]}"; do
    if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
        diff -u "$file" <(clang-format "$file") --label "$file" --label "$file (clang-format)" || true
        status=1
    fi
done
if [ "$status" -ne 0 ]; then
    echo "FAILED: the files above differ from clang-format's layout (scripts/check-format.sh --fix)" >&2
    exit 1
fi
echo "ok: ${#files[@]} sources laid out as .clang-format says"
