/* SPDX-License-Identifier: MIT */
/* x_bell_watch - prints "bell" on a line of its own for every bell the X server rings, as XKB
 * reports it (XBell from a program, the core Bell request and XkbBell alike), so that a test can
 * count the beeps a program makes. Prints "ready" once it listens.
 *   x_bell_watch            (on $DISPLAY; runs until the server goes away) */
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
    int event_base = 0;
    int error_base = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int reason = 0;
    Display* display = XkbOpenDisplay(NULL, &event_base, &error_base, &major, &minor, &reason);
    if (!display) {
        fprintf(stderr, "x_bell_watch: no X display with XKB (reason %d)\n", reason);
        return 1;
    }
    if (!XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
        fprintf(stderr, "x_bell_watch: cannot listen to bells\n");
        return 1;
    }
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != event_base) continue;
        const XkbEvent* xkb = (const XkbEvent*)&event;
        if (xkb->any.xkb_type != XkbBellNotify) continue;
        printf("bell\n");
        fflush(stdout);
    }
}
