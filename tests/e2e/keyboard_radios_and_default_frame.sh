#!/usr/bin/env bash
# The data unit from the keyboard, as a person would choose it after New: Alt+D then Down checks
# the data WORD radio (which disables Show ASCII), Down again DWORD, and Tab to "Load file..."
# moves the default frame off Exit. Read from the screen: the dots of the radios' indicators,
# the darkness of Show ASCII's text, the pixels of the two buttons. Screenshots are kept.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

"$exe" &
app_pid=$!
wid=$(wait_for_window "Palvane Demo") || exit 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true
wait_for_focus "$wid" || exit 1
keys alt+n
settle
eval "$(xdotool getwindowgeometry --shell "$wid")"

shot() {
    import -window root "$artifacts/keyboard-$1.png" 2>/dev/null
}
# Dark pixels in a rectangle given in dialog units.
dark_pixels() {
    local name=$1 ux=$2 uy=$3 ucx=$4 ucy=$5
    local x=$(( ux * WIDTH / 321 + X )) y=$(( uy * HEIGHT / 210 + Y ))
    local w=$(( ucx * WIDTH / 321 )) h=$(( ucy * HEIGHT / 210 ))
    convert "$artifacts/keyboard-$name.png" -crop "${w}x${h}+${x}+${y}" -colorspace Gray \
        -threshold 40% -format '%[fx:int(w*h*(1-mean))]' info:
}
# The dark dot in the middle of a radio's indicator, 7 pixels in from its left edge.
dot_pixels() {
    local name=$1 uy=$2
    local y=$(( (uy + 5) * HEIGHT / 210 + Y )) x=$(( 224 * WIDTH / 321 + 7 + X ))
    convert "$artifacts/keyboard-$name.png" -crop "6x6+$((x - 3))+$((y - 3))" -colorspace Gray \
        -threshold 40% -format '%[fx:int(w*h*(1-mean))]' info:
}
# Pixels that differ between two shots in a rectangle given in dialog units.
changed_pixels() {
    local a=$1 b=$2 ux=$3 uy=$4 ucx=$5 ucy=$6
    local crop="$(( ucx * WIDTH / 321 ))x$(( ucy * HEIGHT / 210 ))+$(( ux * WIDTH / 321 + X ))+$(( uy * HEIGHT / 210 + Y ))"
    convert "$artifacts/keyboard-$a.png" -crop "$crop" +repage "$work/a.png"
    convert "$artifacts/keyboard-$b.png" -crop "$crop" +repage "$work/b.png"
    compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1
}
fail() {
    echo "$1" >&2
    exit 1
}

shot new
[ "$(dot_pixels new 120)" -ge 8 ] || fail "BYTE is not the unit after New"
ascii_before=$(dark_pixels new 224 170 51 10)

keys alt+d Down
shot word
[ "$(dot_pixels word 135)" -ge 8 ] || fail "Down after Alt+D did not check the data WORD radio"
[ "$(dot_pixels word 120)" -eq 0 ] || fail "BYTE is still checked after Down"
[ "$(dot_pixels word 65)" -eq 0 ] && [ "$(dot_pixels word 80)" -ge 8 ] ||
    fail "the address width changed with the data unit"
ascii_after=$(dark_pixels word 224 170 51 10)
[ "$ascii_after" -lt $(( ascii_before / 2 )) ] ||
    fail "Show ASCII is not disabled: $ascii_after dark pixels in its text, $ascii_before before"

keys Down
shot dword
[ "$(dot_pixels dword 150)" -ge 8 ] || fail "a second Down did not reach DWORD"
[ "$(dot_pixels dword 135)" -eq 0 ] || fail "WORD is still checked after the second Down"

keys Tab # Show ASCII is disabled: the next tab stop is Load file...
shot load
exit_changed=$(changed_pixels dword load 264 189 50 14)
load_changed=$(changed_pixels dword load 7 189 50 14)
[ "$exit_changed" -gt 20 ] || fail "Exit looks the same once Load file... has the focus ($exit_changed pixels)"
[ "$load_changed" -gt 20 ] || fail "Load file... shows neither focus nor frame ($load_changed pixels)"

keys Escape
wait_for_exit 5 || exit 1
[ "$app_status" = 0 ] || fail "exit status $app_status"
echo "ok: Alt+D, Down, Down chose WORD then DWORD and disabled Show ASCII; Tab moved the frame off Exit; screenshots in $artifacts/keyboard-*.png"
