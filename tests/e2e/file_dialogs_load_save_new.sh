#!/usr/bin/env bash
# Load and Save through the real Open dialog (the bytes on disk stay the same, and the file is
# replaced, not rewritten in place); New, Save and a name typed into the real Save As dialog
# (a file of length 0 appears); Exit without changes closes at once.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

head -c 3000 /dev/urandom > "$work/data.bin"
cp "$work/data.bin" "$work/expected.bin"
inode_before=$(stat -c %i "$work/data.bin")

press() { # keys to the main dialog
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    wait_for_focus "$wid" || return 1
    xdotool key --clearmodifiers "$@"
}

"$exe" &
app_pid=$!
wid=$(wait_for_window "Palvane Demo") || exit 1

press alt+l
answer_file_dialog "Open" "$work/data.bin" || exit 1
wait_for_load_end || exit 1
settle
import -window root "$artifacts/loaded.png" 2>/dev/null
press alt+s
# The replace lands when the program gets to it: on a loaded machine that is later than 0.5 s.
for _ in $(seq 100); do
    [ "$(stat -c %i "$work/data.bin")" != "$inode_before" ] && break
    sleep 0.1
done
cmp "$work/data.bin" "$work/expected.bin" || { echo "Save changed the bytes" >&2; exit 1; }
[ "$(stat -c %i "$work/data.bin")" != "$inode_before" ] || { echo "the file was not replaced" >&2; exit 1; }

press alt+n
press alt+s
answer_file_dialog "Save As" "$work/new.bin" || exit 1
for _ in $(seq 100); do [ -f "$work/new.bin" ] && break; sleep 0.1; done
[ -f "$work/new.bin" ] && [ "$(stat -c %s "$work/new.bin")" = 0 ] || { echo "no empty new.bin" >&2; ls -l "$work" >&2; exit 1; }

press Return # Exit, the default button: nothing unsaved, so no question
wait_for_exit 5 || exit 1
[ "$app_status" = 0 ] || { echo "exit status $app_status" >&2; exit 1; }
ls "$work"/.data.bin.* "$work"/.new.bin.* >/dev/null 2>&1 && { echo "a temporary file was left" >&2; exit 1; }
echo "ok: loaded and saved data.bin unchanged, created new.bin empty, Exit closed at once"
