#!/usr/bin/env bash
# The whole job as a blind user does it, by keyboard with the Orca screen reader, under a window
# manager in a private X server: what Orca says is read from its debug file.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
work=$(mktemp -d)
# Orca, its speech server and their settings stay inside this test.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# The dummy module says nothing aloud; Orca logs each utterance before it is sent.
cat > "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
CONF
status=0
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/screen_reader_orca.py" "$exe" "$artifacts" \
    "$work" || status=$?
# The speech server Orca spawned outlives the session; it is ours to end.
pid_file=$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid
[ -s "$pid_file" ] && kill "$(cat "$pid_file")" 2>/dev/null
rm -rf "$work"
exit $status
