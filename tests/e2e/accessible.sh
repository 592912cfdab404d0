#!/bin/sh
# SPDX-License-Identifier: MIT
# plinthor as a screen reader sees it: on a session bus of its own with the accessibility bus,
# the wizard's window is a dialog named by its title.
#   accessible.sh PLINTHOR
set -eu
plinthor=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${STRANDEL_ON_SESSION_BUS:-}" ]; then
    . "$here/xvfb.sh"
    work=$(mktemp -d)
    trap 'stop_xvfb $?; rm -rf "$work"' EXIT
    start_xvfb
    status=0
    STRANDEL_ON_SESSION_BUS=1 WORK=$work dbus-run-session -- "$0" "$@" 2>"$work/bus.log" || status=$?
    # What the buses say of themselves, only when something failed.
    [ $status = 0 ] || cat "$work/bus.log"
    exit $status
fi

# On the private session bus from here on.
# The session bus starts the accessibility bus when it is first asked for; a program that starts
# before it is there never joins it.
tries=0
until dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "FAIL: the accessibility bus did not start"; exit 1; }
    sleep 0.1
done
# The registry, which applications announce themselves to, is up before the program starts.
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' >/dev/null 2>&1
# Qt speaks to the accessibility bus only when asked, or when a screen reader is said to run.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON
mkdir -p "$WORK/run"
(cd "$WORK/run" && exec "$plinthor" </dev/null >/dev/null 2>&1) &
app=$!
status=0
# Debian's own Python, which has the AT-SPI bindings.
/usr/bin/python3 "$here/accessible.py" "Veridane - Template Generation Wizard" || status=$?
kill "$app" 2>/dev/null || true
exit $status
