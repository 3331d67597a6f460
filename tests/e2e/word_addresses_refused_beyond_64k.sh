#!/usr/bin/env bash
# A 65,537-byte file loaded through the Open dialog refuses WORD addresses: the message box is
# captioned with the executable's name (a renamed copy, so the name is the file's, not a
# constant), and once it is dismissed DWORD is selected again. Screenshots are kept.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

cp "$exe" "$work/HexRenamed"
head -c 65537 /dev/urandom > "$work/big.bin"

start_and_load "$work/HexRenamed" "$work/big.bin" || exit 1

# The WORD radio of the address width, from its place in dialog units (224, 65, 39 x 10) in a
# dialog of 321 x 210 units.
eval "$(xdotool getwindowgeometry --shell "$wid")"
x=$(( (224 + 20) * WIDTH / 321 ))
y=$(( (65 + 5) * HEIGHT / 210 ))
xdotool mousemove --window "$wid" "$x" "$y" click 1

box=$(wait_for_window "HexRenamed") || { import -window root "$artifacts/64k-no-box.png"; exit 1; }
settle
import -window root "$artifacts/64k-message.png" 2>/dev/null
xdotool windowfocus --sync "$box" 2>/dev/null || true
wait_for_focus "$box" || exit 1
xdotool key Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^HexRenamed\$" >/dev/null 2>&1 || break
    sleep 0.1
done
settle
import -window root "$artifacts/64k-after.png" 2>/dev/null

# The checked radio's indicator has a dark dot: count the dark pixels in the middle of each
# width radio's indicator, which sits 7 pixels in from the radio's left edge.
dot_pixels() {
    local y=$(( ($1 + 5) * HEIGHT / 210 + Y )) x=$(( 224 * WIDTH / 321 + 7 + X ))
    convert "$artifacts/64k-after.png" -crop "6x6+$((x - 3))+$((y - 3))" -colorspace Gray \
        -threshold 40% -format '%[fx:int(w*h*(1-mean))]' info:
}
word_dot=$(dot_pixels 65); dword_dot=$(dot_pixels 80)
if [ "$dword_dot" -lt 8 ] || [ "$word_dot" -ne 0 ]; then
    echo "DWORD is not selected again: dark pixels $word_dot in WORD's dot, $dword_dot in DWORD's" >&2
    exit 1
fi
xdotool windowfocus --sync "$wid" 2>/dev/null || true
wait_for_focus "$wid" || exit 1
xdotool key Escape
wait_for_exit 5 || exit 1
[ "$app_status" = 0 ] || { echo "exit status $app_status" >&2; exit 1; }
echo "ok: the box captioned HexRenamed came and went and DWORD is selected again; screenshots in $artifacts/64k-*.png"
