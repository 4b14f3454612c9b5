"""Headless Chromium driven over the DevTools protocol, with nothing but Python's standard library.

Chromium is started on a profile folder of its own (kept across a reload, so IndexedDB survives),
with the debugging port chosen by the browser and read back from its DevToolsActivePort file. A
Page collects the console lines, uncaught exceptions and crashes as events, waits for the game's
`window.roadtestReady` / `window.roadtestExit` with generous limits, sends touches and takes PNG
screenshots.
"""

import base64
import collections
import hashlib
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import urllib.parse
import urllib.request

CHROMIUM = os.environ.get("ROADTEST_CHROMIUM", "/usr/bin/chromium")


class BrowserError(RuntimeError):
    pass


# ---- A small WebSocket client (RFC 6455): text frames out, masked; any frames in. ----

_WS_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def encode_frame(opcode, payload, mask):
    """One final frame; a client masks every frame it sends with the four bytes `mask`."""
    head = bytes([0x80 | opcode])
    n = len(payload)
    if n < 126:
        head += bytes([0x80 | n])
    elif n < 1 << 16:
        head += bytes([0x80 | 126]) + struct.pack("!H", n)
    else:
        head += bytes([0x80 | 127]) + struct.pack("!Q", n)
    return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


def decode_frame(read):
    """Reads one frame through `read(n)` (exactly n bytes): (fin, opcode, payload)."""
    b0, b1 = read(2)
    n = b1 & 0x7F
    if n == 126:
        (n,) = struct.unpack("!H", read(2))
    elif n == 127:
        (n,) = struct.unpack("!Q", read(8))
    mask = read(4) if b1 & 0x80 else None
    payload = read(n) if n else b""
    if mask:
        payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return bool(b0 & 0x80), b0 & 0x0F, payload


class WebSocket:
    def __init__(self, url, timeout=60):
        u = urllib.parse.urlparse(url)
        if u.scheme != "ws" or u.hostname not in ("127.0.0.1", "localhost"):
            raise BrowserError(f"the DevTools socket must be local ws://, not {url}")
        self.sock = socket.create_connection((u.hostname, u.port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        path = u.path + (("?" + u.query) if u.query else "")
        self.sock.sendall(
            (
                f"GET {path} HTTP/1.1\r\nHost: {u.hostname}:{u.port}\r\nUpgrade: websocket\r\n"
                f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
            ).encode()
        )
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise BrowserError("the DevTools socket closed during the handshake")
            head += chunk
        head, self._buf = head.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        if " 101 " not in lines[0] + " ":
            raise BrowserError(f"the DevTools socket refused the upgrade: {lines[0]}")
        want = base64.b64encode(hashlib.sha1((key + _WS_GUID).encode()).digest()).decode()
        headers = {k.strip().lower(): v.strip() for k, v in (l.split(":", 1) for l in lines[1:] if ":" in l)}
        if headers.get("sec-websocket-accept") != want:
            raise BrowserError("the DevTools socket answered with a wrong accept key")

    def _read(self, n):
        while len(self._buf) < n:
            chunk = self.sock.recv(max(65536, n - len(self._buf)))
            if not chunk:
                raise BrowserError("the DevTools socket closed")
            self._buf += chunk
        out, self._buf = self._buf[:n], self._buf[n:]
        return out

    def send_text(self, text):
        self.sock.sendall(encode_frame(0x1, text.encode(), os.urandom(4)))

    def recv_text(self, timeout):
        """The next whole text message; None when nothing came within `timeout` seconds."""
        self.sock.settimeout(timeout)
        parts = []
        try:
            while True:
                fin, op, payload = decode_frame(self._read)
                if op == 0x9:  # ping
                    self.sock.sendall(encode_frame(0xA, payload, os.urandom(4)))
                    continue
                if op == 0x8:
                    raise BrowserError("the browser closed the DevTools socket")
                if op in (0x0, 0x1, 0x2):
                    parts.append(payload)
                    if fin:
                        return b"".join(parts).decode("utf-8")
        except socket.timeout:
            if parts:  # a message cut in the middle: the stream is lost
                raise BrowserError("the DevTools socket stalled inside a message")
            return None

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


# ---- The browser ----


class Chromium:
    """A headless Chromium on its own profile; `profile` kept by the caller survives `close`."""

    def __init__(self, profile=None, width=1280, height=720, start_limit=60):
        self.width, self.height = width, height
        self._own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="roadtest-chromium-")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        args = [
            CHROMIUM,
            "--headless=new",
            "--remote-debugging-port=0",
            f"--user-data-dir={self.profile}",
            "--enable-unsafe-swiftshader",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-renderer-backgrounding",
            "--disable-background-timer-throttling",
            f"--window-size={width},{height}",
        ]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium's sandbox refuses to start as root
        self._log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args + ["about:blank"], stdout=self._log, stderr=subprocess.STDOUT,
                                     start_new_session=True)
        deadline = time.monotonic() + start_limit
        while True:
            if self.proc.poll() is not None:
                raise BrowserError(f"chromium exited with {self.proc.returncode} at start; see {self._log.name}")
            try:
                with open(port_file) as f:
                    lines = f.read().split("\n")
                if len(lines) >= 2 and lines[0].strip().isdigit():
                    self.port = int(lines[0])
                    break
            except FileNotFoundError:
                pass
            if time.monotonic() > deadline:
                self.close()
                raise BrowserError(f"chromium wrote no DevToolsActivePort within {start_limit} s")
            time.sleep(0.05)

    def page(self):
        """The browser's first tab, connected, its page the browser's size (the window's frame
        takes none of it) and taking touches."""
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list", timeout=30) as r:
            targets = json.load(r)
        for t in targets:
            if t.get("type") == "page":
                p = Page(t["webSocketDebuggerUrl"])
                p.call("Emulation.setDeviceMetricsOverride",
                       {"width": self.width, "height": self.height, "deviceScaleFactor": 1, "mobile": False})
                p.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
                return p
        raise BrowserError("chromium has no page target")

    def close(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self._log.close()
        if self._own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


# ---- One tab ----

Console = collections.namedtuple("Console", "kind text")


class Page:
    def __init__(self, ws_url):
        self.ws = WebSocket(ws_url)
        self._next_id = 0
        self.console = []  # every Console line since the last navigation
        self.exceptions = []
        self.crashed = False
        self.on_event = None  # called with (method, params) for every event
        self._fingers = {}
        self._navigated = {}
        for domain in ("Page", "Runtime", "Inspector"):
            self.call(domain + ".enable")

    # -- the protocol --

    def call(self, method, params=None, timeout=60):
        self._next_id += 1
        my_id = self._next_id
        self.ws.send_text(json.dumps({"id": my_id, "method": method, "params": params or {}}))
        deadline = time.monotonic() + timeout
        while True:
            msg = self._pump(deadline - time.monotonic())
            if msg is None:
                raise BrowserError(f"{method}: no answer within {timeout} s")
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise BrowserError(f"{method}: {msg['error'].get('message')}")
                return msg.get("result", {})

    def _pump(self, timeout):
        """Handles events until a reply comes (returned) or `timeout` passes (None)."""
        while True:
            text = self.ws.recv_text(max(0.0, timeout))
            if text is None:
                return None
            msg = json.loads(text)
            if "method" not in msg:
                return msg
            self._event(msg["method"], msg.get("params", {}))

    def _event(self, method, p):
        if method == "Runtime.consoleAPICalled":
            words = []
            for a in p.get("args", []):
                if "value" in a:
                    v = a["value"]
                    words.append(v if isinstance(v, str) else json.dumps(v))
                else:
                    words.append(a.get("description", a.get("unserializableValue", "")))
            # stdout arrives as console.log; everything else (error, warning, ...) is stderr.
            kind = "out" if p.get("type") in ("log", "info") else "err"
            self.console.append(Console(kind, " ".join(words)))
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            self.exceptions.append(d.get("exception", {}).get("description") or d.get("text", "?"))
        elif method == "Inspector.targetCrashed":
            self.crashed = True
        elif method == "Page.frameNavigated" and not p.get("frame", {}).get("parentId"):
            # A new document in the tab: what came before it belongs to the old one.
            self._navigated[p["frame"].get("loaderId")] = (len(self.console), len(self.exceptions))
        if self.on_event:
            self.on_event(method, p)

    def drain(self, seconds=0.0):
        """Handles the events that have come (and those within `seconds`)."""
        self._pump(seconds)

    # -- what a test does --

    def navigate(self, url, limit=60):
        """Opens `url` in the tab and returns once its document has replaced the old one; from
        then on `console` and `exceptions` hold the new document's alone."""
        self.crashed = False
        self._fingers = {}
        self._navigated = {}
        result = self.call("Page.navigate", {"url": url})
        if result.get("errorText"):
            raise BrowserError(f"navigating to {url}: {result['errorText']}")
        loader = result.get("loaderId")
        deadline = time.monotonic() + limit
        while loader not in self._navigated:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError(f"{url} did not open within {limit} s")
            self._pump(min(left, 0.5))
        c, e = self._navigated.pop(loader)
        self.console, self.exceptions = self.console[c:], self.exceptions[e:]

    def evaluate(self, expression, timeout=60, await_promise=False):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": await_promise}, timeout)
        if "exceptionDetails" in r:
            raise BrowserError(f"{expression}: {r['exceptionDetails'].get('text')}")
        return r.get("result", {}).get("value")

    def wait_for(self, expression, limit, what, poll=0.05):
        """Waits until `expression` is neither undefined nor null nor false; returns its value.
        Fails at once when the page crashes or throws, and after `limit` seconds."""
        deadline = time.monotonic() + limit
        while True:
            if self.crashed:
                raise BrowserError(f"the page crashed while waiting for {what}")
            if self.exceptions:
                raise BrowserError(f"the page threw while waiting for {what}: {self.exceptions[0]}")
            try:
                v = self.evaluate(expression, timeout=max(1.0, deadline - time.monotonic()))
            except BrowserError as e:
                # During a navigation the old document's context goes away: ask again.
                if "context" not in str(e).lower():
                    raise
                v = None
            if v not in (None, False):
                return v
            if time.monotonic() > deadline:
                raise BrowserError(f"{what} did not happen within {limit} s")
            self.drain(poll)

    def wait_console(self, predicate, limit, what, start=0):
        """Waits for a console line (from index `start` on) that `predicate` accepts; returns its
        index."""
        deadline = time.monotonic() + limit
        i = start
        while True:
            while i < len(self.console):
                if predicate(self.console[i]):
                    return i
                i += 1
            if self.crashed:
                raise BrowserError(f"the page crashed while waiting for {what}")
            if self.exceptions:
                raise BrowserError(f"the page threw while waiting for {what}: {self.exceptions[0]}")
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError(f"{what} did not happen within {limit} s")
            self.drain(min(left, 0.5))

    def wait_exit(self, limit):
        return self.wait_for("window.roadtestExit !== undefined && {code: window.roadtestExit}",
                             limit, "the game's exit")["code"]

    def wait_ready(self, limit):
        self.wait_for("window.roadtestReady === true", limit, "the game's first frame")

    # Fingers, each by its number, at CSS pixels of the page. The protocol's event names the
    # points it changes: those a touchStart lists go down, those a touchEnd lists lift, the others
    # stay as they are.
    def finger_down(self, finger, at):
        self._fingers[finger] = at
        self._touch("touchStart", finger, at)

    def finger_move(self, finger, at):
        self._fingers[finger] = at
        self._touch("touchMove", finger, at)

    def finger_up(self, finger):
        self._touch("touchEnd", finger, self._fingers.pop(finger))

    def _touch(self, kind, finger, at):
        x, y = at
        point = {"x": x, "y": y, "id": finger, "radiusX": 8, "radiusY": 8, "force": 1}
        self.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [point]})

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def close(self):
        self.ws.close()
