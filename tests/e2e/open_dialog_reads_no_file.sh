#!/usr/bin/env bash
# Typing a path through /proc into the real Open dialog: the dialog lists and completes the
# folders on the way without reading any file in them (/proc/kmsg would block it for good, and a
# read takes the kernel's messages away), stays answering, and is closed with Escape.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
command -v strace >/dev/null || { echo "strace missing: skipped"; exit 77; }
strace -f -qq -e trace=none true 2>/dev/null || { echo "no tracing here: skipped"; exit 77; }
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
program_pid=""
# A program blocked in a read is killed outright: strace would wait for it.
trap '[ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null; cleanup; rm -rf "$work"' EXIT

strace -f -qq -e trace=openat,open -o "$work/trace" "$exe" &
app_pid=$!
wid=$(wait_for_window "Palvane Demo") || exit 1
program_pid=$(pgrep -P "$app_pid" | head -n 1)
xdotool windowfocus --sync "$wid" 2>/dev/null || true
wait_for_focus "$wid" || exit 1
xdotool key --clearmodifiers alt+l
open_id=$(wait_for_window "Open") || exit 1
xdotool windowfocus --sync "$open_id" 2>/dev/null || true
wait_for_focus "$open_id" || exit 1
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 60 "/proc/sys/kernel/hostname"

# A thread blocked in a read of the kernel's log would show it here.
blocked=""
for _ in $(seq 20); do
    blocked=$(grep -l syslog /proc/"$program_pid"/task/*/wchan 2>/dev/null)
    [ -n "$blocked" ] && break
    sleep 0.1
done
import -window root "$artifacts/open_dialog_in_proc.png" 2>/dev/null
xdotool key Escape # the completion's list
settle
xdotool key Escape # the dialog
for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^Open\$" >/dev/null 2>&1 || break
    sleep 0.1
done
if xdotool search --onlyvisible --name "^Open\$" >/dev/null 2>&1; then
    echo "the Open dialog no longer answers" >&2
    exit 1
fi
[ -z "$blocked" ] || { echo "blocked in a read of the kernel's log: $blocked" >&2; exit 1; }

xdotool windowfocus --sync "$wid" 2>/dev/null || true
wait_for_focus "$wid" || exit 1
xdotool key Return # Exit: nothing to save
wait_for_exit 10 || exit 1
# What the process opened in /proc beyond folders to list, its own entries, the boot id that
# the session bus library reads and the overcommit mode that the C library's allocator reads
# when it gives back memory of a thread's heap (now and then, as threads come and go).
opened=$(grep -vF O_DIRECTORY "$work/trace" | grep -oE 'open(at)?\([^"]*"/proc/[^"]*"' |
    sed -E 's/.*"(\/proc\/[^"]*)"/\1/' |
    grep -vE '^/proc/(self|thread-self|[0-9]+)(/|$)' |
    grep -vxF /proc/sys/kernel/random/boot_id |
    grep -vxF /proc/sys/vm/overcommit_memory |
    sort -u)
cp "$work/trace" "$artifacts/open_dialog_trace.txt"
if [ -n "$opened" ]; then
    echo "the dialog opened files to describe them:" >&2
    echo "$opened" >&2
    exit 1
fi
echo "ok: the Open dialog went through /proc without reading a file there, and closed"
