#!/bin/sh
# SPDX-License-Identifier: MIT
# plinthor.exe under Wine at a given screen DPI (Wine's LogPixels), in a prefix of its own made
# from the test prefix: checks that the window grows with the DPI, and saves a screenshot of each
# page to look at.
#   win32_dpi.sh DPI BIN_DIR WINE_RUN SHOTS_DIR
set -eu
dpi=$1
bin=$2
wine_run=$3
shots=$4

root=$(cd "$(dirname "$wine_run")/.." && pwd)
base=${STRANDEL_WINEPREFIX:-$root/build/wineprefix}
prefix=$base-dpi$dpi
work=$(mktemp -d)
app=""
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    STRANDEL_WINEPREFIX=$prefix "$wine_run" --session-end >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL (at $dpi DPI): $*"
    exit 1
}

"$wine_run" --prepare
if [ ! -e "$prefix/.dpi-$dpi" ]; then
    rm -rf "$prefix"
    cp -a "$base" "$prefix"
    rm -f "$prefix"/.strandel-ready-* 2>/dev/null || true
    cp -a "$base"/.strandel-ready-* "$prefix"/
    WINEPREFIX=$prefix WINEDEBUG=-all wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
        /d "$dpi" /f >/dev/null 2>&1
    WINEPREFIX=$prefix WINEDEBUG=-all wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD \
        /d "$dpi" /f >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w
    touch "$prefix/.dpi-$dpi"
fi
export STRANDEL_WINEPREFIX=$prefix
"$wine_run" --session-start 2>/dev/null
read -r DISPLAY _ <"$prefix.session"
export DISPLAY

mkdir -p "$work/run/skels" "$shots"
cp "$bin/plinthor.exe" "$bin/strandel.dll" "$work/"
(cd "$work/run" && exec "$wine_run" "$work/plinthor.exe" >/dev/null 2>&1) &
app=$!
window=""
for _ in $(seq 240); do
    window=$(xdotool search --name '^Veridane - Template Generation Wizard$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || fail "no window"
sleep 3

# The client area is 214 dialog units wide: about 428 pixels at 96 DPI, growing with the DPI.
eval "$(xdotool getwindowgeometry --shell "$window")"
expected=$((428 * dpi / 96 + 8))
[ "$WIDTH" -ge $((expected * 9 / 10)) ] && [ "$WIDTH" -le $((expected * 12 / 10)) ] ||
    fail "window $WIDTH pixels wide, expected about $expected"

for page in 1 2 3 4; do
    import -window "$window" "$shots/plinthor-exe-${dpi}dpi-page$page.png"
    [ "$page" -lt 4 ] || break
    xdotool key --window "$window" Return
    sleep 2
done
echo "window $WIDTH x $HEIGHT at $dpi DPI; screenshots in $shots"
xdotool key --window "$window" Escape
sleep 2
