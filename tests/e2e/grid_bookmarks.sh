#!/usr/bin/env bash
# Bookmarks as a person sets them and a screen reader reads them: Ctrl+B on the first and the
# last byte, the Bookmarks window opened from the context menu (from the keyboard), its list
# read through the accessibility bus, a name typed into its Name field and read back, Delete on
# an item, and Escape back to the grid. Runs in a private session bus.
set -uo pipefail
exe=$1; artifacts=$3
if [ -z "${PALVANE_PRIVATE_BUS:-}" ]; then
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
python=/usr/bin/python3 # with the system's GObject bindings
fail() {
    echo "FAILED: $*" >&2
    import -window root "$artifacts/grid-bookmarks-failed.png" 2>/dev/null
    exit 1
}

"$python" -c 'import sys; sys.stdout.buffer.write(b"Palvane marks\x00\x01\x02" * 300)' >"$work/data.bin"
"$python" "$here/atspi_press.py" bus || fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_and_load "$exe" "$work/data.bin" || fail "loading the file"
click_grid
keys ctrl+Home ctrl+b
keys ctrl+End Left ctrl+b # the last byte: the end itself has none

items() {
    "$python" "$here/atspi_press.py" items "$app_pid" Bookmarks Bookmarks | paste -sd '|'
}
keys Menu
settle
keys o
bid=$(wait_for_window "Bookmarks") || fail "no Bookmarks window"
wait_for_focus "$bid" || fail "the Bookmarks window has no focus"
settle
got=$(items) || fail "reading the list"
[ "$got" = "00000000|000012BF" ] || fail "the list reads '$got'"

# A name typed into the Name field (the last item is current after Down).
keys Down alt+n
text "tail"
keys Return
settle
import -window root "$artifacts/grid-bookmarks.png" 2>/dev/null
got=$(items) || fail "reading the list"
[ "$got" = "00000000|000012BF  tail" ] || fail "after the rename the list reads '$got'"

# Delete on the first item clears it.
keys alt+b Home Delete
settle
got=$(items) || fail "reading the list"
[ "$got" = "000012BF  tail" ] || fail "after Delete the list reads '$got'"
keys Escape
wait_for_focus "$wid" || fail "Escape did not give the focus back to the grid"

xdotool key --clearmodifiers Return # Exit, the default button: nothing changed, so no question
wait_for_exit 5 || fail "the program did not end"
[ "$app_status" = 0 ] || fail "exit status $app_status"
echo "ok: bookmarks set with Ctrl+B are listed, renamed and cleared over the bus"
