#!/bin/sh
# SPDX-License-Identifier: MIT
# The Qt plinthor on a Wayland compositor (weston, headless, drawing with pixman): it must start
# there and show its first page; the screen is saved as a screenshot.
#   wayland_screenshot.sh PLINTHOR SKELETON SHOT_PNG
set -eu
plinthor=$(realpath "$1")
skeleton=$(realpath "$2")
shot=$(realpath -m "$3")

work=$(mktemp -d)
weston_pid=""
app=""
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
chmod 700 "$work"
XDG_RUNTIME_DIR=$work
WAYLAND_DISPLAY=wayland-plinthor
export XDG_RUNTIME_DIR WAYLAND_DISPLAY
unset DISPLAY

# --debug lets weston-screenshooter take the screen.
weston --backend=headless-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" --width=1024 --height=768 \
    --idle-time=0 --debug >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$work/$WAYLAND_DISPLAY" ] && break
    sleep 0.1
done
[ -S "$work/$WAYLAND_DISPLAY" ] || { echo "weston did not start"; cat "$work/weston.log"; exit 1; }

mkdir -p "$work/run/skels" && cp "$skeleton" "$work/run/skels/template.skl"
(cd "$work/run" && QT_QPA_PLATFORM=wayland exec "$plinthor" >"$work/stdout" 2>"$work/stderr") &
app=$!

# The first page shows once its words can be read off the screen.
mkdir -p "$(dirname "$shot")"
for _ in $(seq 30); do
    sleep 1
    kill -0 "$app" 2>/dev/null || { echo "plinthor ended on Wayland"; cat "$work/stderr"; exit 1; }
    rm -f "$work"/wayland-screenshot-*.png
    (cd "$work" && weston-screenshooter >/dev/null 2>&1) || continue
    png=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -n 1)
    [ -n "$png" ] || continue
    convert "$png" -colorspace gray -resize 200% "$work/ocr.png"
    if tesseract "$work/ocr.png" - 2>/dev/null | grep -q "Click Next button to start"; then
        cp "$png" "$shot"
        echo "plinthor shows its first page on Wayland: $shot"
        exit 0
    fi
done
echo "plinthor's first page did not show on Wayland"
cat "$work/stderr"
exit 1
