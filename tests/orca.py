#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Plays the real game under the real Orca screen reader and reports what
# Orca said, from the speech lines of its debug log, as one JSON object.
#
# Run inside a PID namespace and a session bus of its own (tst_orca starts
# both); usage: orca.py PROGRAM WORKDIR REPORT. WORKDIR holds the game's
# settings store (WORKDIR/config) and takes everything the run writes. The
# script starts a display (Xvfb), a window manager (openbox), the
# accessibility bus, speech-dispatcher with espeak-ng and libao's null
# driver, Orca and the game, and ends each by its PID. Every wait is bounded
# and watches the log or the screen; nothing waits a fixed time. The game is
# played with real keys (xdotool) by a player that reads the well from the
# screen; its moves go to WORKDIR/player.log, Orca's log to WORKDIR/orca.log.
import json
import os
import re
import select
import signal
import subprocess
import sys
import threading
import time
import tty

from atspitree import Atspi, GLib, application, find

START = 30.0  # seconds for a server, Orca or the game to come up
STEP = 10.0   # seconds for Orca to say what one key brings
PLAY = 60.0   # seconds for the player to clear a row
END = 30.0    # seconds for the well to fill up once the player stops

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")


class Run:
    def __init__(self, work):
        self.work = work
        self.procs = []  # (name, Popen), started in this order
        self.env = dict(os.environ)
        self.problems = []
        self.t0 = time.monotonic()
        self.marks = []  # (step, number of utterances before it)
        # Orca writes its debug log through a file it buffers by blocks, so
        # the last lines of a quiet moment would wait for more to come. A
        # terminal is written line by line: the log goes to one, and a
        # thread copies it to orca.log and keeps it for reading.
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.log = os.ttyname(self.slave)
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self.copy_log, daemon=True).start()

    def copy_log(self):
        rest = b""
        with open(os.path.join(self.work, "orca.log"), "wb") as f:
            while True:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    return
                if not chunk:
                    return
                f.write(chunk)
                f.flush()
                rest += chunk
                *done, rest = rest.split(b"\n")
                said = [m.group(1) for m in (SPEECH.search(x.decode("utf-8", "replace")) for x in done) if m]
                if said:
                    with self.lock:
                        self.lines += said

    def start(self, name, argv, env=None, **kw):
        out = open(os.path.join(self.work, name + ".out"), "wb")
        p = subprocess.Popen(argv, env=env or self.env, stdout=out, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL, **kw)
        out.close()
        self.procs.append((name, p))
        return p

    def stop(self):
        """Ends every process started, the last first, each by its PID."""
        for name, p in reversed(self.procs):
            if p.poll() is None:
                os.kill(p.pid, signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    os.kill(p.pid, signal.SIGKILL)
                    p.wait()

    def spoken(self):
        with self.lock:
            return list(self.lines)

    def wait_said(self, test, seconds, since=0):
        """Waits until Orca has said something that passes test, after the
        first `since` utterances; answers it, or None."""
        end = time.monotonic() + seconds
        while True:
            for s in self.spoken()[since:]:
                if test(s):
                    return s
            if time.monotonic() > end:
                return None
            time.sleep(0.05)

    def mark(self, step):
        self.marks.append({"step": step, "at": len(self.spoken()), "time": round(time.monotonic() - self.t0, 2)})

    def expect(self, step, test, seconds=STEP, since=None):
        said = self.wait_said(test, seconds, self.marks[-1]["at"] if since is None else since)
        if said is None:
            self.problems.append("after %s, Orca did not say what was expected within %g s" % (step, seconds))
        return said


def key(run, *keys, delay=20):
    subprocess.run(["xdotool", "key", "--delay", str(delay)] + list(keys), env=run.env,
                   check=False, timeout=STEP)


def said_notification(text):
    return lambda s: s == "notification %s." % text


# The screen, read as a player reads it: which cells of the well are filled.
class Well:
    COLS = 10
    ROWS = 18  # the visible rows

    def __init__(self, run, x, y, cell):
        self.run, self.x, self.y, self.cell = run, x, y, cell

    def cells(self):
        w, h = self.cell * self.COLS, self.cell * self.ROWS
        ppm = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, self.x, self.y),
                              "-depth", "8", "ppm:-"], env=self.run.env, capture_output=True, check=False, timeout=STEP).stdout
        # A binary PPM: "P6", width, height, maximum, then the pixels.
        head = ppm.split(maxsplit=4)
        if len(head) < 5 or head[0] != b"P6":
            return set()
        pw, px = int(head[1]), head[4]
        filled = set()
        for r in range(self.ROWS):
            for c in range(self.COLS):
                i = (((r * self.cell) + self.cell // 2) * pw + c * self.cell + self.cell // 2) * 3
                if px[i:i + 3] != b"\xc0\xc0\xc0":  # not the well's silver
                    filled.add((r, c))
        return filled


def normal(cells):
    r0 = min(r for r, _ in cells)
    c0 = min(c for _, c in cells)
    return frozenset((r - r0, c - c0) for r, c in cells)


def turns(shape):
    """The shape's four quarter turns, as shapes."""
    out, s = [], shape
    for _ in range(4):
        out.append(s)
        s = normal({(c, -r) for r, c in s})
    return set(out)


def landing(settled, shape, col):
    """Where the shape comes to rest dropped at column col (rows top
    first), or None when it does not fit there."""
    if any(not 0 <= c + col < Well.COLS for _, c in shape):
        return None
    height = max(r for r, _ in shape) + 1
    best = None
    for top in range(0, Well.ROWS - height + 1):
        if any((r + top, c + col) in settled for r, c in shape):
            break
        best = top
    return None if best is None else {(r + best, c + col) for r, c in shape}


def worth(settled):
    """A player's view of a well: full rows above all, then no holes,
    then low and flat."""
    full = sum(all((r, c) in settled for c in range(Well.COLS)) for r in range(Well.ROWS))
    heights, holes = [], 0
    for c in range(Well.COLS):
        rows = [r for r in range(Well.ROWS) if (r, c) in settled]
        top = min(rows) if rows else Well.ROWS
        heights.append(Well.ROWS - top)
        holes += sum((r, c) not in settled for r in range(top, Well.ROWS))
    bumps = sum(abs(a - b) for a, b in zip(heights, heights[1:]))
    return 100 * full - 4 * holes - sum(heights) - bumps


def wait_cells(well, test, seconds):
    end = time.monotonic() + seconds
    while True:
        cells = well.cells()
        if test(cells) or time.monotonic() > end:
            return cells
        time.sleep(0.02)


def picture(cells):
    return "/".join("".join("#" if (r, c) in cells else "." for c in range(Well.COLS)) for r in range(Well.ROWS))


def play_to_a_clear(run, well):
    """Places pieces as a player would until Orca tells of a row cleared."""
    trace = open(os.path.join(run.work, "player.log"), "w", encoding="utf-8")
    end = time.monotonic() + PLAY
    since = len(run.spoken())
    while time.monotonic() < end:
        if run.wait_said(lambda s: "cleared" in s, 0, since):
            return True
        # A new piece is in the top rows; what lies below them has settled
        # (the stack stays low while the player aims for one row).
        cells = wait_cells(well, lambda c: len([1 for r, _ in c if r < 6]) == 4, 5)
        piece = {(r, c) for r, c in cells if r < 6}
        settled = cells - piece
        print("%.2f piece %s" % (time.monotonic(), picture(cells)), file=trace, flush=True)
        if len(piece) != 4:
            continue
        best = None
        for shape in turns(normal(piece)):
            for col in range(Well.COLS):
                placed = landing(settled, shape, col)
                if placed is not None:
                    score = worth(settled | placed)
                    if best is None or score > best[0]:
                        best = (score, shape, col)
        if best is None:
            return False
        _, shape, col = best
        print("  aim %s at %d" % (sorted(shape), col), file=trace, flush=True)
        # Turn until the piece has the chosen form, reading the screen after
        # each turn; a turn the well refuses leaves the form as it is.
        for _ in range(4):
            if normal(piece) == shape:
                break
            before = piece
            key(run, "Up")
            cells = wait_cells(well, lambda c: (c - settled) != before, 1)
            piece = cells - settled
            if len(piece) != 4:
                break
        if len(piece) != 4:
            continue
        if normal(piece) != shape:
            shape = normal(piece)
            placed = None
            for c in range(Well.COLS):
                p = landing(settled, shape, c)
                if p is not None and (placed is None or worth(settled | p) > worth(settled | placed)):
                    placed, col = p, c
        # Move it over, then down until it locks.
        for _ in range(2):
            dx = col - min(c for _, c in piece)
            if dx == 0:
                break
            key(run, *(["Right"] * dx if dx > 0 else ["Left"] * -dx))
            cells = wait_cells(well, lambda c: len(c - settled) == 4
                               and min(x for _, x in c - settled) == col, 1)
            piece = cells - settled
            if len(piece) != 4:
                break
        placed = landing(settled, normal(piece), min(c for _, c in piece)) if len(piece) == 4 else None
        if placed is None:
            continue
        fall = min(r for r, _ in placed) - min(r for r, _ in piece)
        print("  drop %d from %s" % (fall, picture(piece)), file=trace, flush=True)
        key(run, *(["Down"] * (max(fall, 0) + 1)))
        wait_cells(well, lambda c: placed <= c or any(r < 6 for r, _ in c - settled - placed), 2)
    return bool(run.wait_said(lambda s: "cleared" in s, 0, since))


def locate_well(run, pid):
    """The well's cells on the screen, from the client area's place as the
    accessibility bus gives it: the cells lie 420 twips in from its left
    edge, 420 twips square, and the client is 7290 twips wide."""
    end = time.monotonic() + STEP
    while time.monotonic() < end:
        try:
            app = application(pid)
            client = app and find(app, lambda o: o.get_name() == "Well")
            if client:
                e = client.get_extents(Atspi.CoordType.SCREEN)
                cell = round(e.width * 420 / 7290)
                return Well(run, e.x + cell, e.y, cell)
        except GLib.Error:
            pass
        time.sleep(0.1)
    return None


def session(program, work):
    run = Run(work)
    home = os.path.join(work, "home")
    prefs = os.path.join(work, "orca-prefs")
    speechd = os.path.join(work, "speech-dispatcher")
    runtime = os.path.join(work, "runtime")
    for d in (home, prefs, runtime):
        os.makedirs(d, mode=0o700, exist_ok=True)
    # Speech through espeak-ng, its sound thrown away by libao's null driver.
    subprocess.run(["cp", "-r", "/etc/speech-dispatcher", speechd], check=True)
    with open(os.path.join(speechd, "speechd.conf"), "a", encoding="utf-8") as f:
        f.write('\nAudioOutputMethod "libao"\nAddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                "DefaultModule espeak-ng\n")
    with open(os.path.join(home, ".libao"), "w", encoding="utf-8") as f:
        f.write("default_driver=null\n")
    socket = os.path.join(work, "speechd.sock")
    run.env.update(HOME=home, SPEECHD_ADDRESS="unix_socket:" + socket, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_RUNTIME_DIR=runtime, XDG_CACHE_HOME=os.path.join(work, "cache"),
                   XDG_DATA_HOME=os.path.join(work, "data"))
    for k in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM"):
        run.env.pop(k, None)
    t0 = time.monotonic()
    report = {"problems": run.problems, "marks": run.marks}
    try:
        # A display of its own: Xvfb picks a free number and writes it.
        rfd, wfd = os.pipe()
        run.start("xvfb", ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                  pass_fds=(wfd,))
        os.close(wfd)
        number = b""
        end = time.monotonic() + START
        while not number.endswith(b"\n") and time.monotonic() < end:
            if select.select([rfd], [], [], 0.5)[0]:
                chunk = os.read(rfd, 16)
                if not chunk:
                    break
                number += chunk
        os.close(rfd)
        if not number.strip():
            run.problems.append("no display: Xvfb gave no display number")
            return report
        run.env["DISPLAY"] = ":" + number.decode().strip()
        # Without a window manager a closed window leaves nothing focused.
        run.start("openbox", ["openbox", "--sm-disable"])
        run.start("at-spi-bus", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        run.start("speech-dispatcher", ["speech-dispatcher", "-s", "-C", speechd, "-t", "0", "-S", socket])
        run.start("orca", ["orca", "-u", prefs, "--debug-file=" + run.log])
        run.mark("Orca's start")
        if not run.expect("Orca's start", lambda s: s == "Screen reader on.", START):
            return report

        env = dict(run.env, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        game = run.start("game", [program], env=env)
        run.mark("the game's start")
        if not run.expect("the game's start", lambda s: s == "Well canvas.", START):
            return report
        well = locate_well(run, game.pid)
        if well is None:
            run.problems.append("the well was not found on the accessibility bus")
            return report

        for step, said in (("START", "Game started at level 0"), ("PAUSE", "Game paused"),
                           ("START again", "Game continued")):
            run.mark(step)
            key(run, "Return")
            if not run.expect(step, said_notification(said)):
                return report

        run.mark("play")
        if not play_to_a_clear(run, well):
            run.problems.append("no row was cleared within %g s of play" % PLAY)
            return report

        # The player stops aiming: every piece goes straight down.
        run.mark("dropping")
        end = time.monotonic() + END
        since = run.marks[-1]["at"]
        while time.monotonic() < end and not run.wait_said(lambda s: "Game over" in s, 0, since):
            key(run, *(["Down"] * 20), delay=10)
        if not run.expect("dropping", lambda s: s.startswith("notification Game over, final score"), 0):
            return report

        # The name window offers the stored name, all selected.
        run.mark("game over")
        if not run.expect("game over", lambda s: s.endswith(" selected."), STEP):
            return report
        run.mark("name entered")
        key(run, "Return")
        if not run.expect("name entered", said_notification("New high score, rank 1")):
            return report
        # The table window opens with its rows.
        run.expect("name entered", lambda s: s.startswith("High Scores dialog"))
        run.mark("table closed")
        key(run, "Escape")
        run.expect("table closed", lambda s: s == "Well canvas.")
        run.mark("New Game")
        key(run, "ctrl+n")
        run.expect("New Game", said_notification("New game: press START"))
        return report
    finally:
        report["spoken"] = run.spoken()
        report["seconds"] = round(time.monotonic() - t0, 1)
        run.stop()


if __name__ == "__main__":
    found = session(sys.argv[1], sys.argv[2])
    with open(sys.argv[3], "w", encoding="utf-8") as f:
        json.dump(found, f, indent=1)
