#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the wizard's contract table (contract.txt) against a real wizard on a real X server.

  run_contract.py qt    --program PLINTHOR --tools LINUX_BUILD_TESTS_DIR [options]
  run_contract.py win32 --program-dir BIN --wine-run WINE_RUN --tools DIR [options]

qt: the Qt plinthor on an Xvfb of its own, with openbox as window manager, as on a desktop.
win32: plinthor.exe in the Wine session that `wine-run --session-start` keeps up, on that
session's own Xvfb (Wine draws the frame itself there).

Keys and mouse go in through xdotool (XTEST), as a person's would. What the window shows is read
as a person reads it: the page by its texts (tesseract), buttons by their captions and how they
are drawn; beeps are the X bells the server rings (x_bell_watch); stored fields are what the
fixture skeleton writes when Finish calls the generator.

Options: --only NAME,... runs those blocks; --shots DIR saves each page's picture there
(--shot-prefix goes in front of the file names); --env NAME=VALUE for the program.
"""
import argparse
import hashlib
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Veridane - Template Generation Wizard"
DLU_W, DLU_H = 214, 135

# What tells the pages apart on the screen: the title and the texts of each page.
PAGE_WORDS = {
    1: "Welcome to the Template Generation Wizard Click Next button to start",
    2: "Template Name and Label Template Name Template Label Short Name Click Next when ready to continue",
    3: "Code Label and File Extensions Language Name Source Extension External File Extension "
       "Documentation Extension Press Next when ready to continue",
    4: "Finish Click Finish to save the changes",
}


def words_of(text):
    return [w for w in re.split(r"[^a-z0-9]+", text.lower()) if w]


# --- the table


class Block:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.steps = []  # (line number, words)
        self.skip = {}  # backend -> why


def parse_table(path):
    controls = {}
    blocks = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            words = shlex.split(line)
            if words[0] == "control":
                controls[words[1]] = tuple(int(v) for v in words[2:6])
            elif words[0] == "start":
                blocks.append(Block(words[1], number))
            elif words[0] == "skip":
                blocks[-1].skip[words[1]] = " ".join(words[2:])
            else:
                blocks[-1].steps.append((number, words))
    return controls, blocks


# --- processes and the X server


def run(args, **kwargs):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, **kwargs).stdout


def ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return 0


def alive(process):
    if process.poll() is not None:
        return False
    try:
        with open(f"/proc/{process.pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def start_xvfb():
    read, write = os.pipe()
    # The tests' one way to start Xvfb, with its options.
    server = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "xvfb.sh")
    xvfb = subprocess.Popen([server, str(write)], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


class Image:
    """A window's picture: RGB pixels, from a PPM."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        # One whitespace byte ends the header: the first pixel's bytes may be whitespace too.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if not header:
            raise RuntimeError("not a PPM picture")
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.pixels = data[header.end() : header.end() + self.width * self.height * 3]
        self.path = path

    def rgb(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])

    def gray(self, x, y):
        r, g, b = self.rgb(x, y)
        return (r * 30 + g * 59 + b * 11) // 100

    def region_hash(self, x, y, w, h):
        digest = hashlib.md5()
        for row in range(y, min(y + h, self.height)):
            start = (row * self.width + x) * 3
            digest.update(self.pixels[start : start + w * 3])
        return digest.hexdigest()


# --- the two desktops


class Desktop:
    framed = False  # whether the window's own X window holds a frame and caption (Wine)
    selection_delay = 0.3  # how long the program may take to see a new clipboard owner

    def __init__(self, options, work):
        self.options = options
        self.work = work
        self.env = dict(os.environ)
        self.helpers = []

    def x(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, check=check, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout.decode()

    def spawn(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, **kwargs)
        self.helpers.append(process)
        return process

    def start_bell_watch(self):
        self.bells_path = os.path.join(self.work, "bells")
        self.bell_watch = self.spawn([os.path.join(self.options.tools, "x_bell_watch")],
                                     stdout=open(self.bells_path, "w"))
        for _ in range(100):
            if "ready" in open(self.bells_path).read():
                return
            time.sleep(0.05)
        raise RuntimeError("x_bell_watch did not start")

    def bells(self):
        return open(self.bells_path).read().count("bell")

    def stop(self):
        for process in reversed(self.helpers):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()


class QtDesktop(Desktop):
    name = "qt"

    def __init__(self, options, work):
        super().__init__(options, work)
        xvfb, display = start_xvfb()
        self.helpers.append(xvfb)
        self.xvfb = xvfb
        self.env["DISPLAY"] = display
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        self.env.update(XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):  # openbox is up once it has named itself on the root window
            if "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root", check=False):
                break
            time.sleep(0.1)
        self.start_bell_watch()

    def launch(self, run_dir, env):
        return subprocess.Popen([self.options.program], cwd=run_dir, env={**self.env, **env},
                                stdout=open(os.path.join(self.work, "stdout"), "w"),
                                stderr=open(os.path.join(self.work, "stderr"), "w"))

    def busy_pids(self, program):
        return [program.pid, self.xvfb.pid]

    def frame(self, window):
        """openbox's frame around the window: its top-level ancestor."""
        frame = window.wid
        while True:
            tree = self.x("xwininfo", "-tree", "-id", str(frame))
            parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
            root = int(re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1), 16)
            if parent == root:
                return frame
            frame = parent

    def close_point(self, window):
        # openbox's close button: the right end of its title bar, over the client window.
        fx, fy, fw, _ = geometry(self, self.frame(window))
        title_bar = window.y - fy
        return fx + fw - title_bar // 2 - 2, fy + title_bar // 2


def wine_prefix_pids(prefix):
    """The processes running in the Wine prefix: the program, Wine's server and its services."""
    pids = []
    needle = b"\0WINEPREFIX=" + prefix.encode() + b"\0"
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if needle in b"\0" + f.read():
                        pids.append(int(entry))
            except OSError:
                pass
    return pids


class WineDesktop(Desktop):
    name = "win32"
    framed = True
    # Wine looks at the X selections' owners every two seconds where it cannot be told of a change.
    selection_delay = 2.5

    def __init__(self, options, work):
        super().__init__(options, work)
        root = os.path.dirname(os.path.dirname(os.path.abspath(options.wine_run)))
        self.prefix = os.environ.get("STRANDEL_WINEPREFIX", os.path.join(root, "build", "wineprefix"))
        try:
            with open(self.prefix + ".session") as f:
                display, xvfb = f.read().split()
        except OSError:
            raise RuntimeError(f"no Wine session: run {options.wine_run} --session-start first")
        self.env["DISPLAY"] = display
        self.xvfb_pid = int(xvfb)
        self.app = os.path.join(work, "app")
        os.mkdir(self.app)
        for f in ("plinthor.exe", "strandel.dll"):
            shutil.copy(os.path.join(options.program_dir, f), self.app)
        self.start_bell_watch()

    def launch(self, run_dir, env):
        return subprocess.Popen([self.options.wine_run, os.path.join(self.app, "plinthor.exe")], cwd=run_dir,
                                env={**self.env, **env}, stdout=open(os.path.join(self.work, "stdout"), "w"),
                                stderr=open(os.path.join(self.work, "stderr"), "w"))

    def busy_pids(self, program):
        # The program, Wine's server and services, and the X server: all of them must be idle.
        return [self.xvfb_pid] + wine_prefix_pids(self.prefix)

    def frame(self, window):
        return window.wid  # Wine draws the frame into the window itself

    def close_point(self, window):
        # Wine draws the caption: its close button is the last one at the right of the caption.
        border = window.client[0]
        caption = window.client[1] - border
        return window.x + window.width - border - caption // 2 - 1, window.y + border + caption // 2


def geometry(desktop, wid):
    info = desktop.x("xwininfo", "-id", str(wid))

    def value(key):
        return int(re.search(key + r":\s+(-?\d+)", info).group(1))

    return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")


class Window:
    """The wizard's window on the screen, and where its client area lies."""

    def __init__(self, desktop, wid, shot):
        self.desktop = desktop
        self.wid = wid
        self.x, self.y, self.width, self.height = geometry(desktop, wid)
        self.client = find_client(desktop, shot) if desktop.framed else (0, 0, shot.width, shot.height)

    def point(self, rect):
        """The centre, on the screen, of a rectangle given in dialog units."""
        cx, cy, cw, ch = self.client
        x, y, w, h = rect
        return (self.x + cx + round((x + w / 2) * cw / DLU_W), self.y + cy + round((y + h / 2) * ch / DLU_H))

    def to_pixels(self, rect):
        cx, cy, cw, ch = self.client
        x, y, w, h = rect
        return (cx + round(x * cw / DLU_W), cy + round(y * ch / DLU_H), round(w * cw / DLU_W), round(h * ch / DLU_H))


def find_client(desktop, shot):
    """Where the client area lies in a window whose frame and caption are in its own picture: the
    frame is as wide on the left, right and bottom; the caption's colours end where the face
    colour of the client area starts."""
    face = shot.rgb(shot.width // 2, shot.height - 6)
    y = shot.height // 2
    border = 0
    while border < 12 and shot.rgb(border, y) != face:
        border += 1
    column = border + 1
    top = border
    while top < shot.height // 3 and shot.rgb(column, top) == face:
        top += 1  # the frame's own face-coloured rows above the caption
    while top < shot.height // 3 and not all(shot.rgb(column, top + i) == face for i in range(4)):
        top += 1
    return (border, top, shot.width - 2 * border, shot.height - border - top)


# --- reading the screen


def ocr(desktop, picture, crop, scale=3, mode="11"):
    """Words seen in a part of a picture: [(text, x, y, w, h)] in the picture's pixels."""
    x, y, w, h = crop
    big = picture + ".ocr.png"
    subprocess.run(["convert", picture, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-colorspace", "gray",
                    "-resize", f"{scale * 100}%", "-bordercolor", "white", "-border", "12", big], check=True)
    tsv = subprocess.run(["tesseract", big, "-", "--psm", mode, "tsv"], check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, env={**os.environ, "OMP_THREAD_LIMIT": "1"}).stdout.decode()
    found = []
    for row in tsv.splitlines()[1:]:
        cells = row.split("\t")
        if len(cells) < 12 or not cells[11].strip() or float(cells[10]) < 0:
            continue
        left, top, width, height = (int(v) for v in cells[6:10])
        found.append((cells[11].strip(), x + (left - 12) // scale, y + (top - 12) // scale, max(1, width // scale),
                      max(1, height // scale)))
    return found


class Seen:
    """What a person sees of the window at one moment."""

    def __init__(self, window, shot, words):
        self.window = window
        self.shot = shot
        self.words = words

    def page(self):
        seen = set()
        for text, *_ in self.words:
            seen.update(words_of(text))
        scores = {}
        for page, text in PAGE_WORDS.items():
            expected = set(words_of(text))
            others = set().union(*(set(words_of(t)) for p, t in PAGE_WORDS.items() if p != page))
            own = expected - others
            scores[page] = len(own & seen) / len(own)
        best = max(scores, key=scores.get)
        if scores[best] < 0.5 or sorted(scores.values())[-2] >= scores[best]:
            return None
        return best

    def button_row(self):
        """The captions in the row of buttons, found by the Cancel button's caption."""
        cancel = [w for w in self.words if w[0] == "Cancel"]
        if not cancel:
            return None, {}
        _, _, cy, _, ch = cancel[0]
        row = [w for w in self.words if abs((w[2] + w[4] / 2) - (cy + ch / 2)) < ch]
        captions = {}
        for text, *box in row:
            # A caption's underlined mnemonic can cost it a letter or two.
            for caption in ("Back", "Next", "Finish", "Cancel", "Help"):
                if caption in text or (len(text) >= 3 and caption.startswith(text.strip("<>&_"))):
                    captions[caption] = box
        return cancel[0], captions

    def caption_ink(self, rect):
        """How dark the darkest pixels inside a button are: its caption is black while it is
        enabled, grey while it is greyed out, and there is none while it is hidden."""
        x, y, w, h = self.window.to_pixels(rect)
        values = sorted(self.shot.gray(i, j) for i in range(x + 4, x + w - 4) for j in range(y + 3, y + h - 3))
        return values[len(values) // 100]

    def edge_ink(self, rect):
        """How much a button's outline across its middle stands out from its face: the default
        button's outline is the heavier one, darker on classic buttons and coloured on themed
        ones, so each pixel counts by the channel in which it is furthest below the face."""
        x, y, w, h = self.window.to_pixels(rect)
        step = max(1, round(self.window.client[2] / DLU_W))  # pixels per dialog unit
        middle = y + h // 2
        face = self.shot.rgb(x + 3 * step, middle)
        columns = list(range(x - step, x + 2 * step)) + list(range(x + w - 2 * step, x + w + step))
        return sum(max(0, *(f - p for f, p in zip(face, self.shot.rgb(i, middle)))) for i in columns)


# --- running a block


class Failure(Exception):
    pass


class Runner:
    def __init__(self, desktop, controls, options, work):
        self.desktop = desktop
        self.controls = controls
        self.options = options
        self.work = work
        self.failures = []
        self.checks = 0

    def xdo(self, *args):
        self.desktop.x("xdotool", *args)

    def settle(self, at_least=0.15):
        """Waits until the program, its helpers and the X server have had nothing to do for a
        while: the keys and clicks sent have then been handled."""
        time.sleep(at_least)
        pids = self.desktop.busy_pids(self.program)
        last = sum(ticks(p) for p in pids)
        quiet = 0
        deadline = time.time() + 60
        while quiet < 3 and time.time() < deadline:
            time.sleep(0.1)
            now = sum(ticks(p) for p in pids)
            quiet = quiet + 1 if now - last <= 1 else 0
            last = now

    def check(self, number, ok, what):
        self.checks += 1
        status = "ok  " if ok else "FAIL"
        print(f"  {status} line {number}: {what}")
        if not ok:
            self.failures.append(f"{self.block.name} (line {number}): {what}")

    def shot(self, name="shot", wid=None):
        path = os.path.join(self.work, name + ".ppm")
        wid = self.window.wid if wid is None else wid
        subprocess.run(["import", "-silent", "-window", str(wid), "-depth", "8", "ppm:" + path], env=self.desktop.env,
                       check=True, stderr=subprocess.DEVNULL)
        return Image(path)

    def see(self):
        picture = self.shot()
        png = os.path.join(self.work, "seen.png")
        subprocess.run(["convert", picture.path, png], check=True)
        cx, cy, cw, ch = self.window.client
        # Text read best at about three times the size of 8-point text at 96 DPI.
        scale = max(1, round(6 * DLU_H / ch))
        return Seen(self.window, picture, ocr(self.desktop, png, (cx, cy, cw, ch), scale=scale)), png

    def run_block(self, block):
        self.block = block
        run_dir = os.path.join(self.work, "run")
        shutil.rmtree(run_dir, ignore_errors=True)
        os.makedirs(os.path.join(run_dir, "skels"))
        shutil.copy(os.path.join(HERE, "fields.skl"), os.path.join(run_dir, "skels", "template.skl"))
        self.run_dir = run_dir
        self.clipboards = {}
        self.images = {}
        self.layout_changed = False
        self.program = self.desktop.launch(run_dir, self.options.env)
        try:
            self.wait_window()
            self.bells_seen = self.desktop.bells()
            for number, words in block.steps:
                self.step(number, words)
        except Failure as failure:
            self.check(failure.args[0], False, failure.args[1])
        finally:
            for process in self.clipboards.values():
                if process.poll() is None:
                    process.terminate()
            if self.layout_changed:
                self.desktop.x("setxkbmap", "us")
            if alive(self.program):
                self.program.kill()
            self.program.wait()

    def wait_window(self):
        deadline = time.time() + 120
        wid = ""
        while time.time() < deadline and not wid:
            if not alive(self.program):
                raise Failure(self.block.line, "the program ended before its window showed")
            wid = self.desktop.x("xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(TITLE) + "$",
                                 check=False).split()
            time.sleep(0.2)
        if not wid:
            raise Failure(self.block.line, "no window")
        self.settle(0.3)
        self.window = Window(self.desktop, int(wid[0]), self.shot(wid=wid[0]))
        subprocess.run(["xdotool", "windowfocus", "--sync", wid[0]], env=self.desktop.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        self.settle()

    def control(self, number, name):
        if name not in self.controls:
            raise Failure(number, f"no control {name} in the table")
        return self.controls[name]

    def set_selection(self, selection, text):
        old = self.clipboards.get(selection)
        process = subprocess.Popen(["xclip", "-quiet", "-selection", selection, "-i"], env=self.desktop.env,
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        process.stdin.write(text.encode())
        process.stdin.close()
        self.clipboards[selection] = process
        # The program may learn of the new owner only when it asks (Qt), or when its own
        # clipboard keeper has taken the new text over (Wine): give both the time a person would.
        time.sleep(self.desktop.selection_delay)
        self.settle(0.5)
        if old and old.poll() is None:
            old.terminate()

    def step(self, number, words):
        verb, args = words[0], words[1:]
        if verb == "key":
            for key in args:
                self.xdo("key", key)
                self.settle()
        elif verb == "type":
            self.xdo("type", "--delay", "80", args[0])
            self.settle()
        elif verb in ("clipboard", "primary"):
            self.set_selection(verb, args[0])
        elif verb == "click":
            x, y = self.window.point(self.control(number, args[0]))
            self.xdo("mousemove", str(x), str(y), "click", "1")
            self.settle()
        elif verb == "middle":
            x, y = self.window.point(self.control(number, args[0]))
            self.xdo("mousemove", str(x), str(y), "click", "2")
            self.settle()
        elif verb == "paste-menu":
            x, y = self.window.point(self.control(number, args[0]))
            self.xdo("mousemove", str(x), str(y), "click", "3")
            self.settle(0.5)
            self.xdo("key", "p")
            self.settle()
        elif verb == "drag":
            self.drag(number, args[0], self.control(number, args[1]))
        elif verb == "close":
            x, y = self.desktop.close_point(self.window)
            self.xdo("mousemove", str(x), str(y), "click", "1")
            self.settle()
        elif verb == "layout":
            self.desktop.x("setxkbmap", *args)
            self.layout_changed = True
            self.settle()
        elif verb == "shot":
            if self.options.shots:
                os.makedirs(self.options.shots, exist_ok=True)
                path = os.path.join(self.options.shots, self.options.shot_prefix + args[0] + ".png")
                frame = self.desktop.frame(self.window)
                subprocess.run(["import", "-silent", "-window", str(frame), path], env=self.desktop.env,
                               check=True, stderr=subprocess.DEVNULL)
                print(f"  screenshot {path}")
        elif verb == "see":
            self.check_see(number, dict(a.split("=", 1) for a in args))
        elif verb == "text-whole":
            self.check_text_whole(number, args[0], self.control(number, args[0]))
        elif verb == "title-clear":
            self.check_title_clear(number)
        elif verb == "beeps":
            time.sleep(0.2)
            now = self.desktop.bells()
            if args[0] != "any":
                self.check(number, now - self.bells_seen == int(args[0]),
                           f"beeps {args[0]} (heard {now - self.bells_seen})")
            self.bells_seen = now
        elif verb == "image":
            x, y, w, h = self.window.to_pixels((2, 2, 60, 100))
            picture = self.shot().region_hash(x, y, w, h)
            same = self.images.get(args[0], picture) == picture
            clash = [name for name, value in self.images.items() if value == picture and name != args[0]]
            self.images.setdefault(args[0], picture)
            self.check(number, same and not clash, f"side image {args[0]}" +
                       ("" if same else " changed") + (f" looks like {clash[0]}" if clash else ""))
        elif verb == "tip":
            self.check_tip(number, self.control(number, args[0]), args[1])
        elif verb == "running":
            self.check(number, alive(self.program), "still running")
        elif verb == "ended":
            deadline = time.time() + 60
            while alive(self.program) and time.time() < deadline:
                time.sleep(0.1)
            if alive(self.program):
                raise Failure(number, "the program did not end")
            status = self.program.wait()
            self.check(number, status == 0, f"ended with exit status 0 (was {status})")
        elif verb == "fields":
            self.check_fields(number, args)
        elif verb == "files":
            written = sorted(f for f in os.listdir(self.run_dir) if f != "skels")
            expected = [] if args == ["none"] else sorted(args)
            self.check(number, written == expected, f"files {expected} (found {written})")
        else:
            raise Failure(number, f"unknown step {verb}")

    def check_see(self, number, expected):
        seen, png = self.see()
        page = seen.page()
        report = []
        ok = True
        if "page" in expected:
            good = page == int(expected["page"])
            ok &= good
            report.append(f"page {expected['page']}" + ("" if good else f" (saw {page})"))
        cancel, captions = seen.button_row()
        if cancel is None:
            kept = os.path.join(self.work, f"failed-line{number}.png")
            shutil.copy(png, kept)
            self.check(number, False, f"no Cancel button seen; picture {kept}; words {[w[0] for w in seen.words]}")
            return
        if "back" in expected:
            ink = seen.caption_ink(self.controls["BACK"])
            state = "on" if ink < 100 else "off" if ink < 225 else "hidden"
            good = state == expected["back"]
            ok &= good
            report.append(f"back {expected['back']}" + ("" if good else f" (saw {state}, ink {ink})"))
        # Next and Finish share a place: read the caption there on its own, inside the outline.
        bx, by, bw, bh = self.window.to_pixels(self.controls["NEXT"])
        inset = max(2, round(2 * self.window.client[2] / DLU_W))
        there = " ".join(w[0] for w in ocr(self.desktop, png, (bx + inset, by + inset, bw - 2 * inset, bh - 2 * inset),
                                           scale=max(1, round(6 * DLU_H / self.window.client[3])), mode="7"))
        def reads_as(caption, text):  # a mnemonic's underline can cost a caption a letter
            return any(len(t) >= 3 and t in caption for t in words_of(text))

        for button in ("next", "finish"):
            if button in expected:
                shows = reads_as(button, there) or button.capitalize() in captions
                state = "shown" if shows else "hidden"
                good = state == expected[button]
                ok &= good
                report.append(f"{button} {expected[button]}" + ("" if good else f" (saw {state}: {there!r})"))
        if "default" in expected:
            # Next and Finish lie in the same place; the caption there tells which one shows.
            inks = {name: seen.edge_ink(self.controls[name.upper()]) for name in ("Back", "Next", "Cancel", "Help")}
            if reads_as("finish", there) or ("Finish" in captions and "Next" not in captions):
                inks["Finish"] = inks.pop("Next")
            plain = sorted(inks.values())[len(inks) // 2 - 1 if len(inks) % 2 == 0 else len(inks) // 2]
            marked = [name for name, ink in inks.items() if ink > plain * 1.25 + 40]
            state = marked[0].lower() if len(marked) == 1 else ("none" if not marked else "+".join(marked))
            good = state == expected["default"]
            ok &= good
            report.append(f"default {expected['default']}" + ("" if good else f" (saw {state}, {inks})"))
        if not ok:
            kept = os.path.join(self.work, f"failed-line{number}.png")
            shutil.copy(png, kept)
            report.append(f"picture {kept}; words {[w[0] for w in seen.words]}")
        self.check(number, ok, "see " + ", ".join(report))

    def check_text_whole(self, number, name, rect):
        """An entry's text is drawn whole, descenders included: letters such as "y" and "p" reach
        below the line the others stand on by at least a fifth of the capitals' height. (Text cut
        at the bottom shows no descenders at all.) The text must have capitals and descenders,
        and the entry must not hold the caret."""
        picture = self.shot()
        x, y, w, h = self.window.to_pixels(rect)
        bottoms = []
        top = None
        for i in range(x + 2, x + w - 2):
            ink = [j for j in range(y, y + h) if picture.gray(i, j) < 100]
            if ink:
                bottoms.append(max(ink))
                top = min(ink) if top is None else min(top, min(ink))
        if not bottoms:
            return self.check(number, False, f"{name}'s text drawn whole (no text seen)")
        baseline = max(set(bottoms), key=bottoms.count)  # where most columns' ink ends
        depth = max(bottoms) - baseline
        height = baseline - top + 1
        self.check(number, depth >= max(2, height / 5),
                   f"{name}'s text drawn whole (descenders reach {depth} px below the line, capitals "
                   f"{height} px high)")

    def check_title_clear(self, number):
        """The title and the first prompt below it are two lines with blank space between them:
        rows with ink across the title's width, from the title's top to the first entry, must
        fall into at least two separate runs."""
        picture = self.shot()
        x, top, w, _ = self.window.to_pixels((68, 6, 126, 0))
        _, bottom, _, _ = self.window.to_pixels((0, 24, 0, 0))
        inked = [any(picture.gray(i, j) < 110 for i in range(x, x + w)) for j in range(top, bottom)]
        runs = sum(1 for j in range(len(inked)) if inked[j] and (j == 0 or not inked[j - 1]))
        self.check(number, runs >= 2, f"the title stands clear of the first prompt ({runs} line(s) of text seen)")

    def check_tip(self, number, rect, text):
        """Rests the mouse on the entry and reads what appeared near it that was not there before:
        the tip, wherever the toolkit puts it."""
        x, y = self.window.point(rect)
        self.xdo("mousemove", "1020", "760")  # away from the window, where no tip shows
        self.settle(0.8)
        crop = (max(0, x - 200), max(0, y - 10), 640, 90)

        def grab(name):
            path = os.path.join(self.work, name + ".ppm")
            subprocess.run(["import", "-silent", "-window", "root", "-crop", "{2}x{3}+{0}+{1}".format(*crop),
                            "+repage", "-depth", "8", "ppm:" + path], env=self.desktop.env, check=True,
                           stderr=subprocess.DEVNULL)
            return Image(path)

        before = grab(f"before-tip-line{number}")
        self.xdo("mousemove", str(x), str(y))
        # The entry may change its look under the mouse: only what lies below it counts.
        _, ey, _, eh = self.window.to_pixels(rect)
        below = self.window.y + ey + eh - crop[1]
        changed = []
        deadline = time.time() + 5
        while not changed and time.time() < deadline:
            time.sleep(0.7)
            after = grab("tip")
            changed = [(i, j) for j in range(max(0, below), after.height) for i in range(after.width)
                       if after.rgb(i, j) != before.rgb(i, j)]
        time.sleep(0.3)  # a tip may fade in: read it once it is whole
        after = grab("tip")
        seen = set()
        if changed:
            left, top = min(c[0] for c in changed), min(c[1] for c in changed)
            right, bottom = max(c[0] for c in changed), max(c[1] for c in changed)
            png = os.path.join(self.work, f"tip-line{number}.png")
            subprocess.run(["convert", after.path, png], check=True)
            for word in ocr(self.desktop, png, (left, top, right - left + 1, bottom - top + 1), mode="6"):
                seen.update(words_of(word[0]))
        expected = set(words_of(text))
        found = len(expected & seen) / len(expected)
        self.check(number, found >= 0.75, f"tip \"{text}\" ({found:.0%} of its words seen: {sorted(seen)})")
        self.xdo("mousemove", str(x - 400 if x > 400 else x + 400), str(y + 300))
        self.settle(0.5)

    def check_fields(self, number, args):
        expected = {name: "" for name in ("NAME_LONG", "NAME_SHORT", "LANGUAGE", "SOURCE_EXT", "EXTERN_EXT",
                                          "DOC_EXT")}
        for arg in args:
            name, value = arg.split("=", 1)
            expected[name] = value
        files = [f for f in os.listdir(self.run_dir) if f.endswith(".fields")]
        if len(files) != 1:
            raise Failure(number, f"no single .fields file written: {os.listdir(self.run_dir)}")
        with open(os.path.join(self.run_dir, files[0]), "rb") as f:
            text = f.read().decode("cp1252", errors="replace").replace("\r\n", "\n")
        stored = {}
        for line in text.splitlines():
            match = re.match(r"([A-Z_]+)=\[(.*)\]$", line)
            if match:
                stored[match.group(1)] = match.group(2)
        for name, value in expected.items():
            got = stored.get(name)
            self.check(number, got == value, f"{name} = {value!r}" + ("" if got == value else f" (stored {got!r})"))

    def drag(self, number, text, rect):
        source = self.desktop.spawn([os.path.join(self.options.tools, "drag_source"), text],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        wid = ""
        deadline = time.time() + 20
        while not wid and time.time() < deadline:
            wid = self.desktop.x("xdotool", "search", "--onlyvisible", "--name", "^drag source$", check=False).split()
            time.sleep(0.2)
        if not wid:
            raise Failure(number, "the drag source did not show")
        time.sleep(0.3)
        sx, sy, sw, sh = geometry(self.desktop, int(wid[0]))
        tx, ty = self.window.point(rect)
        self.xdo("mousemove", str(sx + sw // 2), str(sy + sh // 2))
        time.sleep(0.2)
        self.xdo("mousedown", "1")
        time.sleep(0.4)
        for i in range(1, 11):
            x = sx + sw // 2 + (tx - sx - sw // 2) * i // 10
            y = sy + sh // 2 + (ty - sy - sh // 2) * i // 10
            self.xdo("mousemove", str(x), str(y))
            time.sleep(0.08)
        self.xdo("mousemove", str(tx + 1), str(ty))
        self.settle(0.3)
        self.xdo("mouseup", "1")
        try:
            source.wait(15)
        except subprocess.TimeoutExpired:
            source.kill()
            source.wait()
        self.settle()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("backend", choices=("qt", "win32"))
    parser.add_argument("--program", help="plinthor (qt)")
    parser.add_argument("--program-dir", help="the folder of plinthor.exe and strandel.dll (win32)")
    parser.add_argument("--wine-run", help="scripts/wine-run (win32)")
    parser.add_argument("--tools", required=True, help="where x_bell_watch and drag_source are")
    parser.add_argument("--table", default=os.path.join(HERE, "contract.txt"))
    parser.add_argument("--only", default="")
    parser.add_argument("--shots", default="")
    parser.add_argument("--shot-prefix", default="")
    parser.add_argument("--env", action="append", default=[])
    options = parser.parse_args()
    options.env = dict(e.split("=", 1) for e in options.env)
    for name in ("program", "program_dir", "wine_run", "tools"):
        if getattr(options, name):
            setattr(options, name, os.path.abspath(getattr(options, name)))

    controls, blocks = parse_table(options.table)
    only = set(filter(None, options.only.split(",")))
    unknown = only - {b.name for b in blocks}
    if unknown:
        sys.exit(f"no such blocks: {sorted(unknown)}")
    work = tempfile.mkdtemp(prefix="contract-")
    desktop = (QtDesktop if options.backend == "qt" else WineDesktop)(options, work)
    runner = Runner(desktop, controls, options, work)
    started = time.time()
    ran = 0
    try:
        for block in blocks:
            if only and block.name not in only:
                continue
            if options.backend in block.skip:
                print(f"-- {block.name}: not on {options.backend}: {block.skip[options.backend]}")
                continue
            print(f"-- {block.name} (line {block.line})", flush=True)
            began = time.time()
            runner.run_block(block)
            ran += 1
            print(f"   {time.time() - began:.1f} s", flush=True)
    finally:
        desktop.stop()
    print(f"{ran} starts, {runner.checks} checks, {len(runner.failures)} failed, {time.time() - started:.0f} s")
    for failure in runner.failures:
        print("FAILED: " + failure)
    if not runner.failures:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(f"pictures and output kept in {work}")
    sys.exit(1 if runner.failures else 0)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
