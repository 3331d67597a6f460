#!/usr/bin/env bash
# Without the grid component the dialog cannot be created: the program shows no window and
# ends as after a normal close.
set -uo pipefail
exe=$2
source "$(dirname "$0")/xsession.sh"

err=$(mktemp)
trap 'cleanup; rm -f "$err"' EXIT
"$exe" 2>"$err" &
app_pid=$!
wait_for_exit 10 || exit 1
[ "$app_status" = 0 ] || { echo "exit status $app_status" >&2; exit 1; }
if xdotool search --onlyvisible --name "Palvane Demo" >/dev/null 2>&1; then
    echo "a window was shown" >&2; exit 1
fi
grep -q "2E93307E-777D-49E4-886A-D5B04470796A" "$err" || { echo "no reason given on stderr" >&2; cat "$err" >&2; exit 1; }
echo "ok: ended with status 0 and said why: $(cat "$err")"
