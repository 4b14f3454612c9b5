#!/usr/bin/env python3
"""Figures of the browser build, in headless Chromium on software WebGL2 (no pass or fail):

    python3 bench/web_figures.py [--app build/web/app] [--seconds 10]

  - start-up: from the navigation to the first frame of the menu (`--scene MainMenuScene`), and
    to the splash's first frame as a player starts (no arguments), in ms;
  - frames per second in the menu, and while driving T1_L0 with the gas pedal held by a finger
    (`--scene T1_L0`), counted by the page's animation frames over --seconds, with the longest
    frame;
  - the sizes of roadtest.wasm, .js, .data, .html and the other files served beside them, raw
    and gzipped (level 6, as scripts/web-serve.py sends them), and the totals.
Build first: bash scripts/web-deps.sh && cmake --preset web && cmake --build --preset web.
"""

import argparse
import gzip
import importlib.util
import os
import signal
import sys

REPO = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(REPO, "tests", "app", "web"))
import cdp  # noqa: E402
import web_test  # noqa: E402

_spec = importlib.util.spec_from_file_location("web_serve", os.path.join(REPO, "scripts", "web-serve.py"))
web_serve = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(web_serve)

# Notes the moment the page says its first frame is drawn, in ms since the navigation started.
READY_STAMP = """
(() => {
  let ready;
  Object.defineProperty(window, 'roadtestReady', {
    configurable: true,
    get() { return ready; },
    set(v) {
      if (v === true && window.roadtestReadyAt === undefined) window.roadtestReadyAt = performance.now();
      ready = v;
    },
  });
})();
"""

COUNT_FRAMES = """
new Promise(done => {
  let n = 0, first = null, last = null, longest = 0;
  function tick(t) {
    if (first === null) first = t; else longest = Math.max(longest, t - last);
    last = t;
    if (t - first < %d) { n++; requestAnimationFrame(tick); }
    else done({frames: n, ms: t - first, longest: longest});
  }
  requestAnimationFrame(tick);
})
"""

RENDERER = """
(() => {
  const gl = document.createElement('canvas').getContext('webgl2');
  if (!gl) return 'no WebGL2';
  const i = gl.getExtension('WEBGL_debug_renderer_info');
  return gl.getParameter(i ? i.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
})()
"""


def start(page, url, args):
    page.navigate(web_test.page_url(url, args))
    page.wait_ready(300)
    return page.evaluate("window.roadtestReadyAt")


def count_frames(page, seconds):
    r = page.evaluate(COUNT_FRAMES % int(seconds * 1000), timeout=seconds + 120, await_promise=True)
    return r["frames"] * 1000.0 / r["ms"], r["longest"]


def sizes(app):
    """Every file the page may load from the folder (the kinds the server knows), the page's
    own first: (name, raw, gzipped)."""
    order = {"wasm": 0, "js": 1, "data": 2, "html": 3}
    names = [n for n in os.listdir(app) if os.path.isfile(os.path.join(app, n))
             and os.path.splitext(n)[1].lower() in web_serve.TYPES]
    names.sort(key=lambda n: (not n.startswith("roadtest."), order.get(n.split(".", 1)[-1], 9), n))
    rows, total_raw, total_gz = [], 0, 0
    for name in names:
        with open(os.path.join(app, name), "rb") as f:
            data = f.read()
        gz = len(gzip.compress(data, compresslevel=6, mtime=0))
        rows.append((name, len(data), gz))
        total_raw += len(data)
        total_gz += gz
    return rows, total_raw, total_gz


def mb(n):
    return f"{n / 1e6:7.2f} MB"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--app", default=os.path.join(REPO, "build", "web", "app"))
    ap.add_argument("--seconds", type=float, default=10, help="how long each frame count lasts")
    a = ap.parse_args()
    if not os.path.exists(os.path.join(a.app, "roadtest.html")):
        sys.exit(f"web_figures: no roadtest.html in {a.app}; build the web preset first")

    rows, total_raw, total_gz = sizes(a.app)
    print("sizes (raw, gzipped):")
    width = max([len(r[0]) for r in rows] + [5])
    for name, raw, gz in rows:
        print(f"  {name:{width}}  {mb(raw)}  {mb(gz)}")
    print(f"  {'total':{width}}  {mb(total_raw)}  {mb(total_gz)}")

    # Stopped from outside (a timeout), still close the browser: it runs in a session of its own.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    httpd = web_serve.serve(a.app)
    url = f"http://127.0.0.1:{httpd.server_address[1]}/roadtest.html"
    browser = cdp.Chromium()
    try:
        page = browser.page()
        page.call("Page.addScriptToEvaluateOnNewDocument", {"source": READY_STAMP})
        print(f"browser: {page.evaluate('navigator.userAgent')}")
        print(f"WebGL2: {page.evaluate(RENDERER)}")

        # The first load also fills the browser's compiled-code cache; a player's second visit is
        # the second figure.
        splash = start(page, url, [])
        splash_again = start(page, url, [])
        print(f"start-up to the splash's first frame: {splash:.0f} ms (first load), "
              f"{splash_again:.0f} ms (again)")
        menu = start(page, url, ["--fresh-store", "--scene", "MainMenuScene"])
        print(f"start-up to the menu's first frame (--scene MainMenuScene): {menu:.0f} ms")
        fps, longest = count_frames(page, a.seconds)
        print(f"menu: {fps:.1f} frames per second over {a.seconds:g} s (longest frame {longest:.0f} ms)")

        start(page, url, ["--fresh-store", "--scene", "T1_L0"])
        gas = web_test.ui_point(page, "T1_L0", "Canvas/Drive/Gas")
        page.finger_down(0, gas)
        fps, longest = count_frames(page, a.seconds)
        page.finger_up(0)
        print(f"driving T1_L0 (gas held): {fps:.1f} frames per second over {a.seconds:g} s "
              f"(longest frame {longest:.0f} ms)")
        page.close()
    finally:
        browser.close()
        httpd.shutdown()


if __name__ == "__main__":
    main()
