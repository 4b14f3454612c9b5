#!/usr/bin/env python3
"""Serves the browser build (build/web/app, or the folder given) over HTTP.

    python3 scripts/web-serve.py [--root DIR] [--port N] [--bind ADDRESS]

Listens on 127.0.0.1 unless --bind names another address (0.0.0.0 to reach a phone on the same
network). Port 0, the default, takes a free port; the first line printed is
"serving DIR at http://HOST:PORT/roadtest.html". Only regular files inside the folder are served:
no listings, nothing through a link or a ".." that leads out. Each file goes with its MIME type
(application/wasm for the code), gzipped when the browser accepts it, with an ETag and
"Cache-Control: no-cache", so a rebuilt file is always fetched again and an unchanged one is
answered with 304.
"""

import argparse
import gzip
import hashlib
import http.server
import os
import posixpath
import socketserver
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".css": "text/css; charset=utf-8",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".webmanifest": "application/manifest+json",
    ".txt": "text/plain; charset=utf-8",
}
# Pictures are compressed already; gzip gains nothing on them.
NOT_GZIPPED = {".png", ".ico", ".jpg", ".jpeg", ".webp"}
INDEX = "roadtest.html"


class Files:
    """The served folder, with each file's gzipped body computed once per version of the file."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self._cache = {}
        self._lock = threading.Lock()

    def resolve(self, url_path):
        """The real path of a regular file inside the root for a request path, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(url_path).path, errors="strict")
        if "\0" in path or "\\" in path:
            return None
        path = posixpath.normpath("/" + path.lstrip("/"))
        if path == "/":
            path = "/" + INDEX
        parts = [p for p in path.split("/") if p]
        if any(p.startswith(".") for p in parts):
            return None  # ".." is gone after normpath; hidden files are not served either
        full = os.path.realpath(os.path.join(self.root, *parts))
        if os.path.commonpath([self.root, full]) != self.root or not os.path.isfile(full):
            return None
        return full

    def body(self, full, want_gzip):
        """(bytes, etag, gzipped) for the file as it is now."""
        st = os.stat(full)
        key = (full, want_gzip)
        stamp = (st.st_mtime_ns, st.st_size)
        with self._lock:
            hit = self._cache.get(key)
        if hit and hit[0] == stamp:
            return hit[1]
        with open(full, "rb") as f:
            data = f.read()
        etag = '"' + hashlib.sha1(data).hexdigest()[:20] + ("-gz" if want_gzip else "") + '"'
        if want_gzip:
            data = gzip.compress(data, compresslevel=6, mtime=0)
        out = (data, etag, want_gzip)
        with self._lock:
            self._cache[key] = (stamp, out)
        return out


def accepts_gzip(header):
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        if fields[0].lower() in ("gzip", "*"):
            q = 1.0
            for f in fields[1:]:
                if f.lower().startswith("q="):
                    try:
                        q = float(f[2:])
                    except ValueError:
                        q = 0.0
            if q > 0:
                return True
    return False


def make_handler(files, quiet):
    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "roadtest-serve"
        sys_version = ""

        def do_GET(self):
            self._answer(send_body=True)

        def do_HEAD(self):
            self._answer(send_body=False)

        def _answer(self, send_body):
            try:
                full = files.resolve(self.path)
            except UnicodeDecodeError:
                full = None
            if full is None:
                self.send_error(404, "Not Found")
                return
            ext = os.path.splitext(full)[1].lower()
            gz = ext not in NOT_GZIPPED and accepts_gzip(self.headers.get("Accept-Encoding"))
            data, etag, gz = files.body(full, gz)
            inm = self.headers.get("If-None-Match")
            if inm and etag in [t.strip() for t in inm.split(",")]:
                self.send_response(304)
                self._common_headers(etag)
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            if gz:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(data)))
            self._common_headers(etag)
            self.end_headers()
            if send_body:
                self.wfile.write(data)

        def _common_headers(self, etag):
            self.send_header("ETag", etag)
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("X-Content-Type-Options", "nosniff")

        def log_message(self, fmt, *args):
            if not quiet:
                sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(root, bind="127.0.0.1", port=0, quiet=True):
    """A running server (in a thread of its own); `.server_address` holds the port it took."""
    files = Files(root)
    httpd = Server((bind, port), make_handler(files, quiet))
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="Serve the browser build over HTTP.")
    ap.add_argument("--root", default=os.path.join(here, "..", "build", "web", "app"),
                    help="the folder to serve (default: build/web/app)")
    ap.add_argument("--port", type=int, default=0, help="the port (default 0: a free one)")
    ap.add_argument("--bind", default="127.0.0.1",
                    help="the address to listen on (default 127.0.0.1; 0.0.0.0 for every network)")
    ap.add_argument("--log", action="store_true", help="print each request on stderr")
    a = ap.parse_args()
    if not os.path.isdir(a.root):
        sys.exit(f"web-serve: no folder {a.root} (build the web preset first)")
    httpd = serve(a.root, a.bind, a.port, quiet=not a.log)
    host, port = httpd.server_address[:2]
    shown = "127.0.0.1" if host == "0.0.0.0" else host
    print(f"serving {os.path.realpath(a.root)} at http://{shown}:{port}/{INDEX}", flush=True)
    if host == "0.0.0.0":
        print("listening on every network: open http://<this machine's address>:%d/%s on the phone"
              % (port, INDEX), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    httpd.shutdown()


if __name__ == "__main__":
    main()
