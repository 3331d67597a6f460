#!/usr/bin/env bash
# The overview strip as a person reaches it, read back as a screen reader hears it: after a
# Load the strip beside the scroll bar says, over the accessibility bus, the block under its
# marker (offsets, the entropy Python works out for those bytes, and the kind); its keys move
# the marker from zeros to text to noise, and Enter gives the focus back to the grid. Runs in a
# private session bus.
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
    import -window root "$artifacts/grid-overview-failed.png" 2>/dev/null
    exit 1
}

# 64 KiB each of zeros, text, noise and zeros: 64 blocks of 4 KiB.
"$python" -c 'import sys, random; r = random.Random(7); t = b"The overview strip, in words.\n"
sys.stdout.buffer.write(bytes(65536) + (t * 2185)[:65536] + r.randbytes(65536) + bytes(65536))' \
    >"$work/data.bin"
"$python" "$here/atspi_press.py" bus || fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

start_and_load "$exe" "$work/data.bin" || fail "loading the file"
click_grid
keys ctrl+Home
keys ctrl+shift+w
strip="Overview of the whole buffer"
# What the strip should say of block n (from 0), as Python works it out.
block() {
    "$python" -c 'import sys, math, collections
n = int(sys.argv[2]); d = open(sys.argv[1], "rb").read()[n * 4096:(n + 1) * 4096]
e = -sum(k / len(d) * math.log2(k / len(d)) for k in collections.Counter(d).values()) + 0.0
print("Block %d of 64: offsets %08X to %08X, entropy %.2f bits per byte, %s" % (n + 1, n * 4096, n * 4096 + 4095, e, sys.argv[3]))' \
        "$work/data.bin" "$1" "$2"
}
said() {
    "$python" "$here/atspi_press.py" describe "$app_pid" "Palvane Demo" "$strip"
}
expect() {
    local want got
    want=$(block "$1" "$2")
    for _ in $(seq 30); do # the strip is computed in the background after the Load
        got=$(said) || fail "no \"$strip\" on the bus"
        [ "$got" = "$want" ] && return 0
        sleep 0.1
    done
    fail "the strip says '$got', not '$want'"
}
expect 0 zeros
keys End
expect 63 zeros
keys Home Page_Down Page_Down Page_Down # a tenth of 64 blocks is 6
expect 18 text
keys Page_Down Page_Down Page_Down
expect 36 "compressed or random"
import -window root "$artifacts/grid-overview.png" 2>/dev/null
keys Return
wait_for_focus "$wid" || fail "Enter did not give the focus back to the grid"
xdotool key --clearmodifiers Return # Exit: nothing changed, so no question
wait_for_exit 5 || fail "the program did not end"
[ "$app_status" = 0 ] || fail "exit status $app_status"
echo "ok: the overview strip says each block's offsets, entropy and kind over the bus"
