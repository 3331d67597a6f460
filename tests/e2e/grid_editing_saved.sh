#!/usr/bin/env bash
# Editing like a person: a file loaded through the real Open dialog, hex digits and ASCII
# characters typed over its bytes, an insert and a delete that change its length, a digit pair
# appended, Save; the bytes on disk are compared, the changed bytes are red until the Save, and
# screenshots of the edited and the saved grid are kept.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

printf '0123456789ABCDEF' > "$work/data.bin"
printf 'MZHi++456789ABCDE~' > "$work/expected.bin"

start_and_load "$exe" "$work/data.bin" || exit 1

# A click into the grid, from its place in dialog units (7, 7, 197 x 163) in a dialog of
# 321 x 210 units, gives it the focus; Ctrl+Home then puts the cursor on the first byte.
eval "$(xdotool getwindowgeometry --shell "$wid")"
click_grid
keys ctrl+Home
text "4d5a"          # bytes 0 and 1: "MZ"
keys ctrl+Tab        # the ASCII column, at byte 2
text "Hi"            # bytes 2 and 3
keys Insert
text "++"            # inserted before byte 4
keys ctrl+End BackSpace # the last byte, "F", goes
keys ctrl+Tab        # back to the hex column, at the end
text "7e"            # appended: "~"
import -window root "$artifacts/grid-edited.png" 2>/dev/null
xdotool key --clearmodifiers alt+s
if ! wait_for_bytes "$work/data.bin" "$work/expected.bin"; then
    echo "on disk: $(od -An -c "$work/data.bin")" >&2
    import -window root "$artifacts/grid-edited-failed.png" 2>/dev/null
    exit 1
fi

# Changed bytes are drawn in red until they are saved.
red_pixels() {
    convert "$1" -fuzz 20% -transparent "#C00000" -alpha extract -negate \
        -format "%[fx:round(mean*w*h)]" info:
}
edited_red=$(red_pixels "$artifacts/grid-edited.png")
for _ in $(seq 30); do # the repaint after the Save may come a moment later
    import -window root "$artifacts/grid-saved.png" 2>/dev/null
    saved_red=$(red_pixels "$artifacts/grid-saved.png")
    [ "$saved_red" -eq 0 ] && break
    sleep 0.1
done
if [ "$edited_red" -lt 50 ] || [ "$saved_red" -ne 0 ]; then
    echo "red pixels: $edited_red before Save, $saved_red after it" >&2
    exit 1
fi

xdotool key --clearmodifiers Return # Exit: nothing unsaved, so no question
wait_for_exit 5 || exit 1
[ "$app_status" = 0 ] || { echo "exit status $app_status" >&2; exit 1; }
echo "ok: typed, inserted, deleted and appended bytes saved; screenshot in $artifacts/grid-edited.png"
