#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The side picture of each of the wizard's four pages, as the screen shows it, against the
artwork it is drawn from.

  side_picture.py qt    --program PLINTHOR --art DIR --scales 1,1.5,2 [--keep DIR]
  side_picture.py win32 --program-dir BIN --wine-run WINE_RUN --art DIR --scales 1.5 [--keep DIR]

qt: the Qt plinthor on an Xvfb of its own, once for each scale (QT_SCALE_FACTOR).
win32: plinthor.exe in the running Wine session (`wine-run --session-start`) of the prefix that
STRANDEL_WINEPREFIX names, whose LogPixels is 96 times the one scale given.

One start per scale walks the four pages with Enter. On each page the picture is cut out of a
screenshot of the window, where the control table puts it: at (2, 2) dialog units of the client
area, as large as the art times the scale. It must look like the art the page names (drawn from
the double-size art on any screen larger than 100 %, smoothly scaled to that size), and lie
nearer to it than to any of the slips a backend can make: the art upside down, the other page's
art, or the art of the other size stretched or shrunk to the place. --keep DIR saves each
cut-out there.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from run_contract import (DLU_H, DLU_W, TITLE, Image, alive, find_client, start_xvfb, ticks,  # noqa: E402
                          wine_prefix_pids)

PICTURE_AT = (2, 2)  # dialog units
PAGES = ((1, "template"), (2, "template"), (3, "template"), (4, "finish"))
# How a picture may be scaled on its way to the screen: smoothly by a backend that is meant to
# (ImageMagick's filters, and bilinear interpolation as Wine's halftone stretching does), by
# dropping and repeating pixels by one that is not (a painter scaling an unscaled picture).
SCALINGS = (("-filter", "Box", "-resize"), ("-filter", "Triangle", "-resize"), ("-filter", "Lanczos", "-resize"),
            ("-interpolate", "bilinear", "-interpolative-resize"), ("-filter", "Point", "-resize"))
ONE_TO_ONE = (("-filter", "Point", "-resize"),)
# The largest difference (root mean square, of the whole range) a smooth scaler's choice of filter
# makes; 1:1 the art is drawn exactly.
TOLERANCE = 0.045
# The art stretched from the other size differs from the right art only at its edges, sharper or
# softer, by less than two filters differ from each other: what tells them apart is on which side
# of the halfway point between the two the picture lies (0 the slip, 1 the right art).
HALFWAY = 0.5
SEARCH = 3  # pixels either way around where the dialog units say the picture lies


def x_env(display):
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def capture(env, wid, path):
    subprocess.run(["import", "-silent", "-window", str(wid), "-depth", "8", "ppm:" + path], env=env, check=True,
                   stderr=subprocess.DEVNULL)
    return Image(path)


def settle(pids, at_least=0.3):
    """Waits until the programs and the X server have had nothing to do for a while."""
    time.sleep(at_least)
    last = sum(ticks(p) for p in pids)
    quiet = 0
    deadline = time.time() + 60
    while quiet < 4 and time.time() < deadline:
        time.sleep(0.1)
        now = sum(ticks(p) for p in pids)
        quiet = quiet + 1 if now - last <= 1 else 0
        last = now


class Art:
    """The artwork's renditions at one size, as PPM pixels, made once by ImageMagick."""

    def __init__(self, art_dir, work):
        self.dir = art_dir
        self.work = work
        self.made = {}
        size = subprocess.run(["identify", "-format", "%w %h", os.path.join(art_dir, "template.gif")], check=True,
                              stdout=subprocess.PIPE).stdout.split()
        self.size = (int(size[0]), int(size[1]))

    def rendition(self, name, double, flipped, size, how):
        key = (name, double, flipped, size, how)
        if key not in self.made:
            source = os.path.join(self.dir, name + ("-2x" if double else "") + ".gif")
            path = os.path.join(self.work, f"art-{len(self.made)}.ppm")
            args = ["convert", source, "-colorspace", "sRGB", "-type", "TrueColor"]
            if flipped:
                args.append("-flip")
            args += [*how, f"{size[0]}x{size[1]}!", "-depth", "8", "ppm:" + path]
            subprocess.run(args, check=True)
            self.made[key] = Image(path)
        return self.made[key]


def distance(shot, x, y, art, step=1):
    """Root mean square of the channels' differences between the art and the part of the shot
    whose top left corner is (x, y), as a share of the whole range; every step-th row only."""
    if x < 0 or y < 0 or x + art.width > shot.width or y + art.height > shot.height:
        return 1.0
    total = 0
    count = 0
    row_bytes = art.width * 3
    for row in range(0, art.height, step):
        start = ((y + row) * shot.width + x) * 3
        seen = shot.pixels[start:start + row_bytes]
        drawn = art.pixels[row * row_bytes:(row + 1) * row_bytes]
        total += sum((a - b) * (a - b) for a, b in zip(seen, drawn))
        count += row_bytes
    return (total / count) ** 0.5 / 255


def leaning(shot, x, y, right, slip):
    """Where the part of the shot at (x, y) lies on the line from a slip's rendition (0) to the
    right art's (1): what the two have in common does not count, nor what neither of them has."""
    along = 0
    length = 0
    row_bytes = right.width * 3
    for row in range(right.height):
        start = ((y + row) * shot.width + x) * 3
        seen = shot.pixels[start:start + row_bytes]
        r = right.pixels[row * row_bytes:(row + 1) * row_bytes]
        w = slip.pixels[row * row_bytes:(row + 1) * row_bytes]
        along += sum((a - c) * (b - c) for a, b, c in zip(seen, r, w))
        length += sum((b - c) * (b - c) for b, c in zip(r, w))
    return along / length if length else 1.0


def best_place(shot, x, y, arts):
    """Where near (x, y) the shot is nearest to one of the arts: the picture may lie a pixel or two
    off what dialog units rounded one way say."""
    best = None
    for dy in range(-SEARCH, SEARCH + 1):
        for dx in range(-SEARCH, SEARCH + 1):
            d = min(distance(shot, x + dx, y + dy, art, step=6) for art in arts)
            if best is None or d < best[0]:
                best = (d, x + dx, y + dy)
    return best[1], best[2]


class Checker:
    def __init__(self, art, keep):
        self.art = art
        self.keep = keep
        self.checks = 0

    def candidates(self, page_art, scale):
        """What the page's picture may look like on a screen of this scale: the right art, and the
        slips, each under every way of scaling it; name -> [renditions]."""
        w, h = self.art.size
        size = (round(w * scale), round(h * scale))
        other = "finish" if page_art == "template" else "template"
        double = scale > 1

        def ways(name, dbl, flipped):
            source = (w * 2, h * 2) if dbl else (w, h)
            hows = ONE_TO_ONE if source == size else SCALINGS
            return [self.art.rendition(name, dbl, flipped, size, how) for how in hows]

        right = f"{page_art}{'-2x' if double else ''}"
        found = {right: ways(page_art, double, False),
                 right + " upside down": ways(page_art, double, True),
                 f"{other}{'-2x' if double else ''}": ways(other, double, False),
                 f"{page_art}{'' if double else '-2x'} scaled to {size[0]}x{size[1]}": ways(page_art, not double, False)}
        return right, found, size

    def check(self, shot, client, page, page_art, scale, label):
        """Returns what was seen, and whether that is the right art."""
        right, found, size = self.candidates(page_art, scale)
        cx, cy, cw, ch = client
        x = cx + round(PICTURE_AT[0] * cw / DLU_W)
        y = cy + round(PICTURE_AT[1] * ch / DLU_H)
        # Placed where it best fits any of them, so that a slip is measured as well as the right art.
        px, py = best_place(shot, x, y, [arts[len(arts) // 2] for arts in found.values()])
        # Each one as the way of scaling it that comes nearest draws it.
        near = {name: min((distance(shot, px, py, art), i) for i, art in enumerate(arts))
                for name, arts in found.items()}
        drawn = {name: found[name][i] for name, (_, i) in near.items()}
        lean = {name: leaning(shot, px, py, drawn[right], drawn[name]) for name in found if name != right}
        if self.keep:
            os.makedirs(self.keep, exist_ok=True)
            subprocess.run(["convert", shot.path, "-crop", f"{size[0]}x{size[1]}+{px}+{py}", "+repage",
                            os.path.join(self.keep, f"{label}-page{page}.png")], check=True)
        report = ", ".join(f"{name} {d:.3f}" for name, (d, _) in sorted(near.items(), key=lambda kv: kv[1]))
        sides = ", ".join(f"{name} {t:.2f}" for name, t in lean.items())
        # Named after the nearest of the slips it leans to: the line to a slip far off says little.
        slips = sorted((name for name, t in lean.items() if t <= HALFWAY), key=lambda name: near[name])
        ok = near[right][0] <= TOLERANCE and not slips
        what = f"{label} page {page}: {size[0]}x{size[1]} at ({px - cx}, {py - cy}) in the client area; " + \
            f"RMS difference from {report}; from each slip (0) to {right} (1): {sides}"
        return ok, what + (f"; looks like {slips[0]}" if slips else "" if ok else "; like nothing expected")


class QtScreen:
    def __init__(self, options, work):
        self.options = options
        self.work = work
        self.xvfb, display = start_xvfb()
        self.env = x_env(display)
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update(XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")

    def launch(self, run_dir, scale):
        env = dict(self.env, QT_SCALE_FACTOR=f"{scale:g}")
        return subprocess.Popen([self.options.program], cwd=run_dir, env=env, stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(self.work, "stderr"), "w"))

    def busy_pids(self, program):
        return [program.pid, self.xvfb.pid]

    def client(self, shot):
        return (0, 0, shot.width, shot.height)  # no window manager: the window is its client area

    def stop(self):
        self.xvfb.terminate()
        self.xvfb.wait()


class WineScreen:
    def __init__(self, options, work):
        self.options = options
        self.work = work
        root = os.path.dirname(os.path.dirname(os.path.abspath(options.wine_run)))
        self.prefix = os.environ.get("STRANDEL_WINEPREFIX", os.path.join(root, "build", "wineprefix"))
        try:
            with open(self.prefix + ".session") as f:
                display, xvfb = f.read().split()
        except OSError:
            raise RuntimeError(f"no Wine session: run {options.wine_run} --session-start first")
        self.env = x_env(display)
        self.xvfb_pid = int(xvfb)
        self.app = os.path.join(work, "app")
        os.mkdir(self.app)
        for f in ("plinthor.exe", "strandel.dll"):
            shutil.copy(os.path.join(options.program_dir, f), self.app)

    def launch(self, run_dir, scale):
        return subprocess.Popen([self.options.wine_run, os.path.join(self.app, "plinthor.exe")], cwd=run_dir,
                                env=self.env, stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(self.work, "stderr"), "w"))

    def busy_pids(self, program):
        # The program, Wine's server and services, and the X server.
        return [self.xvfb_pid] + wine_prefix_pids(self.prefix)

    def client(self, shot):
        return find_client(None, shot)  # Wine draws the frame and caption into the window

    def stop(self):
        pass


def walk(screen, checker, scale, work):
    """One start at one scale: the four pages, each checked, then Esc."""
    label = f"{round(scale * 100)}%"
    run_dir = os.path.join(work, "run")
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(os.path.join(run_dir, "skels"))
    program = screen.launch(run_dir, scale)
    try:
        wid = ""
        deadline = time.time() + 120
        while not wid and time.time() < deadline:
            if not alive(program):
                return [f"{label}: the program ended before its window showed"]
            wid = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(TITLE) + "$"],
                                 env=screen.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
            time.sleep(0.2)
        if not wid:
            return [f"{label}: no window"]
        wid = wid[0].decode()
        settle(screen.busy_pids(program))
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], env=screen.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=10)
        settle(screen.busy_pids(program))
        failures = []
        for page, page_art in PAGES:
            if page > 1:
                subprocess.run(["xdotool", "key", "Return"], env=screen.env, check=True)
                settle(screen.busy_pids(program))
            # A page drawn late gets a few more looks; a wrong picture stays wrong.
            for attempt in range(3):
                shot = capture(screen.env, wid, os.path.join(work, "shot.ppm"))
                ok, seen = checker.check(shot, screen.client(shot), page, page_art, scale, label)
                if ok:
                    break
                time.sleep(1)
            checker.checks += 1
            if not ok:
                kept = os.path.join(work, f"failed-{label}-page{page}.png")
                subprocess.run(["convert", shot.path, kept], check=True)
                failures.append(f"{seen} (window in {kept})")
            print(f"  {'ok  ' if ok else 'FAIL'} {page_art}: {seen}", flush=True)
        subprocess.run(["xdotool", "key", "Escape"], env=screen.env, check=True)
        deadline = time.time() + 30
        while alive(program) and time.time() < deadline:
            time.sleep(0.1)
        return failures
    finally:
        if alive(program):
            program.kill()
        program.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("backend", choices=("qt", "win32"))
    parser.add_argument("--program", help="plinthor (qt)")
    parser.add_argument("--program-dir", help="the folder of plinthor.exe and strandel.dll (win32)")
    parser.add_argument("--wine-run", help="scripts/wine-run (win32)")
    parser.add_argument("--art", required=True, help="the folder of template.gif, finish.gif and their -2x")
    parser.add_argument("--scales", default="1")
    parser.add_argument("--keep", default="")
    options = parser.parse_args()
    for name in ("program", "program_dir", "wine_run", "art", "keep"):
        if getattr(options, name):
            setattr(options, name, os.path.abspath(getattr(options, name)))
    scales = [float(s) for s in options.scales.split(",")]

    work = tempfile.mkdtemp(prefix="side-picture-")
    screen = (QtScreen if options.backend == "qt" else WineScreen)(options, work)
    checker = Checker(Art(options.art, work), options.keep)
    failures = []
    started = time.time()
    try:
        for scale in scales:
            failures += walk(screen, checker, scale, work)
    finally:
        screen.stop()
    print(f"{checker.checks} pictures, {len(failures)} wrong, {time.time() - started:.0f} s")
    for failure in failures:
        print("FAILED: " + failure)
    if failures:
        print(f"pictures kept in {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
