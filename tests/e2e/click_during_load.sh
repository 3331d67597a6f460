#!/usr/bin/env bash
# A click into the grid 0.15 s after Return in the Open dialog, while a 1 GiB file is still
# being read, and two digits typed right after it: once the Load is over the grid has the
# focus and the digits are in the new buffer (read back through the clipboard), not lost on
# the "Load file..." button. Run three times, since the old fault showed in most runs, not all.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT
truncate -s 1G "$work/big.bin" # zeros, read from the page cache

for run in 1 2 3; do
    "$exe" &
    app_pid=$!
    wid=$(wait_for_window "Palvane Demo") || exit 1
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    wait_for_focus "$wid" || exit 1
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    xdotool key --clearmodifiers alt+l
    id=$(wait_for_window "Open") || exit 1
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    wait_for_focus "$id" || exit 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 5 "$work/big.bin"
    xdotool key Return
    sleep 0.15
    # Into the first row of bytes.
    xdotool mousemove --window "$wid" $(( 60 * WIDTH / 321 )) $(( 20 * HEIGHT / 210 )) click 1
    xdotool type --delay 30 "77"
    wait_for_load_end || exit 1
    wait_for_focus "$wid" || exit 1
    settle
    import -window root "$artifacts/click-during-load-$run.png" 2>/dev/null
    keys ctrl+Home shift+Right shift+Right ctrl+c
    copied=$(xclip -selection clipboard -o 2>/dev/null)
    case "$copied" in
        *7*) ;;
        *) echo "run $run: the first bytes are '$copied': the typed digits did not reach the new buffer" >&2
           import -window root "$artifacts/click-during-load-failed.png" 2>/dev/null
           exit 1 ;;
    esac
    kill -KILL "$app_pid" # TERM would keep the typed digits in noname.save
    wait "$app_pid" 2>/dev/null
    app_pid=""
done
echo "ok: in three runs the click and the digits typed during a 1 GiB Load reached the grid; screenshots in $artifacts/click-during-load-*.png"
