#!/bin/sh
# SPDX-License-Identifier: MIT
# The side picture of each of plinthor.exe's pages at a screen resolution of DPI, pixel by pixel
# against the artwork (tests/contract/side_picture.py): all four pages in one start. At 96 DPI in
# the session of the project's prefix that the other tests share; at any other in the copy of the
# prefix whose LogPixels is DPI, in a session of its own.
#   wizard_pictures.sh DPI BIN_DIR WINE_RUN ART_DIR
set -eu
dpi=$1
bin=$2
wine_run=$3
art=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$(dirname "$wine_run")/.." && pwd)

if [ "$dpi" != 96 ]; then
    STRANDEL_WINEPREFIX=$root/build/wineprefix-${dpi}dpi
    export STRANDEL_WINEPREFIX
    # A session that a killed run left behind would keep its server, and the wait below with it.
    "$wine_run" --session-end
    "$wine_run" --prepare
    # Wine takes the resolution from the user's desktop settings when its server starts.
    "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    WINEPREFIX=$STRANDEL_WINEPREFIX wineserver -w
    trap '"$wine_run" --session-end' EXIT
    "$wine_run" --session-start
fi
scale=$(awk "BEGIN { print $dpi / 96 }")
python3 "$here/../contract/side_picture.py" win32 --program-dir "$bin" --wine-run "$wine_run" --art "$art" \
    --scales "$scale"
