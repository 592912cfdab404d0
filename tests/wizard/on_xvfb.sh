#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Qt test program on a private X server (Qt's xcb platform), for what only X11 has: the
# primary selection and its middle-button paste, and real keyboard focus.
#   on_xvfb.sh PROGRAM [ARGUMENTS...]
set -eu
. "$(dirname "$0")/../e2e/xvfb.sh"
trap 'stop_xvfb $?' EXIT
start_xvfb
QT_QPA_PLATFORM=xcb "$@"
