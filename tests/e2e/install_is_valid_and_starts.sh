#!/usr/bin/env bash
# `cmake --install` into a temporary prefix places the program, a valid .desktop entry, the
# icon at each hicolor size and valid AppStream metainfo with the version block's version; the
# installed program starts from there and shows its dialog, whose window class is the entry's.
set -uo pipefail
build_dir=$1; artifacts=$2
mkdir -p "$artifacts"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "cmake --install"
app_id=org.palvane.PalvaneDlg
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
[ -x "$prefix/bin/PalvaneDlg" ] || fail "no bin/PalvaneDlg"
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
grep -q '<release version="1.0.0.1"' "$metainfo" || fail "the metainfo's release is not 1.0.0.1"
grep -q "^Icon=$app_id\$" "$desktop" || fail "the entry names another icon"
grep -q '^Exec=PalvaneDlg$' "$desktop" || fail "the entry starts another program"
for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ -f "$icon" ] || fail "no icon $icon"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not $size px"
    [ "$size" -ge 48 ] || continue
    # Drawn for the size, not a blow-up of an opaque square: a transparent surround, an
    # opaque middle, and corners smoothed by partly covered pixels.
    alpha=$(convert "$icon" -alpha extract -format '%[fx:p{0,0}] %[fx:p{w/2,h/2}]' info:)
    [ "$alpha" = "0 1" ] || fail "$icon: alpha at its corner and middle is $alpha, not 0 1"
    levels=$(convert "$icon" -alpha extract -unique-colors txt:- | grep -c '^[0-9]')
    [ "$levels" -gt 2 ] || fail "$icon has a hard edge"
done
svg=$prefix/share/icons/hicolor/scalable/apps/$app_id.svg
/usr/bin/python3 -c 'import sys, xml.dom.minidom as m; r = m.parse(sys.argv[1]).documentElement; sys.exit(r.tagName != "svg")' "$svg" ||
    fail "no scalable icon $svg"

source "$(dirname "$0")/xsession.sh"
trap 'cleanup; rm -rf "$prefix"' EXIT # the X session's cleanup, then the prefix
xdpyinfo >/dev/null 2>&1 || fail "the private X server on $DISPLAY did not come up"
"$prefix/bin/PalvaneDlg" &
app_pid=$!
wid=$(wait_for_window "Palvane Demo") || fail "the installed program showed no dialog"
settle
import -window root "$artifacts/installed.png" || fail "no screenshot"
# Docks match the window to its launcher by the class of WM_CLASS.
wm_class=$(xprop -id "$wid" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
grep -qx "StartupWMClass=$wm_class" "$desktop" || fail "the window's class \"$wm_class\" is not the entry's StartupWMClass"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
wait_for_focus "$wid" || fail "the installed program's dialog did not get the focus"
xdotool key Escape
wait_for_exit 10 || fail "the installed program did not end"
[ "$app_status" = 0 ] || fail "exit status $app_status"
echo "ok: installed into $prefix, entry and metainfo valid, 6 icon sizes and an SVG, the program started"
