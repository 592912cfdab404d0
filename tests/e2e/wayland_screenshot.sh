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
. "$(dirname "$0")/weston.sh"
trap stop_weston EXIT
start_weston "$work/xdg"

mkdir -p "$work/run/skels" && cp "$skeleton" "$work/run/skels/template.skl"
(cd "$work/run" && QT_QPA_PLATFORM=wayland exec "$plinthor" >"$work/stdout" 2>"$work/stderr") &
app=$!

# The first page shows once its words can be read off the screen.
mkdir -p "$(dirname "$shot")"
for _ in $(seq 30); do
    sleep 1
    kill -0 "$app" 2>/dev/null || { echo "plinthor ended on Wayland"; cat "$work/stderr"; exit 1; }
    png=$work/screen.png
    weston_screenshot "$png" || continue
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
