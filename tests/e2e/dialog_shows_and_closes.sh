#!/usr/bin/env bash
# The program shows "Palvane Demo" (arguments change nothing, Qt's own included), a screenshot
# is kept, and Escape closes it with exit status 0.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"

"$exe" -style=windows --help extra arguments &
app_pid=$!
wid=$(wait_for_window "Palvane Demo") || exit 1
settle
import -window root "$artifacts/dialog.png" || { echo "no screenshot" >&2; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
wait_for_focus "$wid" || exit 1
xdotool key Escape
wait_for_exit 10 || exit 1
[ "$app_status" = 0 ] || { echo "exit status $app_status" >&2; exit 1; }
echo "ok: window $wid shown, screenshot in $artifacts/dialog.png, closed by Escape"
