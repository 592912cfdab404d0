#!/bin/sh
# SPDX-License-Identifier: MIT
# xvfb.sh - sourced by the end-to-end tests and the demo: a private X display, and helpers to drive
# and photograph a window on it. Run as a program (`xvfb.sh FD`), it is the X server itself, as the
# contract runner and the Wine session start it: Xvfb's options are written here only.

# Runs Xvfb in place of the shell. The server picks a display number that no one else uses (also
# past displays whose sockets live outside this machine's /tmp) and writes it to descriptor FD.
# -noreset: by default the server resets each time its last client leaves, as between two runs of
# plinthor, and on a busy machine a program that connects during the reset is refused.
xvfb_server() {
    exec Xvfb -displayfd "$1" -screen 0 1024x768x24 -nolisten tcp -noreset
}

# Starts the server and exports DISPLAY; stop_xvfb stops it.
start_xvfb() {
    xvfb_number=$(mktemp)
    xvfb_log=$(mktemp)
    (xvfb_server 3) 3>"$xvfb_number" >"$xvfb_log" 2>&1 &
    xvfb_pid=$!
    tries=0
    until [ -s "$xvfb_number" ] && DISPLAY=":$(cat "$xvfb_number")" xdotool getdisplaygeometry >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || { echo "Xvfb did not start"; exit 1; }
        sleep 0.1
    done
    export DISPLAY=":$(cat "$xvfb_number")"
    rm -f "$xvfb_number"
}

# stop_xvfb STATUS, STATUS being the script's exit status: when it failed, says whether the
# server was still there and what it wrote, since a display gone away makes every later step
# fail in the same words.
stop_xvfb() {
    if [ -n "${xvfb_pid:-}" ]; then
        if [ "${1:-0}" -ne 0 ]; then
            if kill -0 "$xvfb_pid" 2>/dev/null; then echo "Xvfb (${DISPLAY:-no display}) still runs"; else echo "Xvfb (${DISPLAY:-no display}) had ended"; fi
            echo "what Xvfb wrote:" && cat "$xvfb_log"
        fi
        # Waited for: a server still shutting down when the next one takes its display number
        # breaks the new server's first clients.
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
    rm -f "${xvfb_log:-}"
}

# Starts openbox on the display and sets wm to its process. Returns once openbox manages the
# screen (it has named itself on the root window): a window mapped while it is still starting can
# be left unmapped for good, with no window manager ever showing it.
start_openbox() {
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || { echo "openbox did not start"; exit 1; }
        sleep 0.1
    done
}

# Waits for a visible window with the given title; prints its id, or nothing when none shows
# within a minute (a program that died or hangs before its window).
wait_window() {
    tries=0
    while [ $tries -lt 600 ]; do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -z "$found" ] || { echo "$found"; return 0; }
        tries=$((tries + 1))
        sleep 0.1
    done
}

window_hash() {
    import -window "$1" rgb:- 2>/dev/null | md5sum | cut -c1-32
}

# Waits until the window's picture is no longer the one given (a page has changed).
wait_change() {
    tries=0
    while [ "$(window_hash "$1")" = "$2" ]; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || { echo "the window did not change"; return 1; }
        sleep 0.1
    done
}

# Presses a key and waits for the window to show something else.
key_and_wait() {
    before=$(window_hash "$1")
    xdotool key "$2"
    wait_change "$1" "$before"
}

# Waits for a child process to end, at most $2 seconds; sets exit_status to its status, or to
# "timeout". (Not in a command substitution: only this shell can wait for its children.)
# An ended child stays a zombie until it is waited for, so "still there" means "not a zombie".
wait_exit() {
    tries=0
    while kill -0 "$1" 2>/dev/null && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]; do
        tries=$((tries + 1))
        if [ $tries -ge $(($2 * 10)) ]; then
            kill "$1"
            exit_status=timeout
            return 0
        fi
        sleep 0.1
    done
    if wait "$1"; then exit_status=0; else exit_status=$?; fi
}

# Walks the wizard in window $1 through its pages with the ledger values typed in lower case
# (the name and language entries capitalise them) and presses Finish. With a folder as $2, each
# page is photographed there as it is left.
finish_with_ledger_values() {
    shoot() { [ -z "${2:-}" ] || import -window "$1" "$2/$3.png"; }
    shoot "$1" "${2:-}" page1
    key_and_wait "$1" Return
    xdotool type --delay 20 "ledger report"
    xdotool key Tab
    xdotool type --delay 20 "ledgr"
    sleep 0.2
    shoot "$1" "${2:-}" page2
    key_and_wait "$1" Return
    xdotool type --delay 20 "fortran"
    xdotool key Tab
    xdotool type --delay 20 "f90"
    xdotool key Tab
    xdotool type --delay 20 "inc"
    xdotool key Tab
    xdotool type --delay 20 "md"
    sleep 0.2
    shoot "$1" "${2:-}" page3
    key_and_wait "$1" Return
    shoot "$1" "${2:-}" page4
    xdotool key Return
}

# Run rather than sourced: the server alone.
case "${0##*/}" in
    xvfb.sh) xvfb_server "$@" ;;
esac
