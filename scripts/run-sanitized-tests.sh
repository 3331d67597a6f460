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
# Half as many at once as there are cores: the searches' tests each run a thread per core, and
# with one test per core as well the end-to-end tests' waits for a window ran out (once each in
# two runs of fifteen).
ctest --output-on-failure -j "$(( ($(nproc) + 1) / 2 ))" --timeout 900
