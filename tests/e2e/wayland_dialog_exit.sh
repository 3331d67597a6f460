#!/usr/bin/env bash
# Natively on Wayland, in a headless compositor: the program shows "Palvane Demo" in the
# accessible tree, its window's app id is the desktop entry's, and pressing Exit through the button's accessibility action ends it with
# status 0. Runs in a private session bus, which carries the accessibility bus.
set -uo pipefail
exe=$1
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
fail() { echo "FAILED: $*" >&2; exit 1; }
python=/usr/bin/python3 # with the system's GObject bindings
here=$(dirname "$0")

runtime=$XDG_RUNTIME_DIR
unset DISPLAY
socket=palvane-wayland-$$
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
    >"$runtime/weston.log" 2>&1 &
weston_pid=$!
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    kill "$weston_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 100); do [ -S "$runtime/$socket" ] && break; sleep 0.05; done
[ -S "$runtime/$socket" ] || fail "weston did not come up: $(tail -n 3 "$runtime/weston.log")"

"$python" "$here/atspi_press.py" bus || fail "no accessibility bus"
# The client's protocol log shows the app id the window is given.
# In the sanitized build, a leak inside the graphics driver that Mesa loads and unloads again is
# only known by its caller's name with the full stack (ignored by other builds).
QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    LSAN_OPTIONS=fast_unwind_on_malloc=0 WAYLAND_DEBUG=client "$exe" 2>"$runtime/protocol.log" &
app_pid=$!
"$python" "$here/atspi_press.py" press "$app_pid" "Palvane Demo" Exit || fail "pressing Exit"
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && fail "the program is still running after Exit"
wait "$app_pid"
status=$?
app_pid=""
[ "$status" = 0 ] || fail "exit status $status"
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("org\.palvane\.PalvaneDlg")' "$runtime/protocol.log" ||
    fail "the window's app id is not the desktop entry's: $(grep -o 'set_app_id([^)]*)' "$runtime/protocol.log")"
echo "ok: shown on Wayland as org.palvane.PalvaneDlg, ended by Exit's accessibility action"
