# SPDX-License-Identifier: MIT
# A headless Chromium of the test's own and a small client of its DevTools
# protocol: the browser is started with a profile in a temporary folder,
# every wait is bounded, and the browser and the server are ended by their
# process ids.
import base64
import http.client
import io
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import websocket
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


class Failure(Exception):
    pass


def wait_for(what, fn, timeout, step=0.05):
    end = time.monotonic() + timeout
    while True:
        v = fn()
        if v:
            return v
        if time.monotonic() > end:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(step)


def end_process(p, grace=5):
    """Ends a process the test started, by its id: TERM, then KILL."""
    if p.poll() is not None:
        return
    try:
        os.kill(p.pid, signal.SIGTERM)
        p.wait(grace)
    except subprocess.TimeoutExpired:
        os.kill(p.pid, signal.SIGKILL)
        p.wait(grace)
    except ProcessLookupError:
        pass


class Server:
    """The folder served on 127.0.0.1, on a free port of its own."""

    def __init__(self, folder):
        self.p = subprocess.Popen([sys.executable, os.path.join(HERE, "..", "serve.py"), folder, "0"],
                                  stdout=subprocess.PIPE, text=True)
        self.url = self.p.stdout.readline().strip()
        if not self.url.startswith("http://127.0.0.1:"):
            end_process(self.p)
            raise Failure("the server did not start")

    def close(self):
        end_process(self.p)


class Page:
    """One page target: commands answered in order, events kept until read."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=30, suppress_origin=True)
        self.nId = 0
        self.events = []
        self.console = []

    def _take(self, msg):
        if msg.get("method") == "Runtime.consoleAPICalled":
            args = msg["params"]["args"]
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif "method" in msg:
            self.events.append(msg)

    def call(self, method, timeout=30, **params):
        self.nId += 1
        n = self.nId
        self.ws.send(json.dumps({"id": n, "method": method, "params": params}))
        end = time.monotonic() + timeout
        while True:
            self.ws.settimeout(max(0.01, end - time.monotonic()))
            try:
                msg = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise Failure(f"no answer to {method} in {timeout} s")
            if msg.get("id") == n:
                if "error" in msg:
                    raise Failure(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self._take(msg)

    def pump(self, seconds=0.0):
        """Reads what has arrived, for a while."""
        end = time.monotonic() + seconds
        while True:
            self.ws.settimeout(max(0.001, end - time.monotonic()))
            try:
                self._take(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                return
            if time.monotonic() > end:
                return

    def eval(self, expression, timeout=30, await_promise=False):
        r = self.call("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                      awaitPromise=await_promise)
        if "exceptionDetails" in r:
            raise Failure(f"{expression[:60]}: {r['exceptionDetails']}")
        return r["result"].get("value")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def screenshot(self, clip=None):
        params = {"format": "png"}
        if clip:
            params["clip"] = {**clip, "scale": 1}
        return base64.b64decode(self.call("Page.captureScreenshot", **params)["data"])

    # Keys: a press and a release as the keyboard makes them.
    KEYS = {
        "Left": ("ArrowLeft", 37), "Right": ("ArrowRight", 39), "Up": ("ArrowUp", 38), "Down": ("ArrowDown", 40),
        "Enter": ("Enter", 13), "Escape": ("Escape", 27), "F10": ("F10", 121), "Alt": ("Alt", 18),
        "Backspace": ("Backspace", 8), "Tab": ("Tab", 9), "Space": (" ", 32), "Control": ("Control", 17),
    }

    def key(self, name, modifiers=0):
        """A real key event: name is a key above, or one character."""
        if name in self.KEYS:
            key, vk = self.KEYS[name]
            code = {"Enter": "Enter", "Escape": "Escape", "F10": "F10", "Alt": "AltLeft", "Backspace": "Backspace",
                    "Tab": "Tab", " ": "Space", "Control": "ControlLeft"}.get(key, key)
            text = {"Enter": "\r", " ": " "}.get(key, "")
        else:
            key = name
            vk = ord(name.upper()) if name.isalnum() else ord(name)
            code = ("Key" + name.upper()) if name.isalpha() else ("Digit" + name if name.isdigit() else "")
            text = name if not (modifiers & 2) else ""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk, "modifiers": modifiers}
        if text:
            down["text"] = text
            down["unmodifiedText"] = text
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk,
                  nativeVirtualKeyCode=vk, modifiers=modifiers)

    def type_text(self, text):
        for c in text:
            self.key(c)

    def click(self, x, y):
        for t in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=t, x=x, y=y, button="left", clickCount=1)

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass


class Browser:
    """Debian's Chromium, headless, with a fresh profile of its own."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="kq-chromium-")
        args = ["/usr/bin/chromium", "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-gpu-sandbox", "--remote-debugging-port=0",
                "--force-device-scale-factor=1", "--enable-logging=stderr", "--v=0", "--hide-scrollbars", "--window-size=900,800",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows", f"--user-data-dir={self.profile}", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        self.p = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        wait_for("Chromium's DevTools port", lambda: os.path.exists(port_file) and open(port_file).read().strip(), 30)
        self.port = int(open(port_file).read().split()[0])
        self.pages = []

    def _json(self, path, method="GET"):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        c.request(method, path)
        body = c.getresponse().read()
        c.close()
        return json.loads(body)

    def new_page(self, url="about:blank"):
        """A page in a window of its own (a background tab gets no frames)."""
        if not hasattr(self, "browser_ws"):
            self.browser_ws = Page(self._json("/json/version")["webSocketDebuggerUrl"])
        t = self.browser_ws.call("Target.createTarget", url="about:blank", newWindow=True)
        page = Page(f"ws://127.0.0.1:{self.port}/devtools/page/{t['targetId']}")
        page.call("Page.enable")
        page.call("Runtime.enable")
        self.pages.append(page)
        if url != "about:blank":
            page.navigate(url)
        return page

    def close(self):
        for page in self.pages + ([self.browser_ws] if hasattr(self, "browser_ws") else []):
            page.close()
        # The browser's helpers are its children in its own session.
        if self.p.poll() is None:
            try:
                os.killpg(self.p.pid, signal.SIGTERM)
                self.p.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.p.pid, signal.SIGKILL)
                self.p.wait(5)
            except ProcessLookupError:
                pass
        self.log.close()
        if os.environ.get("KQ_KEEP_BROWSER_LOG"):
            shutil.copy(os.path.join(self.profile, "chromium.log"), os.environ["KQ_KEEP_BROWSER_LOG"])
        shutil.rmtree(self.profile, ignore_errors=True)


def canvas_rect(page):
    return json.loads(page.eval("JSON.stringify(document.getElementById('screen').getBoundingClientRect())"))


def open_game(page, url, timeout=60):
    """Loads a page of the game and waits until the game's window is shown."""
    page.navigate(url)

    def shown():
        try:
            return page.eval("(() => { const c = document.getElementById('screen');"
                             " return !!c && c.style.visibility === 'visible' && c.style.width !== '' })()")
        except Failure:
            return False

    wait_for("the game's window in the page", shown, timeout)
    page.pump(0.5)



def image(png):
    return Image.open(io.BytesIO(png)).convert("RGB")
