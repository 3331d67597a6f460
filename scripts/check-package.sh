#!/usr/bin/env bash
# Builds the Debian package from build/ (after run-tests.sh or run-app.sh) and checks it
# without installing it into the system: its contents, lintian (any error or warning fails,
# the informational tags are shown), that apt can satisfy its dependencies here (a simulated
# install), and that the program unpacked into a temporary root starts in a private X server.
# The package lands in build/packages/.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${PALVANE_BUILD_DIR:-$repo/build}
cd "$build_dir"
cpack --config CPackConfig.cmake >/dev/null 2>&1 || cpack --config CPackConfig.cmake
deb=$(ls -t "$build_dir"/packages/palvanedlg_*.deb | head -n 1)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends
listing=$(dpkg-deb -c "$deb")
for path in ./usr/bin/PalvaneDlg ./usr/share/applications/org.palvane.PalvaneDlg.desktop \
            ./usr/share/metainfo/org.palvane.PalvaneDlg.metainfo.xml \
            ./usr/share/icons/hicolor/16x16/apps/org.palvane.PalvaneDlg.png \
            ./usr/share/icons/hicolor/32x32/apps/org.palvane.PalvaneDlg.png \
            ./usr/share/icons/hicolor/256x256/apps/org.palvane.PalvaneDlg.png \
            ./usr/share/icons/hicolor/scalable/apps/org.palvane.PalvaneDlg.svg \
            ./usr/share/man/man1/PalvaneDlg.1.gz ./usr/share/doc/palvanedlg/copyright \
            ./usr/share/doc/palvanedlg/changelog.gz; do
    grep -q " $path\$" <<<"$listing" || { echo "the package lacks $path" >&2; exit 1; }
done
if ! command -v lintian >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends lintian
fi
lint_status=0
lint=$(lintian --info --pedantic --fail-on error,warning "$deb" 2>&1) || lint_status=$?
grep -v "^running with root privileges" <<<"$lint" || true
[ $lint_status = 0 ] || { echo "lintian reports errors or warnings on $deb" >&2; exit 1; }
echo "ok: lintian reports no error and no warning"
apt-get install -s "$deb" >/dev/null || { echo "apt cannot satisfy the package's dependencies" >&2; exit 1; }

root=$(mktemp -d)
dpkg -x "$deb" "$root"
set +e
(
    source "$repo/tests/e2e/xsession.sh"
    "$root/usr/bin/PalvaneDlg" &
    app_pid=$!
    wid=$(wait_for_window "Palvane Demo") || exit 1
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    wait_for_focus "$wid" || exit 1
    xdotool key Escape
    wait_for_exit 10 || exit 1
    [ "$app_status" = 0 ]
)
status=$?
rm -rf "$root"
[ $status = 0 ] || { echo "the unpacked program did not start and close cleanly" >&2; exit 1; }
echo "ok: the package's program starts from an unpacked root and closes with Escape"
