#!/usr/bin/env bash
# Runs the save core's fault table as an ordinary user: linking the unnamed file in must work
# without root's capabilities. Skipped (77) where this process cannot change its user.
set -euo pipefail
test_afx=$1
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
    echo "skipped: needs root and setpriv to become an ordinary user"
    exit 77
fi
work=$(mktemp -d)
chmod 1777 "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"
exec setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$work" TMPDIR="$work" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen \
    "$test_afx" --gtest_filter='SaveCore.*'
