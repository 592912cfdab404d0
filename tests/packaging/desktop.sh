#!/bin/sh
# SPDX-License-Identifier: MIT
# The installed plinthor package as a desktop meets it: its desktop entry, file-manager actions and
# AppStream data pass their validators; its icon is in the hicolor theme at every size it names;
# under Xvfb with a window manager, the desktop entry started on a folder by GLib's own launcher
# (as a file manager's "Open With" starts it) writes the template into that folder and nowhere
# else, with a window whose class is the one the entry names; started without a folder (as the
# menu starts it) it asks for the folder first, and Cancel there ends it without a wizard.
# Run by debs.sh while the packages are installed.
#   desktop.sh SOURCE_DIR
set -eu
source=$(cd "$1" && pwd)
. "$source/tests/e2e/xvfb.sh"

work=$(mktemp -d)
cleanup() {
    status=$?
    [ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true
    [ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true
    stop_xvfb $status
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
value() { sed -n "s/^$1=//p" "$2" | head -n 1; }

echo "== the desktop entry, the file managers' actions, the AppStream data"
entries=$(dpkg -L plinthor | grep '^/usr/share/applications/.*\.desktop$' || true)
[ "$(echo "$entries" | wc -w)" = 1 ] || fail "not one desktop entry in the plinthor package: $entries"
entry=$entries
id=$(basename "$entry" .desktop)
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $report"
[ -z "$report" ] || fail "desktop-file-validate $entry: $report"
grep -qx 'MimeType=inode/directory;' "$entry" || fail "$entry is not offered for folders"
# KDE's service menus are desktop files of KDE's own type "Service", whose keys the validator
# knows only for applications; anything else it says counts.
for menu in $(dpkg -L plinthor | grep '\.desktop$' | grep -vx "$entry"); do
    report=$(desktop-file-validate "$menu" 2>&1 | grep -v 'the type is "Service" while this key is only valid for type "Application"' || true)
    [ -z "$report" ] || fail "desktop-file-validate $menu: $report"
    grep -q '^Exec=plinthor %f$' "$menu" || fail "$menu does not start plinthor on the folder"
done
dpkg -L plinthor | grep -q '^/usr/share/kio/servicemenus/.*\.desktop$' || fail "no KDE service menu"
metainfo=/usr/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no $metainfo"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "$metainfo does not launch $id.desktop"
grep -q "<id>$id</id>" "$metainfo" || fail "$metainfo is not the component $id"
icon=$(value Icon "$entry")
[ "$icon" = "$id" ] || fail "the entry's icon is $icon, not $id"
for size in 16 22 24 32 48 64 128 256; do
    png=/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
    [ "$(identify -format '%m %wx%h' "$png" 2>/dev/null)" = "PNG ${size}x$size" ] ||
        fail "$png is not a ${size}x$size PNG"
done
echo "validated: $entry, $metainfo and the icon at 8 sizes"

echo "== started by GLib's launcher, under Xvfb with openbox"
start_xvfb
start_openbox
title="Veridane - Template Generation Wizard"
elsewhere=$work/elsewhere
mkdir -p "$elsewhere" "$work/home"
HOME=$work/home
export HOME

# The launcher does not wait for what it starts: the process is found by its window.
pid_of() {
    pid=$(xdotool getwindowpid "$1" 2>/dev/null) || fail "window $1 names no process"
    [ "$(cat "/proc/$pid/comm")" = plinthor ] || fail "window $1 belongs to $(cat "/proc/$pid/comm")"
}

# Waits until $pid has ended, at most $1 seconds.
wait_gone() {
    tries=0
    while kill -0 "$pid" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt $(($1 * 10)) ] || fail "plinthor did not end"
        sleep 0.1
    done
    pid=""
}

# The ledger files in $1, none in the launcher's folder or the home folder.
expect_files_in() {
    for f in ledgr.tpl ledgr.ext ledgr.txt; do
        [ -s "$1/$f" ] || fail "no $f in $1: $(ls -A "$1")"
    done
    grep -q "Language:    Fortran" "$1/ledgr.tpl" || fail "$1/ledgr.tpl lacks the language"
    ! ls "$elsewhere" "$HOME" | grep -q ledgr || fail "files written outside $1"
}

# On a folder: a name with a blank and letters above ASCII, as file managers pass it.
folder="$work/Ledger Vörlage €"
mkdir -p "$folder/skels"
cp "$source/examples/skels/template.skl" "$folder/skels/"
(cd "$elsewhere" && gio launch "$entry" "$folder") || fail "gio launch failed"
wid=$(wait_window "^$title\$")
[ -n "$wid" ] || fail "no wizard window after gio launch on a folder"
pid_of "$wid"
class=$(xprop -id "$wid" WM_CLASS | sed -n 's/.*= "\([^"]*\)", "\([^"]*\)"$/\2/p')
wmclass=$(value StartupWMClass "$entry")
[ -n "$class" ] && [ "$class" = "$wmclass" ] ||
    fail "the window's class '$class' is not the entry's StartupWMClass '$wmclass'"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
sleep 0.3
finish_with_ledger_values "$wid"
wait_gone 20
expect_files_in "$folder"
echo "on a folder: wrote $(cd "$folder" && ls ledgr.* | tr '\n' ' ')into '$folder', window class $class"

# From the menu: no folder, so the folder chooser first. Cancel ends it without a wizard.
chooser="^Choose the folder for the new template\$"
(cd "$elsewhere" && gio launch "$entry") || fail "gio launch failed"
cid=$(wait_window "$chooser")
[ -n "$cid" ] || fail "no folder chooser when started without a folder"
pid_of "$cid"
xdotool windowactivate --sync "$cid" 2>/dev/null || xdotool windowfocus --sync "$cid"
sleep 0.5
xdotool key Escape
wait_gone 20
[ -z "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ] || fail "a wizard after Cancel"
echo "from the menu, Cancel in the chooser: no wizard"

menu_folder=$work/chosen
mkdir -p "$menu_folder/skels"
cp "$source/examples/skels/template.skl" "$menu_folder/skels/"
(cd "$elsewhere" && gio launch "$entry") || fail "gio launch failed"
cid=$(wait_window "$chooser")
[ -n "$cid" ] || fail "no folder chooser when started without a folder"
xdotool windowactivate --sync "$cid" 2>/dev/null || xdotool windowfocus --sync "$cid"
sleep 0.5
import -window root "$work/chooser.png" 2>/dev/null || true
# The chooser's name field takes a whole path.
xdotool key ctrl+a
xdotool type --delay 20 "$menu_folder"
xdotool key Return
wid=$(wait_window "^$title\$")
[ -n "$wid" ] || fail "no wizard window after choosing $menu_folder"
pid_of "$wid"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
sleep 0.3
finish_with_ledger_values "$wid"
wait_gone 20
expect_files_in "$menu_folder"
echo "from the menu, $menu_folder chosen: wrote $(cd "$menu_folder" && ls ledgr.* | tr '\n' ' ')"
echo "the desktop entry: passed"
