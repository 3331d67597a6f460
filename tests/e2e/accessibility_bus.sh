#!/usr/bin/env bash
# The dialog as a screen reader hears it over a real accessibility bus (a private D-Bus
# session with the bus launcher, under a private X server): the grid's text and its events,
# and radios that can be told apart.
set -uo pipefail
exe=$1; artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/xsession.sh"
# The system interpreter: the bindings come as a distribution package.
dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/atspi_listener.py" "$exe" "$artifacts"
