#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The pages in a real browser: Debian's Chromium, headless, started here with
# a profile of its own, driven through its DevTools protocol, against the
# folder served on 127.0.0.1 on a port of the test's own. Every wait is
# bounded, and the browser and the server are ended by their process ids.
#   tst_web.py <build/web> <webframe program> <the floor's page folder> [figures file]
# The game is played by real key events, by a player that reads the well
# from the page's pictures; each of its moves is checked against what it
# expects the well to show, so a frame that disagrees with the game's rules
# fails the test.
import gzip
import io
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, Failure, Server, canvas_rect, image, open_game, wait_for  # noqa: E402

SILVER = (192, 192, 192)
CELL = 28          # a cell's 420 twips at 15 twips a pixel
CLIENT_H = 505     # the client area's 7575 twips
PREFIX = "qt-v0-Kelvarin_QX1--"
ALT, CTRL = 1, 2

figures = {}
failures = []


def check(cond, what):
    if not cond:
        raise Failure(what)


class Game:
    """One page of the game, seen through its canvas."""

    def __init__(self, page):
        self.p = page
        self.r = canvas_rect(page)
        self.menu = round(self.r["height"]) - CLIENT_H

    def shot(self):
        r = self.r
        return image(self.p.screenshot({"x": r["x"], "y": r["y"], "width": r["width"], "height": r["height"]}))

    def well(self, img=None):
        """The cells that show a piece, as (column, row), rows 1 to 18."""
        img = img or self.shot()
        px = img.load()
        cells = set()
        for r in range(1, 19):
            y = self.menu + 504 - CELL * r + CELL // 2
            for c in range(1, 11):
                if px[CELL * c + CELL // 2, y] != SILVER:
                    cells.add((c, r))
        return frozenset(cells)

    def store(self):
        return json.loads(self.p.eval(
            "JSON.stringify(Object.fromEntries(Object.keys(localStorage).filter(k => k.startsWith('%s'))"
            ".map(k => [k.slice(%d), localStorage.getItem(k)])))" % (PREFIX, len(PREFIX))))

    def key(self, name, modifiers=0, times=1):
        for _ in range(times):
            self.p.key(name, modifiers)

    def menu_item(self, title_letter, item_letter):
        self.key(title_letter, ALT)
        self.p.pump(0.3)
        self.key(item_letter)
        self.p.pump(0.5)


# ---- the player ---------------------------------------------------------------

def normal(cells):
    c0 = min(c for c, _ in cells)
    r0 = min(r for _, r in cells)
    return frozenset((c - c0, r - r0) for c, r in cells), c0, r0


def drop(settled, shape, col):
    """Where shape lands dropped straight down at column col, or None."""
    def fits(base):
        return all(1 <= col + dc <= 10 and base + dr >= 1 and (col + dc, base + dr) not in settled
                   for dc, dr in shape)
    base = 20
    if not fits(base):
        return None
    while fits(base - 1):
        base -= 1
    return frozenset((col + dc, base + dr) for dc, dr in shape), base


def cleared(cells):
    """The well after its full rows are taken out and the rows above drop."""
    full = sorted({r for _, r in cells if sum(1 for c in range(1, 11) if (c, r) in cells) == 10})
    out = set()
    for c, r in cells:
        if r in full:
            continue
        out.add((c, r - sum(1 for f in full if f < r)))
    return frozenset(out), len(full)


def rating(cells, lines):
    heights = [max([r for c2, r in cells if c2 == c], default=0) for c in range(1, 11)]
    holes = sum(1 for c in range(1, 11) for r in range(1, heights[c - 1]) if (c, r) not in cells)
    bump = sum(abs(heights[i] - heights[i + 1]) for i in range(9))
    return -0.51 * sum(heights) + 0.76 * lines - 0.36 * holes * 2 - 0.18 * bump


class Player:
    def __init__(self, game):
        self.g = game
        self.settled = frozenset()
        self.lines = 0
        self.pieces = 0

    def falling(self, timeout=6):
        """Waits for the falling piece of four cells above the settled ones."""
        def found():
            w = self.g.well()
            extra = w - self.settled
            if len(extra) == 4 and self.settled <= w:
                return extra
            return None
        try:
            return wait_for("a falling piece of four cells over the expected well", found, timeout, step=0.02)
        except Failure:
            w = self.g.well()
            raise Failure(f"the well shows {sorted(w)}; expected {sorted(self.settled)} and a piece of four cells"
                          f" (after {self.pieces} pieces)")

    def place(self, good=True):
        cells = self.falling()
        forms = []
        for k in range(4):
            shape, c0, _ = normal(cells)
            forms.append((k, shape, c0))
            self.g.key("Up")
            cells = self.falling()
        best = None
        for k, shape, _ in forms:
            for col in range(1, 11):
                d = drop(self.settled, shape, col)
                if not d:
                    continue
                after, n = cleared(self.settled | d[0])
                v = rating(after, n) if good else -d[1]
                if best is None or v > best[0]:
                    best = (v, k, col)
        _, k, col = best
        self.g.key("Up", times=k)
        cells = self.falling()
        shape, c0, _ = normal(cells)
        self.g.key("Right" if col > c0 else "Left", times=abs(col - c0))
        cells = self.falling()
        shape, c0, r0 = normal(cells)
        check(c0 == col, f"the piece went to column {c0}, not {col}")
        landed, base = drop(self.settled, shape, col)
        # Down to the landing row, then once more, which locks it there.
        self.g.key("Down", times=r0 - base + 1)
        self.settled, n = cleared(self.settled | landed)
        self.lines += n
        self.pieces += 1
        return n

    def top_out(self, timeout=120):
        """Drops every piece where it enters until the game ends."""
        end = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < end:
            w = self.g.well()
            # The curtain closes over the whole well; after it the name
            # window stands over the well, and nothing moves any more.
            if len(w) == 180:
                return
            if w != last:
                last, since = w, time.monotonic()
            elif time.monotonic() - since > 3:
                return
            self.g.key("Down", times=4)
        raise Failure("the game did not end")


# ---- the checks -----------------------------------------------------------------

def test_pages(br, url):
    p = br.new_page()
    for page, title, other in (("index.html", "Kelvarin QX v1.2.1", "kelvarin-1.2.html"),
                               ("kelvarin-1.2.html", "Kelvarin QX v1.2", "index.html")):
        open_game(p, url + page)
        g = Game(p)
        check(p.eval("document.title") == title, f"{page}: the title is {p.eval('document.title')!r}")
        check(p.eval(f"!!document.querySelector('nav a[href=\"{other}\"]')"), f"{page} does not link to {other}")
        check((round(g.r["width"]), round(g.r["height"])) == (486, 524),
              f"{page}: the window is {g.r['width']}x{g.r['height']}, not its own 486x524")
        vw = p.eval("window.innerWidth")
        check(abs(g.r["x"] + g.r["width"] / 2 - vw / 2) <= 1, f"{page}: the window is not in the middle")
        check(p.eval("document.activeElement === document.getElementById('screen')"),
              f"{page}: the keyboard is not the game's at load")
    # F10 and a tap of Alt reach the game: its menu bar takes the keys and
    # shows it, and Escape gives them back.
    g = Game(p)
    p.click(g.r["x"] + 100, g.r["y"] + 300)
    p.pump(0.3)
    bar = {"x": g.r["x"], "y": g.r["y"], "width": g.r["width"], "height": g.menu}
    plain = p.screenshot(bar)
    for key in ("F10", "Alt"):
        p.key(key)
        p.pump(0.4)
        check(p.screenshot(bar) != plain, f"{key} did not reach the game's menu bar")
        p.key("Escape")
        p.pump(0.4)
        check(p.screenshot(bar) == plain, f"Escape after {key} did not leave the menu bar")
    # A browser without WebAssembly: the page says so, and loads nothing.
    p.call("Page.addScriptToEvaluateOnNewDocument", source="delete window.WebAssembly;")
    p.navigate(url + "index.html")
    text = wait_for("the message", lambda: p.eval(
        "(() => { const e = document.getElementById('problem'); return e && !e.hidden && e.textContent })()"), 20)
    check("WebAssembly" in text, f"the message without WebAssembly: {text!r}")


def test_welcome(br, url, webframe):
    """The welcome frame of each page is the Linux program's, pixel for pixel."""
    p = br.new_page()
    for page, build in (("index.html", []), ("kelvarin-1.2.html", ["1.2"])):
        open_game(p, url + page)
        p.pump(0.5)
        png = tempfile.NamedTemporaryFile(suffix=".png", delete=False)
        g = Game(p)
        png.write(p.screenshot({"x": g.r["x"], "y": g.r["y"], "width": g.r["width"], "height": g.r["height"]}))
        png.close()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=tempfile.mkdtemp())
        out = subprocess.run([webframe, png.name] + build, capture_output=True, text=True, timeout=60,
                             env=env).stdout
        os.unlink(png.name)
        print(f"  {page} against the Linux program offscreen: " + "; ".join(out.splitlines()))
        check(out.startswith("identical"), f"{page}: the welcome frame differs from the Linux program's: {out}")


def start_game(g):
    """START, by Enter on the main window, until a piece falls."""
    for _ in range(3):
        g.p.click(g.r["x"] + 100, g.r["y"] + 300)  # the keyboard to the main window
        g.key("Enter")
        try:
            Player(g).falling(timeout=3)
            return
        except Failure:
            pass
    raise Failure("START did not start a game")


def clear_table(g):
    """An empty table, so that a game's score enters it: View > High Scores,
    Clear Scores, Yes, and OK."""
    p = g.p
    g.menu_item("v", "h")
    g.key("c", ALT)
    p.pump(0.5)
    g.key("y", ALT)
    p.pump(0.5)
    # The browser's platform gives the keyboard back to the main window when
    # the question closes, not to the table: a click on the table, and its
    # OK, the default button.
    p.click(g.r["x"] + g.r["width"] / 2, g.r["y"] + g.r["height"] / 2)
    p.pump(0.3)
    g.key("Enter")
    p.pump(0.5)
    check(g.store().get("List/S1") == "0", f"the cleared table was not saved: {g.store()}")


def started(br, url):
    """A new page of build 1.2.1 with its table cleared and a game started:
    the page, the game and its player."""
    p = br.new_page()
    open_game(p, url + "index.html")
    g = Game(p)
    p.click(g.r["x"] + 100, g.r["y"] + 300)  # the keyboard to the main window
    clear_table(g)
    start_game(g)
    return p, g, Player(g)


def clear_a_row(pl):
    """Places pieces until a row is cleared, 40 at the most."""
    while pl.lines == 0:
        check(pl.pieces < 40, "no row cleared in 40 pieces")
        pl.place()


def test_game(br, url):
    p, g, pl = started(br, url)
    paused = False
    while pl.lines == 0:
        check(pl.pieces < 40, "no row cleared in 40 pieces")
        pl.place()
        if pl.pieces == 2 and not paused:
            # Pause (Ctrl+P, the browser's print otherwise): nothing falls.
            cells = pl.falling()
            g.key("p", CTRL)
            p.pump(1.5)
            covered = g.well()
            check(not (cells & covered), "pausing did not cover the falling piece")
            # START (Enter) continues, with the piece where it was, or a row
            # lower (continuing takes one step down).
            g.key("Enter")
            back, _, r0 = normal(pl.falling())
            check(back == normal(cells)[0] and normal(cells)[2] - r0 in (0, 1, 2),
                  "the piece is not back where it was after the pause")
            paused = True
    print(f"  a row cleared after {pl.pieces} pieces")
    pl.top_out()
    # The end: the curtain, then the name window over the table's new entry.
    p.pump(2.5)
    g.key("a", CTRL)  # the whole offered name, whatever the selection
    p.type_text("Web Player")
    g.key("Enter")
    p.pump(1.0)
    s = g.store()
    check(s.get("List/N1") == "Web Player" and int(s.get("List/S1", "0")) > 0,
          f"the entry is not in the store: {s}")
    check(s.get("Startup/Name") == "Web Player", f"the name is not kept: {s}")
    g.key("Enter")  # the table's OK
    p.pump(0.3)
    return int(s["List/S1"])


def test_exit_reload(br, url):
    p = br.new_page()
    open_game(p, url + "index.html")
    g = Game(p)
    p.click(g.r["x"] + 100, g.r["y"] + 300)
    # An option changed, then File > Exit: the page says the game has ended.
    g.menu_item("o", "f")
    g.menu_item("f", "x")
    text = wait_for("the end of the game in the page", lambda: p.eval(
        "(() => { const e = document.getElementById('problem'); return e && !e.hidden && e.textContent })()"), 10)
    check("ended" in text, f"after Exit the page says {text!r}")
    s = g.store()
    check(s.get("Startup/Flash") == "False" and s.get("List/N1") == "Web Player", f"after Exit the store is {s}")
    p.call("Page.reload")
    time.sleep(0.5)
    open_game(p, url + "index.html")
    s = Game(p).store()
    check(s.get("Startup/Flash") == "False" and s.get("Startup/First") == "No" and s.get("List/N1") == "Web Player",
          f"after a reload the store is {s}")
    # Put the option back for the games that follow.
    g = Game(p)
    p.click(g.r["x"] + 100, g.r["y"] + 300)
    g.menu_item("o", "f")


def play_entry(g, name):
    g.p.click(g.r["x"] + 100, g.r["y"] + 300)
    g.key("Enter")
    pl = Player(g)
    clear_a_row(pl)
    pl.top_out()
    g.p.pump(2.5)
    g.key("a", CTRL)
    g.p.type_text(name)
    g.key("Enter")
    g.p.pump(1.0)
    g.key("Enter")


def test_two_tabs(br, url):
    a, b = br.new_page(), br.new_page()
    open_game(a, url + "index.html")
    open_game(b, url + "index.html")
    ga, gb = Game(a), Game(b)
    # Both copies loaded the same table; each makes an entry of its own.
    play_entry(ga, "Tab A")
    play_entry(gb, "Tab B")
    s = gb.store()
    names = {s.get(f"List/N{i}") for i in range(1, 5)}
    check({"Tab A", "Tab B", "Web Player"} <= names, f"both tabs' entries are not kept: {s}")


def test_end_behind_about(br, url):
    """A game that ends while the about window is open: the name window opens over it."""
    p, g, pl = started(br, url)
    clear_a_row(pl)
    # The well stacked high where the pieces enter, then the about window,
    # behind which gravity goes on until the game ends.
    end = time.monotonic() + 60
    while max([r for _, r in g.well()], default=0) < 16:
        check(time.monotonic() < end, "the well would not fill")
        g.key("Down", times=4)
        p.pump(0.1)
    g.menu_item("h", "a")
    # The last pieces fall at level 0's 870 ms a row, then the curtain, then
    # the name window, black, over the about window and the well.
    wait_for("the name window over the about window", lambda: g.shot().getpixel((80, 355)) == (0, 0, 0), 150,
             step=0.5)
    p.pump(2.0)
    for _ in range(2):  # the name window takes the keyboard once it is active
        g.key("a", CTRL)
        p.type_text("Behind About")
        g.key("Enter")
        p.pump(1.0)
        s = g.store()
        if s.get("List/N1") == "Behind About":
            break
    check(s.get("List/N1") == "Behind About", f"the entry is not in the store: {s}")
    g.key("Escape")  # the about window


TIMING_HOOK = """
(() => {
  const real = window.setTimeout;
  window.kqFires = [];
  window.setTimeout = function (f, ms, ...rest) {
    return real.call(window, function () { window.kqFires.push([ms, performance.now()]); return f.apply(this, rest); }, ms);
  };
  window.kqFloor = function (ms, n) {
    return new Promise(done => {
      const t = [];
      const step = () => { t.push(performance.now()); if (t.length > n) done(t); else real.call(window, step, ms); };
      real.call(window, step, ms);
    });
  };
})();
"""


def intervals(times):
    return [b - a for a, b in zip(times, times[1:])]


def p99(xs):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(len(xs) * 0.99))]


def test_gravity(br, url):
    p = br.new_page()
    p.call("Page.addScriptToEvaluateOnNewDocument", source=TIMING_HOOK)
    for level, interval, seconds in ((0, 870, 6.5), (10, 170, 3.0), (20, 5, 0.25)):
        open_game(p, url + "index.html")
        p.eval(f"localStorage.setItem('{PREFIX}Startup/Level', '{level}')")
        p.call("Page.reload")
        time.sleep(0.3)
        open_game(p, url + "index.html")
        g = Game(p)
        p.click(g.r["x"] + 100, g.r["y"] + 300)
        p.eval("window.kqFires.length = 0")
        g.key("Enter")
        time.sleep(seconds)
        fires = p.eval("window.kqFires.filter(f => f[0] > 0).map(f => f[1])")
        ticks = intervals(fires)[1:]
        floor = intervals(p.eval(f"window.kqFloor({interval}, {max(8, len(ticks))})", await_promise=True))
        check(len(ticks) >= 4, f"level {level}: {len(ticks)} ticks measured")
        mean, fmean = statistics.mean(ticks), statistics.mean(floor)
        figures[f"gravity{level}"] = (interval, mean, p99(ticks), fmean, p99(floor), len(ticks))
        print(f"  level {level}: gravity {interval} ms: mean {mean:.2f} ms, p99 {p99(ticks):.2f} ms over {len(ticks)};"
              f" setTimeout({interval}) floor: mean {fmean:.2f} ms, p99 {p99(floor):.2f} ms")
        check(abs(mean - interval) <= max(1.5, 0.02 * interval) + (fmean - interval),
              f"level {level}: gravity's mean interval {mean:.2f} ms for {interval} ms")
        # The p99 of some dozens of ticks is their slowest, which a busy
        # machine sets: it is reported, and the median is held.
        check(abs(statistics.median(ticks) - statistics.median(floor)) <= 1.0,
              f"level {level}: gravity's median {statistics.median(ticks):.2f} ms against the floor's"
              f" {statistics.median(floor):.2f} ms")
        g.key("p", CTRL)
    p.eval(f"localStorage.setItem('{PREFIX}Startup/Level', '0')")


FRAME_HOOK = """
(() => {
  const raf = window.requestAnimationFrame.bind(window);
  window.kqFrames = [];
  window.kqKeys = [];
  window.requestAnimationFrame = function (f) {
    return raf(function (t) { const r = f(t); window.kqFrames.push(performance.now()); return r; });
  };
  window.addEventListener("keydown", e => window.kqKeys.push(performance.now()), true);
})();
"""


def first_frame(br, url, title):
    """From the navigation to the first frame the program draws, in ms."""
    p = br.new_page()
    p.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_HOOK)
    p.navigate(url)
    wait_for(f"{title}'s first frame", lambda: p.eval(
        "(() => { try { return window.kqFrames.length > 0 && "
        "document.getElementById('screen').style.visibility === 'visible'; } catch (e) { return false; } })()"),
        60)
    p.pump(1.0)
    return p, p.eval("window.kqFrames[0]")


def key_to_frame(p, n=20):
    """From each of n presses of Right to the end of the frame that follows it, in ms."""
    out = []
    for i in range(n):
        p.key("Right" if i % 2 == 0 else "Left")
        p.pump(0.15)
        k, frames = p.eval("[window.kqKeys[window.kqKeys.length - 1], window.kqFrames]")
        after = [f for f in frames if f > k]
        if after:
            out.append(after[0] - k)
    return out


def test_figures(br, url, floor_url, folder, floor_folder):
    rows = {}
    for name, page_url, wasm in (("game", url + "index.html", os.path.join(folder, "kelvarin.wasm")),
                                 ("floor", floor_url + "index.html", os.path.join(floor_folder, "kq-floor.wasm"))):
        loads = []
        for _ in range(3):
            p, t = first_frame(br, page_url, name)
            loads.append(t)
        r = canvas_rect(p)
        p.click(r["x"] + 100, r["y"] + 300)
        if name == "game":
            p.key("Enter")  # a game, so that the keys move a piece
            p.pump(0.5)
        lat = key_to_frame(p)
        data = open(wasm, "rb").read()
        rows[name] = {"load_ms": statistics.median(loads), "wasm_bytes": len(data),
                      "wasm_gzip_bytes": len(gzip.compress(data, 9)),
                      "key_to_frame_ms": statistics.median(lat) if lat else None,
                      "key_to_frame_p99_ms": p99(lat) if lat else None}
        print(f"  {name}: first frame {rows[name]['load_ms']:.0f} ms after navigation (median of 3);"
              f" .wasm {len(data) / 1e6:.2f} MB, {rows[name]['wasm_gzip_bytes'] / 1e6:.2f} MB gzipped;"
              f" key to frame median {rows[name]['key_to_frame_ms']:.1f} ms, p99 {rows[name]['key_to_frame_p99_ms']:.1f} ms")
    figures["load"] = rows
    check(rows["game"]["key_to_frame_ms"] is not None, "no frame followed a key")


def test_refused_store(br, url):
    """A browser that keeps nothing for the page: said once, and the game plays on."""
    p = br.new_page()
    open_game(p, url + "index.html")
    before = Game(p).store()
    p.call("Page.addScriptToEvaluateOnNewDocument", source="""
        Storage.prototype.setItem = function () { throw new DOMException("full", "QuotaExceededError"); };""")
    open_game(p, url + "index.html")
    g = Game(p)
    p.pump(0.5)
    # The notice stands over the window; OK takes it away.
    check(g.shot().crop((0, g.menu, 486, 524)) != image(open_welcome_png(br, url)), "no notice was shown")
    g.key("Enter")
    p.pump(0.3)
    p.click(g.r["x"] + 100, g.r["y"] + 300)
    g.key("Enter")  # START
    Player(g).falling()
    check(g.store() == before, "the store changed although the browser refused it")


def open_welcome_png(br, url):
    p = br.new_page()
    open_game(p, url + "index.html")
    g = Game(p)
    png = g.shot().crop((0, g.menu, 486, 524))
    buf = io.BytesIO()
    png.save(buf, "PNG")
    return buf.getvalue()


def main():
    folder, webframe, floor_folder = sys.argv[1], sys.argv[2], sys.argv[3]
    srv = Server(folder)
    floor = Server(floor_folder)
    br = Browser()
    tests = [("pages", lambda: test_pages(br, srv.url)),
             ("welcome frame", lambda: test_welcome(br, srv.url, webframe)),
             ("a game by keys", lambda: test_game(br, srv.url)),
             ("exit and reload", lambda: test_exit_reload(br, srv.url)),
             ("two tabs", lambda: test_two_tabs(br, srv.url)),
             ("end behind the about window", lambda: test_end_behind_about(br, srv.url)),
             ("gravity", lambda: test_gravity(br, srv.url)),
             ("figures", lambda: test_figures(br, srv.url, floor.url, folder, floor_folder)),
             ("refused store", lambda: test_refused_store(br, srv.url))]
    only = os.environ.get("KQ_WEB_ONLY")
    nRun = 0
    try:
        for name, fn in tests:
            if only and only not in name:
                continue
            t = time.monotonic()
            nRun += 1
            try:
                fn()
                print(f"PASS {name} ({time.monotonic() - t:.1f} s)", flush=True)
            except Exception as e:  # one failure does not hide the others
                failures.append(name)
                print(f"FAIL {name}: {e}", flush=True)
    finally:
        br.close()
        srv.close()
        floor.close()
    if len(sys.argv) > 4:
        with open(sys.argv[4], "w") as f:
            json.dump(figures, f, indent=1)
    print(f"tst_web: {nRun - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
