#!/usr/bin/env bash
# Builds the project and runs every benchmark of bench/ (each bench_* program; the start-up
# benchmark on a private Xvfb), then prints one table: each figure, its limit measured in the
# same run, the ratio and the goal. A program's own output is kept in build/bench-logs/.
# The table goes to standard output, the build and progress to standard error. Every program
# runs with its defaults (bench_file_bench: a 1 GiB file in /tmp), on the private X server where
# it shows windows; the grid's benchmark runs again on screen, and again pinned to two cores
# (the small-machine check: against the former search too).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/scripts/setup.sh" >&2 # the build's output apart from the table
logs=$build_dir/bench-logs
mkdir -p "$logs"
# A screen that shows the grid benchmark's two grids of 100 columns apart, each whole.
PALVANE_XVFB_SCREEN=3000x1400x24 source "$repo/tests/e2e/xsession.sh"

status=0
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
run_bench() { # log name, then the command
    local log=$1
    shift
    echo "running $log ..." >&2
    if ! "$@" >"$logs/$log.log" 2>&1; then
        echo "$log failed; its output is in $logs/$log.log" >&2
        status=1
    fi
}
for exe in "$build_dir"/bench/bench_*; do
    [ -f "$exe" ] && [ -x "$exe" ] || continue
    name=$(basename "$exe")
    [ "$name" = bench_startup_minimal ] && continue # the start-up benchmark's limit, not one
    run_bench "$name" "$exe"
done

run_bench bench_grid_onscreen env QT_QPA_PLATFORM=xcb "$build_dir/bench/bench_grid_bench" 41 paint
run_bench bench_file_64MiB "$build_dir/bench/bench_file_bench" 64
# Load and Save up to the largest buffer (its peak is three such buffers: the bench's own bytes,
# the one held and the one loaded).
run_bench bench_file_3GiB "$build_dir/bench/bench_file_bench" 3072
# Pinned to two cores: the small machine's figures, each against its limit pinned the same way.
pinned() { taskset -c 0,1 "$@"; }
run_bench bench_floors_2cores pinned "$build_dir/bench/bench_floors_bench"
run_bench bench_grid_2cores pinned "$build_dir/bench/bench_grid_bench"
run_bench bench_file_2cores pinned "$build_dir/bench/bench_file_bench"
run_bench bench_replace_2cores pinned "$build_dir/bench/bench_replace_bench"
# The progress window's pace and Stop where the operations take longest: two cores, 1 and 3 GiB.
run_bench bench_responsive_2cores pinned "$build_dir/bench/bench_responsive_bench"
run_bench bench_responsive_3GiB_2cores pinned "$build_dir/bench/bench_responsive_bench" 3072
run_bench bench_tools_2cores pinned "$build_dir/bench/bench_tools_bench"
run_bench bench_overview_2cores pinned "$build_dir/bench/bench_overview_bench"

echo "$(nproc) cores ($(nproc --all) in the machine); load average before the run: $load_before"
# The physical floors, beside which every limit can be judged.
for log in "$logs"/bench_floors_bench.log "$logs"/bench_floors_2cores.log; do
    [ -f "$log" ] && sed -n "s/^floor: /$(basename "$log" .log | sed 's/bench_//'): /p" "$log"
done
echo
python3 - "$logs" <<'PY'
import re, sys
from pathlib import Path

rows = []  # (benchmark, figure, measured, limit, ratio, goal)
# "figure  measured  limit  ratio  goal" tables: the values are the last four fields.
value = r"([\d.]+)\s*(s|ms|MiB)"
table_row = re.compile(rf"^(.*?)\s+{value}\s+{value}\s+([\d.]+)\s+([\d.]+)\s*$")
# "what  V ms | baseline  B ms | ratio R, limit G: within"
bar_row = re.compile(r"^(.*?)\s+([\d.]+) ms \| (.*?)\s+([\d.]+) ms \| ratio ([\d.]+), limit ([\d.]+)")
for log in sorted(Path(sys.argv[1]).glob("bench_*.log")):
    bench = log.stem[len("bench_"):]
    for line in log.read_text(errors="replace").splitlines():
        if m := table_row.match(line):
            figure, v, vu, l, lu, ratio, goal = m.groups()
            rows.append((bench, figure.strip(), f"{v} {vu}", f"{l} {lu}", float(ratio), float(goal)))
        elif m := bar_row.match(line):
            figure, v, baseline, l, ratio, goal = m.groups()
            rows.append((bench, f"{figure.strip()} (vs {baseline.strip()})", f"{v} ms",
                         f"{l} ms", float(ratio), float(goal)))

if not rows:
    sys.exit("no benchmark printed a figure")
width = max(len(r[1]) for r in rows)
bw = max(len(r[0]) for r in rows)
header = f"{'bench':<{bw}} {'figure':<{width}} {'measured':>12} {'limit':>12} {'ratio':>7} {'goal':>6}  met"
print(header)
print("-" * len(header))
for bench, figure, measured, limit, ratio, goal in rows:
    print(f"{bench:<{bw}} {figure:<{width}} {measured:>12} {limit:>12} {ratio:>7.2f} {goal:>6.2f}  "
          f"{'yes' if ratio <= goal else 'NO'}")
met = sum(1 for r in rows if r[4] <= r[5])
print(f"{met} of {len(rows)} goals met")
PY
echo "the benchmarks took $SECONDS s, the build included" >&2
exit $status
