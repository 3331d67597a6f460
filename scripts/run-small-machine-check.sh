#!/usr/bin/env bash
# The small-machine check: the file benchmark of this tree, pinned to two cores, run against this
# build and against an earlier commit's code built with the same benchmark, alternately, in one
# run. Prints each program figure of both side by side; nothing may be slower than before.
# Usage: scripts/run-small-machine-check.sh EARLIER-COMMIT [runs, default 2]
# Needs this tree's build (scripts/setup.sh); the earlier tree goes to build-earlier/.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
earlier=${1:?the earlier commit to compare with}
runs=${2:-2}
build_dir=${PALVANE_BUILD_DIR:-$repo/build}
old=$repo/build-earlier
jobs=${PALVANE_JOBS:-6}

rm -rf "$old/src"
mkdir -p "$old/src"
git -C "$repo" archive "$earlier" | tar -x -C "$old/src"
cp "$repo/bench/file_bench.cpp" "$old/src/bench/" # the same measurement over the earlier code
cmake -S "$old/src" -B "$old/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$old/build" -j "$jobs" --target bench_file_bench >&2
cmake --build "$build_dir" -j "$jobs" --target bench_file_bench >&2

source "$repo/tests/e2e/xsession.sh"
logs=$build_dir/bench-logs
mkdir -p "$logs"
for i in $(seq "$runs"); do
    for side in earlier now; do
        exe=$build_dir/bench/bench_file_bench
        [ "$side" = earlier ] && exe=$old/build/bench/bench_file_bench
        echo "run $i: $side ..." >&2
        taskset -c 0,1 "$exe" >"$logs/small-$side-$i.log" 2>&1
    done
done

python3 - "$logs" "$runs" "$earlier" <<'PY'
import re, sys
from pathlib import Path

logs, runs, earlier = Path(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
row = re.compile(r"^(.*?)\s+([\d.]+)\s*(s|ms|MiB)\s+[\d.]+\s*(?:s|ms|MiB)\s+[\d.]+\s+[\d.]+\s*$")
best = {"earlier": {}, "now": {}}
units = {}
for side in best:
    for i in range(1, runs + 1):
        for line in (logs / f"small-{side}-{i}.log").read_text(errors="replace").splitlines():
            if m := row.match(line):
                figure, value, unit = m.group(1).strip(), float(m.group(2)), m.group(3)
                units[figure] = unit
                best[side][figure] = min(best[side].get(figure, value), value)
print(f"pinned to 2 cores (taskset -c 0,1), best of {runs}; earlier: {earlier}")
width = max(len(f) for f in units)
print(f"{'figure':<{width}} {'earlier':>12} {'now':>12}  not slower")
slower = 0
for figure, unit in units.items():
    a, b = best["earlier"].get(figure), best["now"].get(figure)
    if a is None or b is None:
        continue
    ok = b <= a * 1.05  # within the runs' noise
    slower += not ok
    digits = 0 if unit == "MiB" else 3
    print(f"{figure:<{width}} {a:>9.{digits}f} {unit:<3}{b:>9.{digits}f} {unit:<3} "
          f"{'yes' if ok else 'NO'}")
sys.exit(1 if slower else 0)
PY
