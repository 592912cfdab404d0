#!/bin/sh
# SPDX-License-Identifier: MIT
# wizard_run.sh - sourced by the X tests that start the real plinthor in a folder of their own,
# after xvfb.sh and message_box.sh: start it, read its message box, compare the files it wrote.
# The sourcing script sets plinthor, caller, skeleton, shots and work; the wizard runs in
# $work/run, its standard streams go to $work/stdout and $work/stderr.

title="Veridane - Template Generation Wizard"
run="$work/run"

fail() {
    echo "FAIL: $*"
    [ ! -s "$work/stderr" ] || { echo "standard error:"; cat "$work/stderr"; }
    exit 1
}

put_skeleton() {
    mkdir -p "$run/skels" && cp "$skeleton" "$run/skels/template.skl"
}

# Starts plinthor in $run; $1 says what standard input is: "closed", or a file to read; or
# "output-closed", with standard output closed and standard input from /dev/null. Sets pid and wid.
new_run() {
    if [ "$1" = closed ]; then
        (cd "$run" && exec "$plinthor" <&- >"$work/stdout" 2>"$work/stderr") &
    elif [ "$1" = output-closed ]; then
        (cd "$run" && exec "$plinthor" </dev/null >&- 2>"$work/stderr") &
    else
        (cd "$run" && exec "$plinthor" <"$1" >"$work/stdout" 2>"$work/stderr") &
    fi
    pid=$!
    wid=$(wait_window "^$title\$")
    [ -n "$wid" ] || fail "no window"
    xdotool windowfocus --sync "$wid"
    sleep 0.3
}

# The message box: the other window of the same title. Waits for it, saves its picture as
# $shots/$1.png and reads it into $box_text.
read_box() {
    box=""
    tries=0
    while [ -z "$box" ]; do
        box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -vx "$wid" | head -n 1 || true)
        tries=$((tries + 1))
        [ $tries -lt 200 ] || fail "no message box"
        kill -0 "$pid" 2>/dev/null || fail "plinthor ended without a message"
        sleep 0.1
    done
    sleep 0.5
    import -window "$box" "$shots/$1.png"
    read_box_text "$shots/$1.png" -colorspace gray -resize 400%
}

# The ledger values' files in $run are the library's own for the same skeleton.
expect_ledger_files() {
    rm -rf "$work/expected" && mkdir -p "$work/expected/skels" && cp "$skeleton" "$work/expected/skels/template.skl"
    (cd "$work/expected" && "$caller" "Ledger Report" ledgr Fortran f90 inc md >/dev/null)
    for f in "$work"/expected/ledgr*; do
        cmp "$f" "$run/$(basename "$f")" || fail "differs: $(basename "$f")"
    done
}
