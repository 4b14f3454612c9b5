#!/usr/bin/env python3
"""The browser test's own parts: the file server of scripts/web-serve.py over a real socket, and
the DevTools driver's WebSocket framing."""

import gzip
import http.client
import shutil
import struct
import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cdp  # noqa: E402

_spec = importlib.util.spec_from_file_location(
    "web_serve", os.path.join(HERE, "..", "..", "..", "scripts", "web-serve.py"))
web_serve = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(web_serve)


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        top = cls.tmp.name
        cls.root = os.path.join(top, "app")
        os.makedirs(os.path.join(cls.root, "sub"))
        cls.files = {
            "roadtest.html": b"<!doctype html><title>t</title>" * 40,
            "roadtest.js": b"console.log(1);\n" * 200,
            "roadtest.wasm": b"\0asm\1\0\0\0" + bytes(range(256)) * 20,
            "roadtest.data": bytes(5000),
            "icon.png": b"\x89PNG" + bytes(300),
            "sub/a b.txt": b"spaced",
            ".hidden": b"no",
        }
        for name, data in cls.files.items():
            with open(os.path.join(cls.root, name), "wb") as f:
                f.write(data)
        with open(os.path.join(top, "secret.txt"), "wb") as f:
            f.write(b"outside")
        os.symlink(os.path.join(top, "secret.txt"), os.path.join(cls.root, "link.txt"))
        cls.httpd = web_serve.serve(cls.root)
        cls.port = cls.httpd.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.httpd.shutdown()
        cls.httpd.server_close()
        cls.tmp.cleanup()

    def get(self, path, headers=None, method="GET"):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        c.request(method, path, headers=headers or {})
        r = c.getresponse()
        body = r.read()
        c.close()
        return r, body

    def test_listens_on_loopback_only_by_default(self):
        self.assertEqual(self.httpd.server_address[0], "127.0.0.1")

    def test_types_and_bodies(self):
        cases = [
            ("/roadtest.html", "text/html; charset=utf-8", "roadtest.html"),
            ("/", "text/html; charset=utf-8", "roadtest.html"),
            ("/roadtest.js", "text/javascript; charset=utf-8", "roadtest.js"),
            ("/roadtest.wasm", "application/wasm", "roadtest.wasm"),
            ("/roadtest.data", "application/octet-stream", "roadtest.data"),
            ("/roadtest.wasm?v=2", "application/wasm", "roadtest.wasm"),
            ("/sub/a%20b.txt", "text/plain; charset=utf-8", "sub/a b.txt"),
        ]
        for path, ctype, name in cases:
            with self.subTest(path=path):
                r, body = self.get(path)
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Content-Type"), ctype)
                self.assertIsNone(r.getheader("Content-Encoding"))
                self.assertEqual(body, self.files[name])
                self.assertEqual(r.getheader("Cache-Control"), "no-cache")

    def test_gzip_only_when_asked_and_worth_it(self):
        cases = [
            ("/roadtest.wasm", "gzip, deflate, br", True),
            ("/roadtest.wasm", "br;q=1.0, gzip;q=0.5", True),
            ("/roadtest.wasm", "gzip;q=0", False),
            ("/roadtest.wasm", "identity", False),
            ("/roadtest.js", "*", True),
            ("/icon.png", "gzip", False),
        ]
        for path, accept, zipped in cases:
            with self.subTest(path=path, accept=accept):
                r, body = self.get(path, {"Accept-Encoding": accept})
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Content-Encoding"), "gzip" if zipped else None)
                self.assertEqual(int(r.getheader("Content-Length")), len(body))
                self.assertEqual(gzip.decompress(body) if zipped else body, self.files[path[1:]])

    def test_nothing_outside_the_folder_no_listing_no_hidden_files(self):
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/sub/../../secret.txt", "/link.txt",
                     "/sub/", "/sub", "/.hidden", "/missing.js", "/%00roadtest.js",
                     "/..%5csecret.txt", "/%ff"]:
            with self.subTest(path=path):
                r, body = self.get(path)
                self.assertEqual(r.status, 404)
                self.assertNotIn(b"outside", body)
                self.assertNotIn(b"roadtest.js", body)

    def test_unchanged_file_is_not_sent_again_a_changed_one_is(self):
        path = os.path.join(self.root, "sub", "changing.js")
        with open(path, "wb") as f:
            f.write(b"let a = 1;")
        r, _ = self.get("/sub/changing.js")
        tag = r.getheader("ETag")
        r, body = self.get("/sub/changing.js", {"If-None-Match": tag})
        self.assertEqual((r.status, body), (304, b""))
        with open(path, "wb") as f:
            f.write(b"let a = 22;")
        os.utime(path, ns=(1, 10**18))  # a new version even on a coarse clock
        r, body = self.get("/sub/changing.js", {"If-None-Match": tag})
        self.assertEqual((r.status, body), (200, b"let a = 22;"))
        self.assertNotEqual(r.getheader("ETag"), tag)

    def test_head_sends_headers_only(self):
        r, body = self.get("/roadtest.wasm", method="HEAD")
        self.assertEqual((r.status, body), (200, b""))
        self.assertEqual(int(r.getheader("Content-Length")), len(self.files["roadtest.wasm"]))


class FrameTest(unittest.TestCase):
    def test_round_trip_across_the_length_forms(self):
        # 125 fits the first byte, 126..65535 take two more, above that eight.
        for n in [0, 1, 125, 126, 127, 65535, 65536, 200000]:
            with self.subTest(n=n):
                payload = bytes((i * 7) & 0xFF for i in range(n))
                frame = cdp.encode_frame(0x1, payload, b"\x01\x80\x33\xfe")
                self.assertEqual(frame[1] & 0x80, 0x80)  # a client's frame is masked
                if n:
                    self.assertNotEqual(frame[-n:], payload)  # sent masked, not in the clear
                pos = 0

                def read(k):
                    nonlocal pos
                    out = frame[pos:pos + k]
                    pos += k
                    return out

                self.assertEqual(cdp.decode_frame(read), (True, 0x1, payload))
                self.assertEqual(pos, len(frame))

    def test_server_frames_unmasked_and_in_pieces(self):
        # A server's frame carries no mask; a message may come as a first frame and continuations.
        first = bytes([0x01, 3]) + b"abc"
        last = bytes([0x80, 126]) + (300).to_bytes(2, "big") + b"d" * 300
        data, pos = first + last, 0

        def read(k):
            nonlocal pos
            out = data[pos:pos + k]
            pos += k
            return out

        self.assertEqual(cdp.decode_frame(read), (False, 0x1, b"abc"))
        self.assertEqual(cdp.decode_frame(read), (True, 0x0, b"d" * 300))


# A page that keeps the game's side of the contract in a few lines of script: its arguments and a
# stderr line on the console, `roadtestReady` at the first frame, each touch logged, the exit code
# set when the last finger lifts, and a count of loads kept in the profile.
FIXTURE_PAGE = b"""<!doctype html><meta charset="utf-8">
<style>html,body{margin:0}canvas{position:fixed;left:0;top:0;width:100vw;height:100vh}</style>
<canvas id="canvas"></canvas>
<script>
const args = new URLSearchParams(location.search).getAll('a');
console.log('args ' + JSON.stringify(args));
console.error('to stderr');
if (args.includes('--throw')) setTimeout(() => { throw new Error('boom'); }, 0);
const runs = Number(localStorage.getItem('runs') || 0) + 1;
localStorage.setItem('runs', runs);
console.log('runs ' + runs);
const c = document.getElementById('canvas');
for (const kind of ['touchstart', 'touchmove', 'touchend']) {
  c.addEventListener(kind, e => {
    e.preventDefault();
    const moved = [...e.changedTouches].map(t => t.identifier + '@' + Math.round(t.clientX) + ',' +
                                              Math.round(t.clientY));
    console.log(kind + ' ' + moved.join(' ') + ' down ' + e.touches.length);
    if (kind === 'touchend' && e.touches.length === 0) window.roadtestExit = 3;
  }, {passive: false});
}
requestAnimationFrame(() => { window.roadtestReady = true; });
</script>
"""


@unittest.skipUnless(shutil.which(cdp.CHROMIUM), "no chromium")
class DriverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        with open(os.path.join(cls.tmp.name, "roadtest.html"), "wb") as f:
            f.write(FIXTURE_PAGE)
        cls.httpd = web_serve.serve(cls.tmp.name)
        cls.url = f"http://127.0.0.1:{cls.httpd.server_address[1]}/roadtest.html"
        cls.browser = cdp.Chromium()
        cls.page = cls.browser.page()

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        cls.browser.close()
        cls.httpd.shutdown()
        cls.httpd.server_close()
        cls.tmp.cleanup()

    def test_arguments_console_fingers_exit_and_a_kept_profile(self):
        p = self.page
        p.navigate(self.url + "?a=--scene&a=a%20b%26c")
        p.wait_ready(60)
        p.finger_down(0, (100, 200))
        p.finger_down(1, (640, 360))
        p.finger_up(1)  # finger 0 stays down
        p.finger_move(0, (110, 200))
        p.finger_up(0)
        self.assertEqual(p.wait_exit(60), 3)
        lines = [c for c in p.console if c.kind == "out" and c.text.startswith("touch")]
        self.assertEqual([c.text for c in lines], [
            "touchstart 0@100,200 down 1",
            "touchstart 1@640,360 down 2",
            "touchend 1@640,360 down 1",
            "touchmove 0@110,200 down 1",
            "touchend 0@110,200 down 0",
        ])
        self.assertIn(cdp.Console("out", 'args ["--scene","a b&c"]'), p.console)
        self.assertIn(cdp.Console("err", "to stderr"), p.console)
        runs = next(c.text for c in p.console if c.text.startswith("runs "))
        shot = p.screenshot(os.path.join(self.tmp.name, "shot.png"))
        with open(shot, "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack("!II", head[16:24]), (1280, 720))
        # A second load of the same profile finds what the first one kept.
        p.navigate(self.url)
        p.wait_ready(60)
        self.assertIn(cdp.Console("out", "runs %d" % (int(runs.split()[1]) + 1)), p.console)

    def test_waits_end_with_the_reason(self):
        p = self.page
        p.navigate(self.url)
        p.wait_ready(60)
        with self.assertRaisesRegex(cdp.BrowserError, "exit.*within 1 s"):
            p.wait_exit(1)
        p.navigate(self.url + "?a=--throw")
        with self.assertRaisesRegex(cdp.BrowserError, "threw.*boom"):
            p.wait_console(lambda c: "never" in c.text, 60, "a line that never comes")


if __name__ == "__main__":
    unittest.main()
