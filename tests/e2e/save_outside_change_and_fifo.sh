#!/usr/bin/env bash
# Save after another program changed the file: the question's No (the default, Return) keeps
# their bytes, Yes writes ours. Then the file is replaced by a FIFO whose reader takes one byte
# and leaves: Save reports it, the program lives, and its edits still save once the FIFO is gone.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

head -c 100000 /dev/zero > "$work/data.bin"
start_and_load "$exe" "$work/data.bin" || exit 1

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

# Our edit: the first byte becomes "A".
eval "$(xdotool getwindowgeometry --shell "$wid")"
click_grid
keys ctrl+Home
text "41"
{ printf 'A'; head -c 99999 /dev/zero; } > "$work/ours.bin"
printf 'their bytes' > "$work/theirs.bin"

cp "$work/theirs.bin" "$work/data.bin" # another program writes the file
press alt+s
wait_for_box || exit 1
import -window root "$artifacts/outside-change-question.png" 2>/dev/null
xdotool key --clearmodifiers Return # No, the default
wait_for_focus "$wid" || exit 1
settle
cmp -s "$work/data.bin" "$work/theirs.bin" || { echo "No did not keep their bytes" >&2; exit 1; }

press alt+s
wait_for_box || exit 1
xdotool key --clearmodifiers alt+y
wait_for_bytes "$work/data.bin" "$work/ours.bin" || { echo "Yes did not write ours" >&2; exit 1; }

# The file becomes a FIFO whose reader takes a byte and leaves.
rm "$work/data.bin"
mkfifo "$work/data.bin"
head -c 1 "$work/data.bin" > /dev/null &
reader=$!
# Until the reader waits in its open for a writer.
for _ in $(seq 100); do
    [ "$(cat /proc/"$reader"/wchan 2>/dev/null)" = wait_for_partner ] && break
    sleep 0.05
done
press alt+s
wait_for_box || exit 1
import -window root "$artifacts/fifo-reader-left.png" 2>/dev/null
xdotool key --clearmodifiers Return
wait "$reader"
kill -0 "$app_pid" 2>/dev/null || { echo "the program died" >&2; exit 1; }

rm "$work/data.bin" # gone: the next Save simply creates it, with the edits
press alt+s
wait_for_bytes "$work/data.bin" "$work/ours.bin" || { echo "the edits were lost" >&2; exit 1; }
kill -0 "$app_pid" 2>/dev/null || { echo "the program died" >&2; exit 1; }
[ "$(ls -A "$work" | sort | tr '\n' ' ')" = "data.bin ours.bin theirs.bin " ] ||
    { echo "left in the folder: $(ls -A "$work")" >&2; exit 1; }
echo "ok: No kept their bytes, Yes wrote ours, a FIFO whose reader left cost nothing"
