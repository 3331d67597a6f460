#!/usr/bin/env bash
# Replace as a person uses it: Ctrl+H opens the Replace window over the dialog, the bytes to find
# and their replacement are typed as text, Replace All (Alt+P) replaces every match, Escape hands
# the focus back to the grid, and Save writes the replaced file; one Ctrl+Z in the grid then
# brings the whole replace back, and Save writes the original again.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

printf 'one two one two one, done' > "$work/data.bin"
cp "$work/data.bin" "$work/original.bin"
printf '1 two 1 two 1, d1' > "$work/replaced.bin"

saved_as() {
    xdotool key --clearmodifiers alt+s
    if ! wait_for_bytes "$work/data.bin" "$1"; then
        echo "on disk: $(od -An -c "$work/data.bin")" >&2
        import -window root "$artifacts/grid-replace-failed.png" 2>/dev/null
        exit 1
    fi
}

start_and_load "$exe" "$work/data.bin" || exit 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
click_grid
keys ctrl+h
rid=$(wait_for_window "Replace") || exit 1
wait_for_focus "$rid" || exit 1
settle
text '"one"'
keys Tab
text '"1"'
keys alt+a
import -window root "$artifacts/grid-replace.png" 2>/dev/null
keys Escape
wait_for_focus "$wid" || exit 1
xdotool search --onlyvisible --name "^Replace\$" >/dev/null 2>&1 && {
    echo "Escape did not close the Replace window" >&2; exit 1; }
saved_as "$work/replaced.bin"

# Save may have taken the focus to its button: a click gives it back to the grid.
click_grid
keys ctrl+z
saved_as "$work/original.bin"
xdotool key --clearmodifiers Return # Exit: saved, so no question
wait_for_exit 5 || exit 1
[ "$app_status" = 0 ] || { echo "exit status $app_status" >&2; exit 1; }
echo "ok: Replace All saved, and one undo saved the original again"
