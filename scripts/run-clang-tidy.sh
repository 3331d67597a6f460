#!/usr/bin/env bash
# Runs clang-tidy with the tree's .clang-tidy files over every source of the tree that the build
# in build/ (or PALVANE_BUILD_DIR) compiles, from its compile_commands.json; fails on any
# finding. The build must have been configured and built (the moc and resource sources it
# generates are included). Takes about 12 minutes on 2 cores.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${PALVANE_BUILD_DIR:-$repo/build}
[ -f "$build_dir/compile_commands.json" ] || {
    echo "no $build_dir/compile_commands.json: configure and build first (scripts/setup.sh)" >&2
    exit 1
}
# The build's flags are GCC's; clang does not know some of its warning options.
run-clang-tidy -p "$build_dir" -j "${PALVANE_JOBS:-$(nproc)}" -quiet \
    -extra-arg=-Wno-unknown-warning-option \
    "^$repo/(app|bench|bytegrid|control|dialog|platform|tests)/" >"$build_dir/clang-tidy.log" 2>&1 ||
    status=$?
if [ "${status:-0}" -ne 0 ]; then
    grep -E -A3 "(warning|error): " "$build_dir/clang-tidy.log" | sed 's/\x1b\[[0-9;]*m//g' >&2
    echo "FAILED: clang-tidy's findings above (all of them in $build_dir/clang-tidy.log)" >&2
    exit 1
fi
echo "ok: clang-tidy found nothing"
