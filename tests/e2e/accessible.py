#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What a screen reader is told of plinthor's window, through AT-SPI: the application named
plinthor has a top-level window of the role "dialog" whose name is the window's title.
    accessible.py TITLE"""
import sys
import time

import pyatspi

title = sys.argv[1]
seen = []
deadline = time.monotonic() + 30
while time.monotonic() < deadline:
    seen = []
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.name != "plinthor":
            continue
        for window in app:
            if window is None:
                continue
            seen.append((window.getRoleName(), window.name))
            if window.name == title:
                role = window.getRoleName()
                if role != "dialog":
                    print(f"FAIL: the window '{title}' is a {role!r}, not a dialog")
                    sys.exit(1)
                print(f"the window '{title}' is a dialog")
                sys.exit(0)
    time.sleep(0.5)
print(f"FAIL: no window '{title}' of plinthor on the accessibility bus; seen: {seen}")
sys.exit(1)
