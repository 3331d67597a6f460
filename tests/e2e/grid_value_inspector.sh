#!/usr/bin/env bash
# The value inspector as a person uses it: Ctrl+I opens it over the dialog with the values of the
# bytes at the cursor, it follows the cursor while the grid has the focus, a uint32 typed into it
# and confirmed with Enter is written at the cursor, Escape hands the focus back to the grid, and
# Save writes the value to the file. The fields are read through the clipboard, as they are copied.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
command -v xclip >/dev/null || { echo "xclip is missing (scripts/setup.sh installs it)" >&2; exit 1; }
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

printf '\xFE\xFF\xFF\xFF\x01\x02\x03\x04' > "$work/data.bin"
printf '\xFE\x78\x56\x34\x12\x02\x03\x04' > "$work/expected.bin"

# The text of the focused field, copied.
field_text() {
    keys ctrl+a ctrl+c
    xclip -selection clipboard -o 2>/dev/null
}
expect_field() {
    local name=$1 want=$2 got
    got=$(field_text)
    if [ "$got" != "$want" ]; then
        echo "$name shows '$got', not '$want'" >&2
        import -window root "$artifacts/grid-inspector-failed.png" 2>/dev/null
        exit 1
    fi
}

start_and_load "$exe" "$work/data.bin" || exit 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
click_grid
keys ctrl+Home
keys ctrl+i
iid=$(wait_for_window "Value inspector") || exit 1
wait_for_focus "$iid" || exit 1
settle
import -window root "$artifacts/grid-inspector.png" 2>/dev/null
# The focus starts on the first field, the byte in binary; Tab goes down the fields.
expect_field binary 11111110
keys Tab
expect_field uint8 254
keys Tab
expect_field int8 -2
keys Tab
expect_field uint16 65534
keys Tab Tab
expect_field uint32 4294967294

# Back to the grid, which keeps the inspector open: two steps right is the next byte.
xdotool windowfocus --sync "$wid" 2>/dev/null || true
wait_for_focus "$wid" || exit 1
keys Right Right
xdotool windowfocus --sync "$iid" 2>/dev/null || true
wait_for_focus "$iid" || exit 1
settle
expect_field uint32 33554431 # FF FF FF 01

text "305419896"
keys Return
expect_field uint32 305419896
keys Escape
wait_for_focus "$wid" || exit 1
xdotool search --onlyvisible --name "^Value inspector\$" >/dev/null 2>&1 && {
    echo "Escape did not close the inspector" >&2; exit 1; }

xdotool key --clearmodifiers alt+s
if ! wait_for_bytes "$work/data.bin" "$work/expected.bin"; then
    echo "on disk: $(od -An -tx1 "$work/data.bin")" >&2
    import -window root "$artifacts/grid-inspector-failed.png" 2>/dev/null
    exit 1
fi
xdotool key --clearmodifiers Return # Exit: saved, so no question
wait_for_exit 5 || exit 1
[ "$app_status" = 0 ] || { echo "exit status $app_status" >&2; exit 1; }
echo "ok: the inspector showed and followed the cursor, and a typed uint32 was saved"
