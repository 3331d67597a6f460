#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs every test there: unit, offscreen dialog and end-to-end tests. A memory error, undefined
# behaviour or a leak fails the test it happens in; the run-time options and the suppressions
# of third-party leaks are linked into each program (cmake/SanitizerDefaults.cpp, lsan.supp).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PALVANE_BUILD_DIR=$repo/build-asan
export PALVANE_BUILD_TYPE=RelWithDebInfo PALVANE_HARDENED=0
export PALVANE_CMAKE_ARGS="-DPALVANE_SANITIZE=ON -DPALVANE_BENCH=OFF"
source "$repo/scripts/setup.sh"
cd "$build_dir"
# Half as many at once as there are cores (one at a time on two): the searches' tests each run
# a thread per core, and with a test per core besides, an end-to-end test's wait for a window
# ran out in two CI runs of four on 15 cores.
ctest --output-on-failure -j "$(( ($(nproc) + 1) / 2 ))" --timeout 900
