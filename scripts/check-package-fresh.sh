#!/usr/bin/env bash
# Installs the Debian package (made by check-package.sh) into a fresh, minimal Debian 12 system
# and starts it there: debootstrap builds the system in a temporary folder, apt installs the
# package with whatever it depends on from the Debian mirror, and the installed program is
# started inside that system against a private X server of this machine, then closed with
# Escape. A screenshot lands in build/artifacts/. The whole check runs under a timeout
# (PALVANE_FRESH_TIMEOUT seconds, 1200 when unset); however it ends, what it mounted is unmounted
# and the temporary system removed.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${PALVANE_BUILD_DIR:-$repo/build}
mirror=${PALVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
# debootstrap, chroot and the mount need root: as another user, the script runs again through sudo.
[ "$(id -u)" -eq 0 ] ||
    exec sudo --preserve-env=PALVANE_BUILD_DIR,PALVANE_DEBIAN_MIRROR,PALVANE_FRESH_TIMEOUT "$0" "$@"
# timeout signals the whole process group, so debootstrap and apt stop too and the traps below
# still run.
if [ -z "${PALVANE_FRESH_TIMED:-}" ]; then
    export PALVANE_FRESH_TIMED=1
    exec timeout --kill-after=60 "${PALVANE_FRESH_TIMEOUT:-1200}" "$0" "$@"
fi

deb=$(ls -t "$build_dir"/packages/palvanedlg_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "no package in $build_dir/packages: run check-package.sh first" >&2; exit 1; }
if ! command -v debootstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

root=$(mktemp -d)
log=$build_dir/fresh-install.log
# Whatever is mounted inside the new system goes first (debootstrap mounts some file systems
# itself and may be stopped half-way), deepest first; the removal never crosses into a file
# system that is still mounted there.
cleanup_root() {
    local mount
    findmnt -rn -o TARGET | awk -v prefix="$root/" 'index($0, prefix) == 1' | sort -r |
        while read -r mount; do umount -l "$mount" || true; done
    rm -rf --one-file-system "$root"
}
trap cleanup_root EXIT
trap 'echo "the fresh-system check was stopped (timeout or signal)" >&2; exit 143' TERM
trap 'exit 130' INT

echo "a fresh Debian 12 in $root (log: $log)"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; echo "debootstrap failed" >&2; exit 1; }
cp "$deb" "$root/tmp/"
chroot "$root" /bin/sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb")" \
    >>"$log" 2>&1 || { tail -n 20 "$log" >&2; echo "the package did not install" >&2; exit 1; }
[ -x "$root/usr/bin/PalvaneDlg" ] || { echo "the installed system has no /usr/bin/PalvaneDlg" >&2; exit 1; }
mount -t proc proc "$root/proc"
mkdir -p -m 0700 "$root/tmp/runtime"
mkdir -p "$build_dir/artifacts"

set +e
(
    source "$repo/tests/e2e/xsession.sh"
    # The server's socket is in the abstract namespace, which the chroot shares.
    chroot "$root" env -i DISPLAY="$DISPLAY" XDG_RUNTIME_DIR=/tmp/runtime HOME=/root \
        PATH=/usr/bin:/bin /usr/bin/PalvaneDlg &
    app_pid=$!
    wid=$(wait_for_window "Palvane Demo" 30) || exit 1
    sleep 0.5
    import -window root "$build_dir/artifacts/fresh-install.png" 2>/dev/null
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    wait_for_focus "$wid" || exit 1
    xdotool key Escape
    wait_for_exit 10 || exit 1
    [ "$app_status" = 0 ]
)
status=$?
set -e
[ $status = 0 ] || { echo "the installed program did not start and close cleanly" >&2; exit 1; }
echo "ok: the package installs on a fresh Debian 12 and its program starts and closes with Escape"
