#!/usr/bin/env bash
# SIGTERM or SIGHUP to the real program with unsaved changes: the buffer goes whole to
# NAME.save beside the file (NAME.save.1 when that is taken; noname.save in the working folder
# for a new buffer), NAME stays as it was, stderr says where, and the program ends by the signal.
# Without changes the signal ends it at once, leaving nothing.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

press() { # keys to the main dialog
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    wait_for_focus "$wid" || return 1
    xdotool key --clearmodifiers "$@"
}

# Starts the program in the work folder with its stderr kept, and loads file (or makes a New
# buffer when file is "new").
start() {
    local file=$1
    (cd "$work" && exec "$exe" 2>"$work/stderr") &
    app_pid=$!
    wid=$(wait_for_window "Palvane Demo") || return 1
    if [ "$file" = new ]; then
        press alt+n
    else
        press alt+l
        answer_file_dialog "Open" "$file" || return 1
        wait_for_load "$file" || return 1
    fi
    settle
}

# Types two hex digits into the grid: its first byte becomes AB (or the buffer gets one).
edit_first_byte() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    xdotool mousemove --sync $((X + 110)) $((Y + 70)) click 1
    settle
    keys Home ctrl+Home a b
}

status_of() { case $1 in TERM) echo 143 ;; HUP) echo 129 ;; esac; }

fail() { echo "$*" >&2; [ -f "$work/stderr" ] && sed 's/^/  stderr: /' "$work/stderr" >&2; exit 1; }

printf '\x01\x02\x03\x04' > "$work/data.bin"
cp "$work/data.bin" "$work/original.bin"
printf '\xAB\x02\x03\x04' > "$work/expected.bin"

# case: signal, file, the name the changes must go to (empty: no changes, nothing kept)
while read -r signal file edited saved_as; do
    start "$file" || fail "$signal: the program did not start"
    [ "$edited" = yes ] && edit_first_byte
    kill -"$signal" "$app_pid"
    wait_for_exit 15 || fail "$signal: the program did not end"
    [ "$app_status" = "$(status_of "$signal")" ] ||
        fail "$signal: exit status $app_status, not that of the signal"
    if [ "$saved_as" = - ]; then
        ls "$work"/*.save* >/dev/null 2>&1 && fail "$signal: a .save without changes"
        [ -s "$work/stderr" ] && grep -q save "$work/stderr" && fail "$signal: stderr speaks of a save"
        continue
    fi
    [ -f "$work/$saved_as" ] || { ls -la "$work" >&2; fail "$signal: no $saved_as"; }
    cp "$work/stderr" "$artifacts/ending_signal_$signal.txt"
    grep -qF "are in $work/$saved_as" "$work/stderr" || fail "$signal: stderr does not name $saved_as"
    if [ "$file" = new ]; then
        [ "$(xxd -p "$work/$saved_as")" = ab ] || fail "$signal: $saved_as holds $(xxd -p "$work/$saved_as")"
    else
        cmp -s "$work/$saved_as" "$work/expected.bin" || fail "$signal: $saved_as is not the buffer"
        cmp -s "$work/data.bin" "$work/original.bin" || fail "$signal: the file itself was touched"
    fi
    ls -a "$work" | grep -q '^\.palvane' && fail "$signal: a temporary file was left"
done <<CASES
TERM $work/data.bin no -
TERM $work/data.bin yes data.bin.save
HUP $work/data.bin yes data.bin.save.1
TERM new yes noname.save
CASES
echo "ok: SIGTERM and SIGHUP kept the changes in .save files and ended the program by the signal"
