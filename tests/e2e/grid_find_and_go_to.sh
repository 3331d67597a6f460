#!/usr/bin/env bash
# Find and Go To as a person uses them: Ctrl+F asks for bytes in its own small window, Enter
# there finds and selects them without reaching the dialog behind, Escape there cancels only the
# question, Ctrl+G moves the cursor; digits typed at each place land there and Save writes them.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

printf 'hello, world: the needle is here' > "$work/data.bin"
printf '\x00ello, world: the \xEEeedle is here' > "$work/expected.bin"

# Answers the prompt with this title; an empty answer presses Escape instead.
answer_prompt() {
    local title=$1 answer=$2 id
    id=$(wait_for_window "$title") || return 1
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    wait_for_focus "$id" || return 1
    if [ -n "$answer" ]; then
        xdotool key --clearmodifiers ctrl+a
        text "$answer"
        xdotool key Return
    else
        xdotool key Escape
    fi
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || { settle; return 0; }
        sleep 0.1
    done
    echo "the $title prompt did not close" >&2
    return 1
}

start_and_load "$exe" "$work/data.bin" || exit 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
click_grid

keys ctrl+f
import -window root "$artifacts/grid-find.png" 2>/dev/null
answer_prompt "Find" '"needle"' || exit 1
text "ee"           # over the first byte of the match: "n" becomes 0xEE
keys ctrl+g
answer_prompt "Go To" "0" || exit 1
text "00"           # "h" becomes 0x00
keys ctrl+f
answer_prompt "Find" "" || exit 1  # Escape: only the question goes
import -window root "$artifacts/grid-find-escaped.png" 2>/dev/null
xdotool search --onlyvisible --name "^Palvane Demo\$" >/dev/null || {
    echo "Escape in the Find prompt closed the dialog" >&2; exit 1; }

xdotool key --clearmodifiers alt+s
if ! wait_for_bytes "$work/data.bin" "$work/expected.bin"; then
    echo "on disk: $(od -An -c "$work/data.bin")" >&2
    import -window root "$artifacts/grid-find-failed.png" 2>/dev/null
    exit 1
fi
xdotool key --clearmodifiers Return # Exit: saved, so no question
wait_for_exit 5 || exit 1
[ "$app_status" = 0 ] || { echo "exit status $app_status" >&2; exit 1; }
echo "ok: found, went to, typed and saved"
