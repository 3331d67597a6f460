#!/usr/bin/env bash
# A click into the grid and two digits typed right after it, while a 3 GiB file is still being
# read and before its progress window shows: once the Load is over the grid has the focus and
# the digits are in the new buffer (read back through the clipboard), not lost on the "Load
# file..." button. Three such runs, since the old fault showed in most runs, not all.
#
# The input goes out as soon as the program holds the file open, not after a fixed pause: on a
# loaded machine the Open dialog can take longer than any pause to close, and a click before it
# has closed is rightly lost. A run shows the behaviour only when the click came while the Load
# was still going on and before its progress window (input after that is refused by design);
# any other run is made again, and if no three runs could show it, the test is skipped. 3 GiB,
# since from the page cache a 1 GiB Load was often over before the click.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT
truncate -s 3G "$work/big.bin" # zeros, read from the page cache
big=$(readlink -f "$work/big.bin")

# Builtins only, so that the click follows the open within milliseconds.
holds_big_open() {
    local fd
    for fd in /proc/"$app_pid"/fd/*; do
        [ "$fd" -ef "$big" ] && return 0
    done
    return 1
}

# The clipboard once the program has answered for it: ctrl+c changes nothing on the screen, so
# the keys above it may return before it has been handled.
clipboard() {
    local copied=""
    for _ in $(seq 50); do
        copied=$(xclip -selection clipboard -o 2>/dev/null) && [ -n "$copied" ] && break
        sleep 0.1
    done
    printf '%s' "$copied"
}

shown=0
for attempt in $(seq 10); do
    [ "$SECONDS" -gt 80 ] && break
    "$exe" &
    app_pid=$!
    wid=$(wait_for_window "Palvane Demo") || exit 1
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    wait_for_focus "$wid" || exit 1
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    xdotool key --clearmodifiers alt+l
    type_into_file_dialog "Open" "$work/big.bin" || exit 1
    for tick in $(seq 6000); do
        holds_big_open && break
        [ $((tick % 400)) -eq 0 ] && press_return_again_if_kept
        sleep 0.005
    done
    # Into the first row of bytes: the button pressed (xdotool's click waits a tenth of a second
    # after it), then whether the Load was still going on without its progress window.
    xdotool mousemove --window "$wid" $(( 60 * WIDTH / 321 )) $(( 20 * HEIGHT / 210 )) mousedown 1
    before_window=no
    if [ "$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l)" -le 1 ] &&
        holds_big_open; then
        before_window=yes
    fi
    xdotool mouseup 1 type --delay 30 "77"
    wait_for_load_end || exit 1
    wait_for_focus "$wid" || exit 1
    settle
    import -window root "$artifacts/click-during-load-$attempt.png" 2>/dev/null
    keys ctrl+Home shift+Right shift+Right ctrl+c
    copied=$(clipboard)
    case "$copied" in
        *7*) [ "$before_window" = yes ] && shown=$((shown + 1)) ;;
        *) if [ "$before_window" = yes ]; then
               echo "run $attempt: the first bytes are '$copied': the typed digits did not reach the new buffer" >&2
               import -window root "$artifacts/click-during-load-failed.png" 2>/dev/null
               exit 1
           fi ;;
    esac
    [ "$before_window" = yes ] ||
        echo "run $attempt: the Load was over or its progress window showing by the click; made again" >&2
    kill -KILL "$app_pid" # TERM would keep the typed digits in noname.save
    wait "$app_pid" 2>/dev/null
    app_pid=""
    [ "$shown" -ge 3 ] && break
done
if [ "$shown" -lt 3 ]; then
    echo "skipped: in only $shown of $attempt runs did the click come during the Load and before its progress window" >&2
    exit 77
fi
echo "ok: in three runs the click and the digits typed during a 3 GiB Load reached the grid; screenshots in $artifacts/click-during-load-*.png"
