#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12 packages, only those missing) and
# configures and builds the project in build/. Sourced by run-app.sh and run-tests.sh, and by
# the CI's other builds, which choose their folder, options and targets:
#   PALVANE_BUILD_DIR     the build folder (build/ when unset)
#   PALVANE_CMAKE_ARGS    further arguments for the configuration
#   PALVANE_BUILD_TARGET  one target to build instead of all
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${PALVANE_BUILD_DIR:-$repo/build}

packages=(cmake make g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          llvm-14 llvm clang fonts-dejavu-core
          xvfb xauth xdotool xclip x11-utils imagemagick
          libclang-rt-14-dev desktop-file-utils appstream dpkg-dev file python3 libxcb1-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$repo" -B "$build_dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${PALVANE_CMAKE_ARGS:-}
cmake --build "$build_dir" -j "$(nproc)" ${PALVANE_BUILD_TARGET:+--target "$PALVANE_BUILD_TARGET"}
