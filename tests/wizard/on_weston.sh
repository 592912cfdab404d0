#!/bin/sh
# SPDX-License-Identifier: MIT
# The wizard under a Wayland compositor: weston's headless backend, on a socket and a runtime
# folder of its own. Runs the Qt tests given (on Qt's wayland platform), then the program itself,
# and saves a screenshot of its window as the compositor shows it.
#   on_weston.sh PLINTHOR SHOTS_DIR TEST_PROGRAM [TEST_FUNCTIONS...]
set -eu
plinthor=$1
shots=$2
shift 2

work=$(mktemp -d)
weston_pid=""
app=""
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg WAYLAND_DISPLAY=wayland-plinthor QT_QPA_PLATFORM=wayland
unset DISPLAY
# --debug lets weston-screenshooter take the picture; pixman draws it without a GPU.
weston --backend=headless-backend.so --use-pixman --socket=$WAYLAND_DISPLAY --width=1024 --height=768 \
    --idle-time=0 --debug >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "weston did not start: $(cat "$work/weston.log")"

timeout 60 "$@"

mkdir -p "$work/run/skels" "$shots"
(cd "$work/run" && exec "$plinthor") &
app=$!
sleep 3
kill -0 "$app" 2>/dev/null || fail "plinthor did not stay up"
# The screenshot is taken at the compositor's next repaint, which a loaded machine can keep
# waiting: a few tries, each bounded.
shot=""
for _ in 1 2 3 4 5; do
    (cd "$work" && timeout 15 weston-screenshooter) >/dev/null 2>&1 || true
    shot=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -n 1)
    [ -z "$shot" ] || break
    sleep 2
done
[ -n "$shot" ] || fail "no screenshot written"
cp "$shot" "$shots/plinthor-wayland.png"
echo "screenshot: $shots/plinthor-wayland.png"
