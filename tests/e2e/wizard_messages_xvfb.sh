#!/bin/sh
# SPDX-License-Identifier: MIT
# The real plinthor in a real X server, started as a desktop launcher starts it (standard input
# from /dev/null, standard error to a file nobody reads), driven by xdotool: without a skeleton
# Finish shows a message box and the wizard stays; with a folder in the way of an output file the
# box names that file; with a skeleton piped in, or typed into the terminal it was started from,
# the library reads it and no box shows.
#   wizard_messages_xvfb.sh PLINTHOR CALLER SKELETON SHOTS_DIR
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

# Without a skeleton: the message, the wizard still on its last page with nothing written; the
# skeleton put in place, Finish writes the files from the values typed before.
rm -rf "$work/run" && mkdir -p "$work/run"
new_run /dev/null
finish_with_ledger_values "$wid"
read_box no-skeleton
# The folder's full path: the temporary folder's random name reads badly, its ends do not.
expect_in_box "could not open .//skels//template.skl" "in the folder ${work%/*}/" "/run"
xdotool key Return
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "plinthor ended after the message"
[ -z "$(ls "$work/run")" ] || fail "files were written: $(ls "$work/run")"
import -window "$wid" "$shots/no-skeleton-after-message.png"
put_skeleton
xdotool windowfocus --sync "$wid"
xdotool key Return
wait_exit "$pid" 20
[ "$exit_status" = 0 ] || fail "plinthor ended with $exit_status"
expect_ledger_files
echo "No skeleton: the message, then the files once the skeleton is there"

# A folder named like the skeleton's first file: the box names it before the wizard closes.
rm -rf "$work/run" && put_skeleton && mkdir "$work/run/ledgr.tpl"
new_run /dev/null
finish_with_ledger_values "$wid"
read_box unwritable-output
expect_in_box "could not open ledgr.tpl"
xdotool key Return
wait_exit "$pid" 20
[ "$exit_status" = 0 ] || fail "plinthor ended with $exit_status"
grep -q "could not open ledgr.tpl" "$work/stderr" || fail "the line did not reach standard error"
[ -f "$work/run/ledgr.ext" ] || fail "the files after it were not written"
echo "An output file that cannot be opened: named in the box and on standard error"

# The skeleton on standard input and none in the folder: read from there, no box.
rm -rf "$work/run" && mkdir -p "$work/run"
new_run "$skeleton"
finish_with_ledger_values "$wid"
wait_exit "$pid" 20
[ "$exit_status" = 0 ] || fail "plinthor did not end by itself (a message box?): $exit_status"
grep -q "could not open .//skels//template.skl" "$work/stderr" || fail "no word from the library"
put_skeleton
expect_ledger_files
echo "A skeleton on standard input: read, no message"

# Started from a terminal without a skeleton: the library says so there and reads the skeleton
# typed into the terminal, up to Ctrl-D; no box.
rm -rf "$work/run" && mkdir -p "$work/run"
mkfifo "$work/keyboard"
(cd "$work/run" && exec script -qec "$plinthor" /dev/null <"$work/keyboard" >"$work/terminal" 2>&1) &
pid=$!
exec 7>"$work/keyboard"
wid=$(wait_window "^$title\$")
[ -n "$wid" ] || fail "no window"
xdotool windowfocus --sync "$wid"
sleep 0.3
finish_with_ledger_values "$wid"
# Typed once the wizard waits for it: the terminal shows the library's word first.
tries=0
until grep -q "could not open .//skels//template.skl" "$work/terminal"; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || fail "no word from the library on the terminal: $(cat "$work/terminal")"
    sleep 0.1
done
cat "$skeleton" >&7
printf '\004' >&7
wait_exit "$pid" 20
exec 7>&-
[ "$exit_status" = 0 ] || fail "plinthor did not end by itself (a message box?): $exit_status"
put_skeleton
expect_ledger_files
echo "Started from a terminal: the skeleton typed there is read, no message"
