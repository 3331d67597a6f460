#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang in build-fuzz/ and runs each for a
# bounded time (seconds, the first argument; 60 when not given) from its committed seeds in
# tests/fuzz/corpus/<name>/, where there are any. New inputs go to build-fuzz/corpus/, and the input of a crash or a
# broken property to build-fuzz/artifacts/, whose name the failure report gives.
set -euo pipefail
seconds=${1:-60}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PALVANE_BUILD_DIR=$repo/build-fuzz
export PALVANE_BUILD_TYPE=RelWithDebInfo PALVANE_HARDENED=0
export PALVANE_CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++ -DPALVANE_FUZZ=ON -DPALVANE_BENCH=OFF"
export PALVANE_BUILD_TARGET=palvane_fuzzers
source "$repo/scripts/setup.sh"

fuzz_dir=$build_dir/fuzzers
mkdir -p "$build_dir/corpus" "$build_dir/artifacts" "$build_dir/fuzz-logs"
export QT_QPA_PLATFORM=offscreen
targets=()
for exe in "$fuzz_dir"/*; do
    [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$(basename "$exe")")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets were built" >&2; exit 1; }

run_one() {
    local target=$1 name=${1#fuzz_}
    name=${name%_fuzzer}
    local work=$build_dir/corpus/$name seeds=$repo/tests/fuzz/corpus/$name
    local log=$build_dir/fuzz-logs/$target.log
    mkdir -p "$work"
    [ -d "$seeds" ] || seeds=""
    if "$fuzz_dir/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build_dir/artifacts/$target-" \
        "$work" ${seeds:+"$seeds"} >"$log" 2>&1; then
        echo "fuzz ok: $target, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
            grep -o '[0-9]*$') inputs in ${seconds}s"
    else
        echo "fuzz FAILED: $target (log $log):" >&2
        grep -E "ERROR|SUMMARY|fuzz property|Test unit written|Base64" "$log" >&2 || tail -n 30 "$log" >&2
        return 1
    fi
}
export -f run_one
export build_dir fuzz_dir repo seconds
# One target a core, each in a single process.
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one {}'
echo "${#targets[@]} fuzz targets ran ${seconds}s each"
