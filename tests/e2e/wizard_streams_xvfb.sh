#!/bin/sh
# SPDX-License-Identifier: MIT
# The real plinthor in a real X server, driven by xdotool, where the standard streams or the folder
# hold surprises: started with standard input closed; a skeleton whose read fails; files in the way
# of the run; a folder whose name has Cyrillic letters.
#   wizard_streams_xvfb.sh PLINTHOR CALLER SKELETON SHOTS_DIR
set -eu
plinthor=$(realpath "$1")
caller=$(realpath "$2")
skeleton=$(realpath "$3")
shots=$(realpath -m "$4")
here=$(dirname "$0")
. "$here/xvfb.sh"
. "$here/message_box.sh"

work=$(mktemp -d)
trap 'stop_xvfb $?; rm -rf "$work"' EXIT
mkdir -p "$shots"
start_xvfb
. "$here/wizard_run.sh"

# Waits until the box is gone and the wizard is still there, on its last page.
box_gone_wizard_stays() {
    tries=0
    while xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qvx "$wid"; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || fail "the box is still there after $1"
        sleep 0.1
    done
    sleep 0.3
    kill -0 "$pid" 2>/dev/null || fail "plinthor ended after $1"
    import -window "$wid" "$shots/after-$1.png"
}

# Started with standard input closed and no skeleton: descriptor 0 is not the display's connection
# but nothing, so the box says there is no skeleton; once it is there, Finish writes the files.
rm -rf "$run" && mkdir -p "$run"
new_run closed
[ "$(readlink "/proc/$pid/fd/0")" = /dev/null ] || fail "standard input is $(readlink "/proc/$pid/fd/0")"
finish_with_ledger_values "$wid"
read_box stdin-closed
expect_in_box "could not open .//skels//template.skl" "in the folder"
xdotool key Return
box_gone_wizard_stays stdin-closed
[ -z "$(ls "$run")" ] || fail "files were written: $(ls "$run")"
put_skeleton
xdotool windowfocus --sync "$wid"
xdotool key Return
wait_exit "$pid" 20
[ "$exit_status" = 0 ] || fail "plinthor ended with $exit_status"
expect_ledger_files
echo "Standard input closed: the box, the last page kept, then the files once the skeleton is there"

# Started with standard output closed: the null device holds its number, so the skeleton's text
# before its first directive goes nowhere, not into the display's connection.
rm -rf "$run" && put_skeleton
new_run output-closed
[ "$(readlink "/proc/$pid/fd/1")" = /dev/null ] || fail "standard output is $(readlink "/proc/$pid/fd/1")"
finish_with_ledger_values "$wid"
wait_exit "$pid" 20
[ "$exit_status" = 0 ] || fail "plinthor ended with $exit_status"
expect_ledger_files
echo "Standard output closed: the files, and the display untouched"

# A skeleton whose first read fails (the process's own memory at address 0: EIO), read by the
# wizard's dry run; and a standard input that is a folder, read by the library itself. Either way
# the process ends with status 2, and the library's line is in a box and on standard error.
for where in dry-run library; do
    rm -rf "$run" && mkdir -p "$run/skels"
    if [ $where = dry-run ]; then
        ln -s /proc/self/mem "$run/skels/template.skl"
        new_run /dev/null
    else
        rmdir "$run/skels"
        new_run "$work"
    fi
    finish_with_ledger_values "$wid"
    read_box "read-fails-$where"
    expect_in_box "input in flex scanner failed"
    xdotool key Return
    wait_exit "$pid" 20
    [ "$exit_status" = 2 ] || fail "plinthor ended with $exit_status, not 2 ($where)"
    grep -qx "input in flex scanner failed" "$work/stderr" || fail "the line did not reach standard error ($where)"
    echo "A read that fails in the $where: the box, the line on standard error, exit status 2"
done

# Files of the run already there: the box names them; N, Esc and a stray Enter keep them byte for
# byte and the last page; Y writes.
rm -rf "$run" && put_skeleton
printf 'mine\n' >"$run/ledgr.tpl"
ln -s nowhere "$run/ledgr.ext"
new_run /dev/null
finish_with_ledger_values "$wid"
for answer in n Escape Return; do
    read_box "replace-$answer"
    expect_in_box "ledgr.tpl" "ledgr.ext" "replace them?"
    xdotool key "$answer"
    box_gone_wizard_stays "replace-$answer"
    [ "$(cat "$run/ledgr.tpl")" = mine ] || fail "ledgr.tpl changed after $answer"
    [ "$(readlink "$run/ledgr.ext")" = nowhere ] || fail "ledgr.ext changed after $answer"
    [ ! -e "$run/nowhere" ] || fail "written through the link after $answer"
    [ "$(ls "$run" | wc -l)" = 3 ] || fail "files were written after $answer: $(ls "$run")"
    xdotool windowfocus --sync "$wid"
    xdotool key Return
done
read_box replace-y
xdotool key y
wait_exit "$pid" 20
[ "$exit_status" = 0 ] || fail "plinthor ended with $exit_status"
# The link is written through, as the library opens any name.
expect_ledger_files
echo "Files in the way: N, Esc and Enter keep them and the last page; Y writes"

# None there: no box, the files at once.
rm -rf "$run" && put_skeleton
new_run /dev/null
finish_with_ledger_values "$wid"
wait_exit "$pid" 20
[ "$exit_status" = 0 ] || fail "plinthor did not end by itself (a box?): $exit_status"
expect_ledger_files
echo "Nothing in the way: no box"

# A folder with a Cyrillic name: the box spells it (tesseract reads Latin only; the picture shows
# the rest).
run="$work/Шаблоны"
rm -rf "$run" && mkdir -p "$run"
new_run /dev/null
finish_with_ledger_values "$wid"
read_box cyrillic-folder
expect_in_box "could not open" "in the folder"
case "$box_text" in *"???"*) fail "the folder's name shows as question marks" ;; esac
xdotool key Return
box_gone_wizard_stays cyrillic-folder
xdotool key Escape
wait_exit "$pid" 20
[ "$exit_status" = 0 ] || fail "plinthor ended with $exit_status after Esc"
echo "A Cyrillic folder: named in the box (see $shots/cyrillic-folder.png)"
