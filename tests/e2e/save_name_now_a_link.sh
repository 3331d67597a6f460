#!/usr/bin/env bash
# Save after the loaded file was replaced by a link to another file (rm, ln -s): the question's
# No (the default, Return) leaves the other file and the link as they are; Yes writes our bytes
# into the other file through the link, which stays.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

head -c 100000 /dev/zero > "$work/a.bin"
printf 'another file, not the one that was loaded' > "$work/other.bin"
cp "$work/other.bin" "$work/other.orig"
start_and_load "$exe" "$work/a.bin" || exit 1

press() { # keys to the main dialog
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    wait_for_focus "$wid" || return 1
    xdotool key --clearmodifiers "$@"
}
# Waits for a message box over the dialog: the focus moves to a window that is not the dialog.
wait_for_box() {
    local focus
    for _ in $(seq 150); do
        focus=$(xdotool getwindowfocus 2>/dev/null)
        [ -n "$focus" ] && [ "$focus" != "$wid" ] && [ "$(xdotool getwindowname "$focus" 2>/dev/null)" != "" ] && return 0
        sleep 0.1
    done
    echo "no message box appeared" >&2
    return 1
}
link_kept() {
    [ -L "$work/a.bin" ] && [ "$(readlink "$work/a.bin")" = other.bin ] ||
        { echo "a.bin is no longer the link: $(ls -l "$work/a.bin")" >&2; return 1; }
}

# Our edit: the first byte becomes "A".
eval "$(xdotool getwindowgeometry --shell "$wid")"
click_grid
keys ctrl+Home
text "41"
{ printf 'A'; head -c 99999 /dev/zero; } > "$work/ours.bin"

rm "$work/a.bin"
ln -s other.bin "$work/a.bin"
press alt+s
wait_for_box || exit 1
import -window root "$artifacts/name-now-a-link-question.png" 2>/dev/null
xdotool key --clearmodifiers Return # No, the default
wait_for_focus "$wid" || exit 1
settle
cmp -s "$work/other.bin" "$work/other.orig" || { echo "No changed the other file" >&2; exit 1; }
link_kept || exit 1

press alt+s
wait_for_box || exit 1
xdotool key --clearmodifiers alt+y
wait_for_bytes "$work/other.bin" "$work/ours.bin" ||
    { echo "Yes did not write ours through the link" >&2; exit 1; }
link_kept || exit 1
kill -0 "$app_pid" 2>/dev/null || { echo "the program died" >&2; exit 1; }
[ "$(ls -A "$work" | sort | tr '\n' ' ')" = "a.bin other.bin other.orig ours.bin " ] ||
    { echo "left in the folder: $(ls -A "$work")" >&2; exit 1; }
echo "ok: No left the other file and the link, Yes wrote ours through the link"
