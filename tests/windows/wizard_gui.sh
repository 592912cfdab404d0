#!/bin/sh
# SPDX-License-Identifier: MIT
# plinthor.exe under Wine on the Wine session's X display, driven by xdotool as a person would:
# keys typed, Enter, Tab, Alt with mnemonics, Esc and Alt+F4. The files it writes are checked on
# disk against what the Linux library writes for the same values.
#   wizard_gui.sh SCENARIO BIN_DIR WINE_RUN LINUX_CALLER SKELETON SHOTS_DIR [START_DETACHED]
# SCENARIO: finish | cancel | escape | alt-f4 | survives-back | needs-dll | no-skeleton |
#           no-skeleton-detached | unwritable-output | skeleton-on-stdin | replace-detached |
#           read-fails | read-fails-in-library | no-skeleton-cyrillic | folder-argument |
#           choose-folder | choose-cancel | missing-folder
# START_DETACHED (start_detached.exe) starts the program with no standard handles, as Explorer does.
set -eu
scenario=$1
bin=$2
wine_run=$3
linux_caller=$4
skeleton=$5
shots=$6
start_detached=${7:-}

top=$(mktemp -d)
work=$top
# A folder whose name has letters outside the Windows code page, for the box to spell.
[ "$scenario" != no-skeleton-cyrillic ] || { work="$top/Шаблоны" && mkdir "$work"; }
# The folder a shortcut or Explorer names: a blank, and letters outside the Windows code page.
[ "$scenario" != folder-argument ] || { work="$top/Новый шаблон" && mkdir "$work"; }
[ "$scenario" != choose-folder ] || { work="$top/chosen folder" && mkdir "$work"; }
app=""
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    rm -rf "$top"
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
    put_skeleton
    start_in_run
}

put_skeleton() {
    mkdir -p "$work/run/skels"
    cp "$skeleton" "$work/run/skels/template.skl"
}

# Standard input from /dev/null, as a desktop launcher gives, unless $stdin names a file.
start_in_run() {
    mkdir -p "$work/run"
    (cd "$work/run" && exec "$wine_run" "$work/app/plinthor.exe" <"${stdin:-/dev/null}" >"$work/out" 2>"$work/err") &
    app=$!
}

# Started in another folder than $work/run, with the arguments given, as a shortcut starts it.
start_elsewhere() {
    mkdir -p "$top/elsewhere"
    (cd "$top/elsewhere" && exec "$wine_run" "$work/app/plinthor.exe" "$@" </dev/null >"$work/out" 2>"$work/err") &
    app=$!
}

# The Windows name of a folder of ours.
windows_path() {
    printf 'Z:%s\n' "$(printf '%s' "$1" | tr / '\\')"
}

# Waits for the folder chooser and gives it the keyboard; its id goes to $chooser.
wait_chooser() {
    chooser=""
    for _ in $(seq 900); do
        running || fail "the program ended before the folder chooser showed: $(cat "$work/err")"
        chooser=$(xdotool search --name '^Choose the folder for the new template$' 2>/dev/null | head -1)
        [ -n "$chooser" ] && break
        sleep 1
    done
    [ -n "$chooser" ] || fail "no folder chooser"
    settle
    xdotool windowfocus --sync "$chooser" 2>/dev/null || xdotool windowfocus "$chooser"
    mkdir -p "$shots"
    import -display "$DISPLAY" -window "$chooser" "$shots/$scenario-chooser.png"
}

# As Explorer starts a double-clicked program: no console, no standard handles.
start_detached_in_run() {
    mkdir -p "$work/run"
    cp "$start_detached" "$work/app/"
    (cd "$work/run" && exec "$wine_run" "$work/app/start_detached.exe" "Z:$(echo "$work/app/plinthor.exe" | tr / '\\')" \
        </dev/null >"$work/out" 2>"$work/err") &
    app=$!
}

. "$(dirname "$0")/wine_waits.sh"
. "$(dirname "$0")/../e2e/message_box.sh"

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

# The wizard's window, frame and caption included (Wine draws them).
screenshot() {
    mkdir -p "$shots"
    import -display "$DISPLAY" -window "$win" "$shots/$1.png"
    echo "screenshot: $shots/$1.png ($(identify -format '%wx%h' "$shots/$1.png"))"
}

# The message box over the wizard: a window of the same title that is not the wizard's own.
message_box() {
    xdotool search --name '^Veridane - Template Generation Wizard$' 2>/dev/null | grep -vx "$win" | head -1
}

# Waits for the message box, saves its picture and reads it into $box_text.
read_message_box() {
    box=""
    for _ in $(seq 900); do
        box=$(message_box)
        [ -n "$box" ] && break
        running || fail "the program ended without a message: $(cat "$work/err")"
        sleep 1
    done
    [ -n "$box" ] || fail "no message box"
    settle
    # Given the keyboard as a click would: a box with no window of ours under it (a folder that
    # cannot be entered) has nothing that held it before, and X would leave keys with the window
    # under the pointer.
    xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
    mkdir -p "$shots"
    import -display "$DISPLAY" -window "$box" "$shots/$1.png"
    # Below the caption Wine draws, black on white.
    read_box_text "$shots/$1.png" -crop +0+22 +repage -colorspace gray -resize 400% -threshold 60%
}

# Through the pages with the values of the finish scenario, up to the last page.
to_last_page() {
    keys Return
    type_text "my first template"
    keys Tab
    type_text "tmplx"
    keys Return
    type_text "object pascal"
    keys Tab
    type_text "pasx"
    keys Tab
    type_text "incl"
    keys Tab
    type_text "text"
    keys Return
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
    no-skeleton | no-skeleton-detached)
        # Nothing on standard input and no skeleton: Finish says so and the wizard stays on its
        # last page; with the skeleton in place, Finish generates from the values typed before.
        if [ "$scenario" = no-skeleton ]; then start_in_run; else start_detached_in_run; fi
        wait_window
        to_last_page
        keys Return
        read_message_box "$scenario"
        # The folder's full path, from the drive to "run" (the random name between reads badly).
        expect_in_box "could not open" "template.skl" "in the folder z:" "run"
        keys Return
        [ -z "$(message_box)" ] || fail "the message box is still there"
        running || fail "the program ended after the message"
        expect_nothing_written
        screenshot "$scenario-after-message"
        put_skeleton
        keys Return
        wait_exit
        [ "$status" -eq 0 ] || fail "exit status $status"
        expect_files "My First Template" tmplx "Object P" pasx incl text
        ;;
    no-skeleton-cyrillic)
        # The box names the folder with its Cyrillic letters, not question marks (tesseract reads
        # the Latin part; the screenshot shows the rest). Started by Wine itself: a command line
        # through start_detached would be in the ANSI code page, which has no Cyrillic letters.
        start_in_run
        wait_window
        to_last_page
        keys Return
        read_message_box "$scenario"
        expect_in_box "could not open" "in the folder z:" "run"
        case "$box_text" in *"??"*) fail "question marks in the folder's name: $box_text" ;; esac
        keys Return
        running || fail "the program ended after the message"
        keys Escape
        wait_exit
        ;;
    unwritable-output)
        # A folder where the first file should go; started as Explorer starts it, with no
        # standard error to write to.
        put_skeleton
        mkdir "$work/run/tmplx.tpl"
        start_detached_in_run
        wait_window
        to_last_page
        keys Return
        read_message_box unwritable-output
        expect_in_box "could not open tmplx.tpl"
        keys Return
        wait_exit
        [ "$status" -eq 0 ] || fail "exit status $status"
        [ -f "$work/run/tmplx.ext" ] || fail "the files after it were not written"
        echo "the other files were written: $(cd "$work/run" && ls | tr '\n' ' ')"
        ;;
    skeleton-on-stdin)
        # No skeleton in the folder, one on standard input: the library reads it from there, as
        # always, and the wizard shows no message.
        stdin=$skeleton
        start_in_run
        wait_window
        to_last_page
        keys Return
        wait_exit
        [ "$status" -eq 0 ] || fail "exit status $status"
        grep -q "could not open .//skels//template.skl" "$work/err" || fail "no word from the library: $(cat "$work/err")"
        put_skeleton
        expect_files "My First Template" tmplx "Object P" pasx incl text
        ;;
    replace-detached)
        # A file of the run already there, started as Explorer starts it: the box names it; N, Esc
        # and a stray Enter keep it byte for byte and the last page; Y writes.
        put_skeleton
        printf 'mine\n' >"$work/run/tmplx.tpl"
        start_detached_in_run
        wait_window
        to_last_page
        keys Return
        for answer in n Escape Return; do
            read_message_box "replace-$answer"
            expect_in_box "tmplx.tpl" "replace them"
            keys "$answer"
            # A Yes/No box has no Cancel: Esc leaves it up, and N answers it then.
            [ -z "$(message_box)" ] || { echo "the box is still there after $answer"; keys n; }
            [ -z "$(message_box)" ] || fail "the box is still there after $answer and N"
            running || fail "the program ended after $answer"
            [ "$(cat "$work/run/tmplx.tpl")" = mine ] || fail "tmplx.tpl changed after $answer"
            [ "$(ls "$work/run" | wc -l)" = 2 ] || fail "files were written after $answer: $(ls "$work/run")"
            screenshot "replace-after-$answer"
            keys Return
        done
        read_message_box replace-y
        keys y
        wait_exit
        [ "$status" -eq 0 ] || fail "exit status $status"
        expect_files "My First Template" tmplx "Object P" pasx incl text
        ;;
    read-fails | read-fails-in-library)
        # A skeleton whose first read fails: the process's own memory at address 0, read by the
        # wizard's dry run; or, with no skeleton in the folder, a standard input that is a folder,
        # read by the library in strandel.dll. The process ends with status 2, and the library's
        # line is shown and reaches standard error.
        mkdir -p "$work/run/skels"
        if [ "$scenario" = read-fails ]; then
            ln -s /proc/self/mem "$work/run/skels/template.skl"
        else
            rmdir "$work/run/skels"
            stdin=$work/app
        fi
        start_in_run
        wait_window
        to_last_page
        keys Return
        read_message_box "$scenario"
        expect_in_box "input in flex scanner failed"
        keys Return
        wait_exit
        [ "$status" -eq 2 ] || fail "exit status $status, not 2"
        grep -q "input in flex scanner failed" "$work/err" || fail "the line did not reach standard error: $(cat "$work/err")"
        echo "exit status 2, the line in the box and on standard error"
        ;;
    folder-argument | choose-folder)
        # Started in another folder, as a shortcut or Explorer starts it: the folder on the command
        # line, or the one picked in the folder chooser, is where the skeleton is read and where
        # the files go, and nothing is written where the program was started.
        put_skeleton
        if [ "$scenario" = folder-argument ]; then
            start_elsewhere "$(windows_path "$work/run")"
        else
            start_elsewhere --choose-folder
            wait_chooser
            type_text "$(windows_path "$work/run")"
            keys Return
            # The chooser may open the folder typed rather than choose it; then its own button
            # takes the folder it shows.
            if [ -n "$(xdotool search --name '^Choose the folder for the new template$' 2>/dev/null)" ]; then
                keys Return
            fi
        fi
        wait_window
        to_last_page
        keys Return
        wait_exit
        [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
        [ -z "$(ls "$top/elsewhere")" ] || fail "files written where it was started: $(ls "$top/elsewhere")"
        expect_files "My First Template" tmplx "Object P" pasx incl text
        ;;
    choose-cancel)
        # Cancel in the folder chooser ends the program: no wizard, nothing written.
        put_skeleton
        start_elsewhere --choose-folder
        wait_chooser
        keys Escape
        wait_exit
        [ "$status" -eq 0 ] || fail "exit status $status"
        [ -z "$(wizard_window)" ] || fail "a wizard after Cancel"
        expect_nothing_written
        ;;
    missing-folder)
        # A folder that cannot be entered is named in a box; no wizard works on another folder.
        put_skeleton
        start_elsewhere "$(windows_path "$work/gone")"
        win=""
        read_message_box missing-folder
        expect_in_box "cannot be opened" "gone"
        keys Return
        wait_exit
        [ "$status" -eq 2 ] || fail "exit status $status, not 2"
        [ -z "$(ls "$top/elsewhere")" ] || fail "files written where it was started"
        expect_nothing_written
        ;;
    *) fail "unknown scenario" ;;
esac
echo "passed: $scenario"
