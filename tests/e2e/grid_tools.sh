#!/usr/bin/env bash
# The grid's tools as a person reaches them, read back as a screen reader hears them: the
# context menu (opened from the keyboard) opens Checksums, whose SHA-256 and CRC-32 fields are
# read through the accessibility bus and checked against Python's; Statistics says the entropy Python works out; Strings finds as many
# as binutils' strings, and Enter on one selects it; Byte operation XORs the
# whole buffer with a key typed into it, which Save writes to the file; Copy as puts that
# selection on the clipboard as a hex string. Runs in a private session bus.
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
    import -window root "$artifacts/grid-tools-failed.png" 2>/dev/null
    exit 1
}
command -v xclip >/dev/null || fail "xclip is missing (scripts/setup.sh installs it)"

"$python" -c 'import sys; sys.stdout.buffer.write(b"Palvane tools\x00\x01\x02" * 300)' >"$work/data.bin"
"$python" "$here/atspi_press.py" bus || fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_and_load "$exe" "$work/data.bin" || fail "loading the file"
eval "$(xdotool getwindowgeometry --shell "$wid")"
click_grid
keys ctrl+Home

# Checksums from the context menu (its key opens it at the cursor), of the whole buffer.
keys Menu
settle
keys k
cid=$(wait_for_window "Checksums") || fail "no Checksums window"
settle
import -window root "$artifacts/grid-tools-checksums.png" 2>/dev/null
want=$("$python" -c 'import sys, hashlib; print(hashlib.sha256(open(sys.argv[1], "rb").read()).hexdigest())' "$work/data.bin")
got=$("$python" "$here/atspi_press.py" text "$app_pid" Checksums SHA-256) || fail "reading SHA-256"
[ "$got" = "$want" ] || fail "SHA-256 reads '$got', not '$want'"
want=$("$python" -c 'import sys, zlib; print("%08x" % zlib.crc32(open(sys.argv[1], "rb").read()))' "$work/data.bin")
got=$("$python" "$here/atspi_press.py" text "$app_pid" Checksums CRC-32) || fail "reading CRC-32"
[ "$got" = "$want" ] || fail "CRC-32 reads '$got', not '$want'"
scope=$("$python" "$here/atspi_press.py" text "$app_pid" Checksums "Message: Done: Whole buffer: offsets 00000000 to 000012BF, 4800 bytes") ||
    fail "the window does not say what it worked on"
keys Escape
wait_for_focus "$wid" || fail "Escape did not give the focus back to the grid"

# Statistics: the entropy as Python works it out, to two decimals.
keys Menu
sleep 0.3
keys g g Down Return # from Strings (its letter is also Go To's) to the item below it
wait_for_window "Statistics" >/dev/null || fail "no Statistics window"
sleep 0.5
import -window root "$artifacts/grid-tools-statistics.png" 2>/dev/null
want=$("$python" -c 'import sys, math, collections; d = open(sys.argv[1], "rb").read(); n = len(d); print("Entropy: %.2f bits per byte" % -sum(k / n * math.log2(k / n) for k in collections.Counter(d).values()))' "$work/data.bin")
"$python" "$here/atspi_press.py" text "$app_pid" Statistics "$want" >/dev/null ||
    fail "the Statistics window does not say '$want'"
keys Escape
wait_for_focus "$wid" || fail "Escape did not give the focus back to the grid"

# Strings: as many as binutils finds; Enter on the first selects it in the grid.
keys Menu
settle
keys g g Return # its mnemonic is also Go To's, which comes first
sid=$(wait_for_window "Strings") || fail "no Strings window"
wait_for_focus "$sid" || fail "the Strings window has no focus"
settle
count=$(strings -a "$work/data.bin" | wc -l)
"$python" "$here/atspi_press.py" text "$app_pid" Strings \
    "Message: $count strings in Whole buffer: offsets 00000000 to 000012BF, 4800 bytes" >/dev/null ||
    fail "the Strings window does not say it found $count strings"
import -window root "$artifacts/grid-tools-strings.png" 2>/dev/null
keys Return
settle
keys Escape
wait_for_focus "$wid" || fail "Escape did not give the focus back to the grid"

# Copy as: the string selected, as a hex string.
keys Menu
settle
keys y h
settle
got=$(xclip -selection clipboard -o 2>/dev/null)
[ "$got" = "50616c76616e6520746f6f6c73" ] || fail "Copy as Hex string gave '$got'"

# Byte operation from the context menu over the whole buffer: XOR 20.
keys ctrl+Home
keys Menu
settle
keys b
bid=$(wait_for_window "Byte operation") || fail "no Byte operation window"
wait_for_focus "$bid" || fail "the Byte operation window has no focus"
settle
text "20"
keys Return
settle
import -window root "$artifacts/grid-tools-byte-operation.png" 2>/dev/null
got=$("$python" "$here/atspi_press.py" text "$app_pid" "Byte operation" \
      "Message: XOR applied to Whole buffer: offsets 00000000 to 000012BF, 4800 bytes") ||
    fail "the window does not say what it did"
keys Escape
wait_for_focus "$wid" || fail "Escape did not give the focus back to the grid"
"$python" -c 'import sys; sys.stdout.buffer.write(bytes(b ^ 0x20 for b in open(sys.argv[1], "rb").read()))' \
    "$work/data.bin" >"$work/expected.bin"
xdotool key --clearmodifiers alt+s
wait_for_bytes "$work/data.bin" "$work/expected.bin" || fail "the XORed bytes were not saved"
xdotool key --clearmodifiers Return # Exit: saved, so no question
wait_for_exit 5 || fail "the program did not end"
[ "$app_status" = 0 ] || fail "exit status $app_status"
echo "ok: checksums read over the bus agree with Python's, Copy as and XOR did what they say"
