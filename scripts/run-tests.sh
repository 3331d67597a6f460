#!/usr/bin/env bash
# Sets up, builds and runs every test. Screenshots of the end-to-end tests land in
# build/artifacts/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)" --timeout 600
