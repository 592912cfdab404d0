# SPDX-License-Identifier: MIT
# Sourced by the scripts that drive plinthor.exe under Wine: waits on Wine, bounded so that only a
# hang reaches the bound. The sourcing script sets $prefix (the Wine prefix), $app (the process id
# of the program it started, or empty), $work (where the program's standard error goes, as
# $work/err) and defines fail, which reports a problem.

# The CPU time, in clock ticks, of every process of our Wine prefix: the program, the desktop and
# the server. Under emulation Wine is slow, so a test waits for all of it to settle instead of
# waiting for a fixed time.
wine_ticks() {
    total=0
    for d in /proc/[0-9]*; do
        grep -qsxz "WINEPREFIX=$prefix" "$d/environ" 2>/dev/null || continue
        ticks=$(sed 's/.*) //' "$d/stat" 2>/dev/null | awk '{ print $12 + $13 }')
        total=$((total + ${ticks:-0}))
    done
    echo "$total"
}

# Waits until Wine has been quiet for three seconds in a row: at most 5 ticks (50 ms) of CPU time a
# second, since the server keeps a few timers going even when idle.
settle() {
    last=-1
    quiet=0
    for _ in $(seq 1800); do
        now=$(wine_ticks)
        if [ "$last" -ge 0 ] && [ $((now - last)) -le 5 ]; then quiet=$((quiet + 1)); else quiet=0; fi
        [ "$quiet" -ge 3 ] && return 0
        last=$now
        sleep 1
    done
    fail "Wine did not settle"
    exit 1
}

# Whether the program is still running: an ended one stays a zombie until it is waited for.
running() {
    [ -n "$app" ] && [ -e "/proc/$app" ] && ! sed 's/.*) //' "/proc/$app/stat" 2>/dev/null | grep -q '^Z'
}

wizard_window() {
    xdotool search --name '^Veridane - Template Generation Wizard$' 2>/dev/null | head -1
}

# Waits for the wizard's window to show and settle, and gives it the keyboard; its id goes to $win.
wait_window() {
    win=""
    for _ in $(seq 1800); do
        running || { fail "the program ended before its window showed: $(cat "$work/err")"; exit 1; }
        win=$(wizard_window)
        [ -n "$win" ] && break
        sleep 1
    done
    [ -n "$win" ] || { fail "no window"; exit 1; }
    settle
    running || { fail "the program ended before its window showed: $(cat "$work/err")"; exit 1; }
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
}

keys() {
    for k in "$@"; do
        xdotool key --clearmodifiers "$k"
        settle
    done
}

type_text() {
    xdotool type --delay 120 "$1"
    settle
}

# Types the ledger values into the wizard's pages and presses Finish.
type_ledger_values_and_finish() {
    keys Return
    type_text "ledger report"
    keys Tab
    type_text "ledgr"
    keys Return
    type_text "fortran"
    keys Tab
    type_text "f90"
    keys Tab
    type_text "inc"
    keys Tab
    type_text "md"
    keys Return Return
}
