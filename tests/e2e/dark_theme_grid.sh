#!/usr/bin/env bash
# On a dark desktop (the qt6ct platform theme, its "darker" colours and the Fusion style, fonts
# left at the theme's defaults): with a file loaded, the grid's area is dark and its default row
# of 8 bytes, their address and ASCII fits without a horizontal scroll bar. Screenshots of this
# and of the same program on the default light desktop are kept side by side. Runs in a private
# session bus, which carries the accessibility bus that tells which scroll bars are shown.
set -uo pipefail
exe=$1; artifacts=$3
if [ -z "${PALVANE_PRIVATE_BUS:-}" ]; then
    # The bus's own runtime folder: the accessibility bus puts its socket there, and a shared
    # one (~/.cache/at-spi) would be taken over by another test's bus.
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    XDG_RUNTIME_DIR=$runtime PALVANE_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "$@" 2>&1 |
        grep -v "Failed to set fd limit"
    status=${PIPESTATUS[0]}
    rm -rf "$runtime"
    exit "$status"
fi
mkdir -p "$artifacts"
here=$(dirname "$0")
source "$here/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
python=/usr/bin/python3 # with the system's GObject bindings

/usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 16)' >"$work/bytes.bin"
mkdir -p "$work/config/qt6ct"
cat >"$work/config/qt6ct/qt6ct.conf" <<CONF
[Appearance]
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
custom_palette=true
style=Fusion
CONF
"$python" "$here/atspi_press.py" bus || fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Shows the program with the file loaded, keeps a shot of its window as $1 and checks it.
shoot() {
    local name=$1 geometry w h x y
    start_and_load "$exe" "$work/bytes.bin" || fail "$name: loading the file"
    import -window "$wid" "$artifacts/$name.png" || fail "$name: no screenshot"
    bars=$("$python" "$here/atspi_press.py" scroll-bars "$app_pid" "Palvane Demo") ||
        fail "$name: the scroll bars"
    grep -q horizontal <<<"$bars" && fail "$name: the grid shows a horizontal scroll bar"
    grep -q vertical <<<"$bars" || fail "$name: no vertical scroll bar seen (${bars:-none})"
    xdotool key --clearmodifiers Escape
    wait_for_exit 10 || fail "$name: the program did not end"
    # The grid's cells, well inside its template rectangle (7, 7, 197 x 163 of 321 x 210).
    read -r w h < <(identify -format '%w %h' "$artifacts/$name.png")
    x=$((w * 20 / 321)); y=$((h * 30 / 210))
    bright=$(convert "$artifacts/$name.png" -crop "$((w * 170 / 321))x$((h * 120 / 210))+$x+$y" \
                 -colorspace Gray -threshold 50% -format '%[fx:mean]' info:)
    echo "$name: share of bright pixels in the grid's cells $bright"
    echo "$bright" >"$work/$name.bright"
}

(unset QT_QPA_PLATFORMTHEME; shoot theme-light) || exit 1
export XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORMTHEME=qt6ct
shoot theme-dark
light=$(cat "$work/theme-light.bright") dark=$(cat "$work/theme-dark.bright")
awk -v m="$light" 'BEGIN { exit !(m > 0.5) }' || fail "the light grid is not light: $light bright"
awk -v m="$dark" 'BEGIN { exit !(m < 0.25) }' || fail "the grid is not dark: $dark bright"
convert "$artifacts/theme-light.png" "$artifacts/theme-dark.png" -background none +append \
    "$artifacts/theme-light-and-dark.png" || fail "no side-by-side picture"
echo "ok: dark grid ($dark of its pixels bright, $light in the light one), no horizontal scroll bar; $artifacts/theme-light-and-dark.png"
