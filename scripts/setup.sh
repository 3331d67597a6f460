#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12 packages, only those missing) and
# configures and builds the project in build/. Sourced by run-app.sh and run-tests.sh, and by
# the CI's other builds, which choose their folder, options and targets:
#   PALVANE_BUILD_DIR     the build folder (build/ when unset)
#   PALVANE_BUILD_TYPE    CMake's build type (Release when unset)
#   PALVANE_HARDENED      1 (when unset): the compiler and linker flags of a Debian package
#                         build with every hardening feature, from dpkg-buildflags; 0: none
#   PALVANE_CMAKE_ARGS    further arguments for the configuration
#   PALVANE_BUILD_TARGET  one target to build instead of all
#   PALVANE_PACKAGES_ONLY 1: install the packages and stop (sourced only)
# Warnings are errors in every build made here.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${PALVANE_BUILD_DIR:-$repo/build}

packages=(cmake make g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          llvm-14 llvm clang clang-format clang-tidy fonts-dejavu-core
          xvfb xauth xdotool xclip x11-utils imagemagick
          libclang-rt-14-dev desktop-file-utils appstream dpkg-dev file python3 libxcb1-dev
          dbus at-spi2-core python3-pyatspi weston qt6-wayland python3-gi gir1.2-atspi-2.0
          qt6ct libssl-dev zlib1g-dev libxxhash-dev binutils strace orca speech-dispatcher openbox
          libcap2-bin dosfstools fusefat)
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
# PALVANE_PACKAGES_ONLY=1: the packages, and no build (for checks that run before one).
if [ "${PALVANE_PACKAGES_ONLY:-0}" = 1 ]; then
    return 0
fi

flags=()
if [ "${PALVANE_HARDENED:-1}" = 1 ]; then
    buildflag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
    ldflags=$(buildflag LDFLAGS)
    flags=("-DCMAKE_CXX_FLAGS=$(buildflag CPPFLAGS) $(buildflag CXXFLAGS)"
           "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags"
           "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags")
else
    flags=(-DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS= -DCMAKE_SHARED_LINKER_FLAGS=
           -DCMAKE_MODULE_LINKER_FLAGS=)
fi
cmake -S "$repo" -B "$build_dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE="${PALVANE_BUILD_TYPE:-Release}" \
    -DPALVANE_WERROR=ON "${flags[@]}" ${PALVANE_CMAKE_ARGS:-}
cmake --build "$build_dir" -j "${PALVANE_JOBS:-$(nproc)}" ${PALVANE_BUILD_TARGET:+--target "$PALVANE_BUILD_TARGET"}
