#!/bin/sh
# SPDX-License-Identifier: MIT
# plinthor.exe at another screen resolution: a copy of the project's Wine prefix whose LogPixels
# is DPI, in a Wine session of its own, walked through its pages by the contract table's first
# block (the same checks as at 96 DPI), saving each page's screenshot.
#   wizard_dpi.sh DPI BIN_DIR WINE_RUN TOOLS_DIR SHOTS_DIR
set -eu
dpi=$1
bin=$2
wine_run=$3
tools=$4
shots=$5
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$(dirname "$wine_run")/.." && pwd)

STRANDEL_WINEPREFIX=$root/build/wineprefix-${dpi}dpi
export STRANDEL_WINEPREFIX
"$wine_run" --prepare
# Wine takes the resolution from the user's desktop settings when its server starts.
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
WINEPREFIX=$STRANDEL_WINEPREFIX wineserver -w
trap '"$wine_run" --session-end' EXIT
"$wine_run" --session-start
python3 "$here/../contract/run_contract.py" win32 --program-dir "$bin" --wine-run "$wine_run" --tools "$tools" \
    --only walk-with-enter --shots "$shots"
