#!/usr/bin/env bash
# The program killed (SIGKILL) in the middle of saving a large file: only the intact old file is
# left in its folder, no half-written or hidden file beside it.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
trap 'cleanup; rm -rf "$work"' EXIT

head -c $((512 << 20)) /dev/urandom > "$work/big.bin"
sum_before=$(sha256sum < "$work/big.bin")
inode_before=$(stat -c %i "$work/big.bin")

start_and_load "$exe" "$work/big.bin" || exit 1
# The Load is over once the bytes are held and the file is closed; a key sent earlier could go
# to its progress window.
loaded=""
for _ in $(seq 300); do
    rss=$(awk '/^VmRSS/ {print $2}' /proc/"$app_pid"/status 2>/dev/null)
    if [ "${rss:-0}" -gt $((500 << 10)) ] &&
        [ -z "$(find /proc/"$app_pid"/fd -maxdepth 1 -lname "$work/big.bin" 2>/dev/null)" ]; then
        loaded=yes
        break
    fi
    sleep 0.1
done
[ -n "$loaded" ] || { echo "the Load did not finish" >&2; exit 1; }
settle
xdotool windowfocus --sync "$wid" 2>/dev/null || true
wait_for_focus "$wid" || exit 1
xdotool key --clearmodifiers alt+s

# Killed once the new content is being written: the program then holds a file in the folder
# open that is not big.bin.
# A key that reached the dialog while it was still busy is refused, so Alt+S is pressed again
# every two seconds until the Save is seen.
caught=""
deadline=$((SECONDS + 120)); next_key=$((SECONDS + 2))
while [ "$SECONDS" -lt "$deadline" ]; do
    caught=$(find /proc/"$app_pid"/fd -maxdepth 1 -lname "$work/*" ! -lname "$work/big.bin" \
                 -printf '%l\n' 2>/dev/null | head -n 1)
    [ -n "$caught" ] && break
    if [ "$SECONDS" -ge "$next_key" ]; then
        xdotool key --clearmodifiers alt+s
        next_key=$((SECONDS + 2))
    fi
    sleep 0.002
done
[ -n "$caught" ] || import -window root "$artifacts/save-killed-not-caught.png" 2>/dev/null
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
if [ -z "$caught" ]; then
    echo "the Save was never seen writing its new file (inode $inode_before, now $(stat -c %i "$work/big.bin"))" >&2
    exit 1
fi

entries=$(ls -A "$work")
[ "$entries" = "big.bin" ] || { echo "left in the folder after the kill: $entries" >&2; exit 1; }
[ "$(sha256sum < "$work/big.bin")" = "$sum_before" ] || { echo "the old file changed" >&2; exit 1; }
echo "ok: killed while writing $caught; only the intact big.bin is left"
