#!/usr/bin/env bash
# Compiles and links the whole tree (program, tests, benchmarks) with clang in build-clang/, with
# the same hardened Release flags as the packaged build and warnings as errors. Nothing runs:
# this build shows that a second compiler accepts the code.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PALVANE_BUILD_DIR=$repo/build-clang
export PALVANE_CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++"
source "$repo/scripts/setup.sh"
echo "ok: clang compiles the hardened Release build without a warning"
