#!/bin/sh
# SPDX-License-Identifier: MIT
# plinthor.exe under Wine on the Wine session's X display, driven by xdotool as a person would:
# keys typed, Enter, Tab, Alt with mnemonics, Esc and Alt+F4. The files it writes are checked on
# disk against what the Linux library writes for the same values.
#   wizard_gui.sh SCENARIO BIN_DIR WINE_RUN LINUX_CALLER SKELETON SHOTS_DIR
# SCENARIO: finish | cancel | escape | alt-f4 | survives-back | needs-dll
set -eu
scenario=$1
bin=$2
wine_run=$3
linux_caller=$4
skeleton=$5
shots=$6

work=$(mktemp -d)
app=""
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($scenario): $*"
    exit 1
}

# --- the display and the program

prefix=${STRANDEL_WINEPREFIX:-$(cd "$(dirname "$wine_run")/.." && pwd)/build/wineprefix}

# The Wine session's display, which wine-run --session-start brought up.
use_session_display() {
    [ -e "$prefix.session" ] || fail "no Wine session: run $wine_run --session-start first"
    read -r DISPLAY _ <"$prefix.session"
    export DISPLAY
}

# The program in $work/app, started in $work/run where the skeleton lies.
start_program() {
    mkdir -p "$work/run/skels"
    cp "$skeleton" "$work/run/skels/template.skl"
    (cd "$work/run" && exec "$wine_run" "$work/app/plinthor.exe" >"$work/out" 2>"$work/err") &
    app=$!
}

# The CPU time, in clock ticks, of every process of our Wine prefix: the program, the desktop and
# the server. Under emulation Wine is slow, so the test waits for all of it to settle instead of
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

# Waits until Wine has been quiet for three seconds in a row (or the program has ended): at most
# 5 ticks (50 ms) of CPU time a second, since the server keeps a few timers going even when idle.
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
}

# Whether the program is still running: an ended one stays a zombie until it is waited for.
running() {
    [ -n "$app" ] && [ -e "/proc/$app" ] && ! sed 's/.*) //' "/proc/$app/stat" 2>/dev/null | grep -q '^Z'
}

# Waits for the program to end; its exit status goes to $status.
wait_exit() {
    for _ in $(seq 900); do
        running || break
        sleep 1
    done
    running && fail "the program did not end"
    set +e
    wait "$app"
    status=$?
    set -e
    app=""
}

wizard_window() {
    xdotool search --name '^Veridane - Template Generation Wizard$' 2>/dev/null | head -1
}

# Waits for the wizard's window to show and settle, and gives it the keyboard.
wait_window() {
    win=""
    for _ in $(seq 1800); do
        running || fail "the program ended before its window showed: $(cat "$work/err")"
        win=$(wizard_window)
        [ -n "$win" ] && break
        sleep 1
    done
    [ -n "$win" ] || fail "no window"
    settle
    running || fail "the program ended before its window showed: $(cat "$work/err")"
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

# The wizard's window, frame and caption included (Wine draws them).
screenshot() {
    mkdir -p "$shots"
    import -display "$DISPLAY" -window "$win" "$shots/$1.png"
    echo "screenshot: $shots/$1.png ($(identify -format '%wx%h' "$shots/$1.png"))"
}

# --- checks

# The files in $work/run (the skeleton aside) must be those the Linux library writes for the
# record of the given six values, byte for byte.
expect_files() {
    mkdir -p "$work/linux/skels"
    cp "$skeleton" "$work/linux/skels/template.skl"
    (cd "$work/linux" && "$linux_caller" "$@" >/dev/null)
    diff -r "$work/linux" "$work/run" || fail "the files differ from the Linux library's"
    count=$(find "$work/run" -maxdepth 1 -type f | wc -l)
    [ "$count" -gt 0 ] || fail "no files were written"
    echo "files written, as on Linux: $(cd "$work/run" && ls | grep -v '^skels$' | tr '\n' ' ')"
}

expect_nothing_written() {
    extra=$(cd "$work/run" && ls | grep -v '^skels$' || true)
    [ -z "$extra" ] || fail "files were written: $extra"
    echo "nothing written"
}

# --- the scenarios

mkdir -p "$work/app"
cp "$bin/plinthor.exe" "$work/app/"
[ "$scenario" = needs-dll ] || cp "$bin/strandel.dll" "$work/app/"
use_session_display

case "$scenario" in
    finish)
        # Every page, through Enter alone; the entries' rules change what was typed: words
        # capitalised in the name and the language, the rest refused at each entry's limit.
        start_program
        wait_window
        screenshot page1
        keys Return
        type_text "my first template"
        keys Tab
        type_text "tmplxyz"
        screenshot page2
        keys Return
        type_text "object pascal"
        keys Tab
        type_text "pasxy"
        keys Tab
        type_text "incly"
        keys Tab
        type_text "texty"
        screenshot page3
        keys Return
        screenshot page4
        keys Return
        wait_exit
        [ "$status" -eq 0 ] || fail "exit status $status"
        expect_files "My First Template" tmplx "Object P" pasx incl text
        ;;
    cancel | escape | alt-f4)
        start_program
        wait_window
        keys Return
        type_text "never generated"
        case "$scenario" in
            # From the name entry: the short name, Back, Next, then Cancel, pressed with Space.
            cancel) keys Tab Tab Tab Tab space ;;
            escape) keys Escape ;;
            alt-f4) keys alt+F4 ;;
        esac
        wait_exit
        [ "$status" -eq 0 ] || fail "exit status $status"
        expect_nothing_written
        ;;
    survives-back)
        # Typed text is stored before Enter moves on, and shown again after Back. After Back
        # from the last page the hidden Finish is still the default button, so Enter does
        # nothing there: the text typed after it still reaches the files.
        start_program
        wait_window
        keys Return
        type_text "typed before enter"
        keys Return alt+b alt+x Return alt+b Return
        running || fail "Enter pressed the hidden Finish button"
        type_text "late"
        keys alt+x Return
        wait_exit
        [ "$status" -eq 0 ] || fail "exit status $status"
        expect_files "Typed Before Enter" "" Late "" "" ""
        ;;
    needs-dll)
        # Bound at load time: without strandel.dll beside it the program does not start, and the
        # loader says which library it missed.
        WINEDEBUG=err+module
        export WINEDEBUG
        start_program
        wait_exit
        [ "$status" -ne 0 ] || fail "the program started without strandel.dll"
        grep -q 'strandel.dll' "$work/err" || fail "no word of strandel.dll from the loader: $(cat "$work/err")"
        expect_nothing_written
        echo "without strandel.dll: exit status $status, no window"
        ;;
    *) fail "unknown scenario" ;;
esac
echo "passed: $scenario"
