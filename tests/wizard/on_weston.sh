#!/bin/sh
# SPDX-License-Identifier: MIT
# The wizard under a Wayland compositor: weston's headless backend, on a socket and a runtime
# folder of its own. Runs the Qt tests given (on Qt's wayland platform), then the program itself,
# and saves a screenshot of its window as the compositor shows it, and checks that the window's
# app id is the desktop entry's name ($DESKTOP_ID), which is how the shell finds its icon.
#   on_weston.sh PLINTHOR SHOTS_DIR TEST_PROGRAM [TEST_FUNCTIONS...]
set -eu
plinthor=$1
shots=$2
shift 2

work=$(mktemp -d)
. "$(dirname "$0")/../e2e/weston.sh"
trap stop_weston EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

start_weston "$work/xdg" || fail "weston did not start"
export QT_QPA_PLATFORM=wayland

timeout 60 "$@"

mkdir -p "$work/run/skels" "$shots"
# The client's side of the protocol, as it sends it.
(cd "$work/run" && WAYLAND_DEBUG=client exec "$plinthor" 2>"$work/protocol") &
app=$!
sleep 3
kill -0 "$app" 2>/dev/null || fail "plinthor did not stay up"
app_id=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\([^"]*\)").*/\1/p' "$work/protocol" | tail -n 1)
[ "$app_id" = "$DESKTOP_ID" ] || fail "the window's app id is '$app_id', not '$DESKTOP_ID'"
echo "app id: $app_id"
shot=$work/screen.png
weston_screenshot "$shot" || fail "no screenshot written"
cp "$shot" "$shots/plinthor-wayland.png"
echo "screenshot: $shots/plinthor-wayland.png"
