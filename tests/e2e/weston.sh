# SPDX-License-Identifier: MIT
# weston.sh - sourced by the tests that run the wizard under Wayland: a headless weston on a socket
# and a runtime folder of its own, and its screenshots. The caller keeps its scratch folder in
# $work and the program it starts in $app, and sets `trap stop_weston EXIT`.

weston_pid=""
app=""

# Ends the program, the compositor and the scratch folder.
stop_weston() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
    rm -rf "$work"
}

# Starts weston with its runtime folder in DIR (made here) and exports what Wayland clients look
# for; fails if the compositor's socket does not appear.
start_weston() {
    mkdir -m 700 "$1"
    XDG_RUNTIME_DIR=$1
    WAYLAND_DISPLAY=wayland-plinthor
    export XDG_RUNTIME_DIR WAYLAND_DISPLAY
    unset DISPLAY
    # --debug lets weston-screenshooter take the screen; pixman draws it without a GPU.
    weston --backend=headless-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" --width=1024 --height=768 \
        --idle-time=0 --debug >"$1/weston.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 100); do
        [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && return 0
        sleep 0.1
    done
    echo "weston did not start"
    cat "$1/weston.log"
    return 1
}

# Saves the screen as PNG. The picture is taken at the compositor's next repaint, which a loaded
# machine can keep waiting: a few tries, each bounded.
weston_screenshot() {
    scratch=$(mktemp -d)
    for _ in 1 2 3 4 5; do
        (cd "$scratch" && timeout 15 weston-screenshooter) >/dev/null 2>&1 || true
        taken=$(ls "$scratch"/wayland-screenshot-*.png 2>/dev/null | head -n 1)
        if [ -n "$taken" ]; then
            mv "$taken" "$1"
            rm -rf "$scratch"
            return 0
        fi
        sleep 2
    done
    rm -rf "$scratch"
    return 1
}
