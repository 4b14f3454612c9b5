#!/usr/bin/env python3
"""The browser build played in headless Chromium (scripts/web-test.sh builds, serves and runs it).

    web_test.py --url http://127.0.0.1:PORT/roadtest.html --desktop build/release/app/roadtest
                [--out DIR] [--only NAME ...]

Each check loads the page with the game's arguments as `a` query parameters and waits for the
page's `window.roadtestExit`:
  transcript  tests/menu/game_loop.scn played in the page gives the desktop's headless transcript
  examine     the examiner drives T1_L0 to completion in the page's window, as on the desktop
  menu        the menu drawn, a finger on its play button opens the showroom
  touch       level 0 with the touch controls: a finger on the gas pedal and a second one on the
              seat belt; the car picks up speed, read back from the game
  reload      a level paid on one page load; a second load of the same profile shows the balance
  pictures    the menu and level 0 as a player starts them, the second with the gas held
Screenshots go to --out (menu.png, showroom.png, level0_driving.png, profile_player.png,
menu_player.png, level0_player.png).
"""

import argparse
import json
import os
import signal
import re
import subprocess
import sys
import time
import traceback
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

REPO = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
# Generous: a software-drawn page on a shared two-core machine.
RUN_LIMIT = 600
STEP_LIMIT = 180


class CheckFailed(AssertionError):
    pass


def page_url(base, args):
    return base + ("?" + urllib.parse.urlencode([("a", a) for a in args]) if args else "")


def transcript_lines(console):
    return [c.text for c in console if c.kind == "out"]


def scenario_entries(lines):
    """The transcript's JSON objects, in order."""
    out = []
    for line in lines:
        try:
            v = json.loads(line)
        except ValueError:
            continue
        if isinstance(v, dict) and "do" in v and "line" in v:
            out.append(v)
    return out


def tail(page, n=25):
    return "\n".join(f"  [{c.kind}] {c.text}" for c in page.console[-n:])


def run_page(page, base, args, limit=RUN_LIMIT):
    page.navigate(page_url(base, args))
    code = page.wait_exit(limit)
    return code


def expect_exit(page, code, want, what):
    if code != want:
        raise CheckFailed(f"{what}: the page exited with {code}, not {want}; its last lines:\n{tail(page)}")


def desktop_run(desktop, args):
    r = subprocess.run([desktop, "--headless"] + args, cwd=REPO, capture_output=True, text=True,
                       timeout=RUN_LIMIT)
    return r.returncode, r.stdout.splitlines()


def diff(a, b, names=("desktop", "browser")):
    import difflib

    return "\n".join(difflib.unified_diff(a, b, names[0], names[1], lineterm="", n=1))


# The examiner's report times what the physics did: the browser's maths library rounds a few
# functions differently from the desktop's, which moves an event by a step or so. Everything else
# in a line must be the same.
REPORT_SLACK = 0.25
_NUMBER = re.compile(r"-?\d+\.\d+")


def same_report(want, got):
    if len(want) != len(got):
        return False
    for a, b in zip(want, got):
        if _NUMBER.sub("#", a) != _NUMBER.sub("#", b):
            return False
        for x, y in zip(_NUMBER.findall(a), _NUMBER.findall(b)):
            if abs(float(x) - float(y)) > REPORT_SLACK:
                return False
    return True


# ---- Where a UI element is on the page (the game's layout, from the scene file) ----


def ui_point(page, scene, path):
    """The centre of a UI element of `scene` (a file of assets/scenes) in page CSS pixels, laid out
    as the game does: the canvas at 1280 x 720 reference pixels scaled to fit the drawing area,
    anchors and offsets from the bottom-left corner."""
    with open(os.path.join(REPO, "assets", "scenes", scene + ".json")) as f:
        roots = json.load(f)["objects"]
    names = path.split("/")
    node = next(o for o in roots if o["name"] == names[0])
    chain = [node]
    for n in names[1:]:
        node = next(c for c in node.get("children", []) if c["name"] == n)
        chain.append(node)
    box = page.evaluate(
        "(() => { const c = document.getElementById('canvas') || document.querySelector('canvas'); const r = c.getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height]; })()"
    )
    left, top, width, height = box
    canvas = next(s for s in chain[0]["scripts"] if s["class"] == "Canvas")
    ref = canvas.get("referenceSize", [1280, 720])
    scale = min(width / ref[0], height / ref[1])
    x, y, w, h = 0.0, 0.0, width / scale, height / scale
    for o in chain[1:]:
        lay = next((s for s in o.get("scripts", []) if s["class"] == "RectLayout"), None)
        if not lay:
            continue
        amin, amax = lay.get("anchorMin", [0.5, 0.5]), lay.get("anchorMax", [0.5, 0.5])
        pos, size, piv = lay.get("position", [0, 0]), lay.get("size", [100, 100]), lay.get("pivot", [0.5, 0.5])
        ax0, ay0 = x + w * amin[0], y + h * amin[1]
        ax1, ay1 = x + w * amax[0], y + h * amax[1]
        nw, nh = (ax1 - ax0) + size[0], (ay1 - ay0) + size[1]
        px = ax0 + (ax1 - ax0) * piv[0] + pos[0]
        py = ay0 + (ay1 - ay0) * piv[1] + pos[1]
        x, y, w, h = px - nw * piv[0], py - nh * piv[1], nw, nh
    cx, cy = (x + w / 2) * scale, (y + h / 2) * scale
    return left + cx, top + height - cy


def wait_echo(page, text, start=0, limit=STEP_LIMIT):
    """Waits for the scenario's `echo TEXT` line; fails as soon as the game has ended without it,
    or has ended by the time it comes, which means the scenario played in one go before the page
    could take a touch."""

    def is_echo(c):
        return c.kind == "out" and '"do":"echo"' in c.text.replace(" ", "") and text in c.text

    deadline = time.monotonic() + limit
    while True:
        try:
            at = page.wait_console(is_echo, min(2.0, max(0.1, deadline - time.monotonic())),
                                   f'the scenario\'s "{text}"', start)
        except cdp.BrowserError:
            if page.evaluate("window.roadtestExit") is not None:
                raise CheckFailed(f'the game ended before its "{text}":\n{tail(page)}')
            if time.monotonic() > deadline:
                raise
            continue
        if page.evaluate("window.roadtestExit") is not None:
            raise CheckFailed(f'the game had ended when its "{text}" reached the page: the scenario '
                              "played in one go, without giving the browser a frame to draw or a "
                              f"touch to deliver; its last lines:\n{tail(page)}")
        return at


# ---- The checks ----


def check_transcript(ctx):
    scn = "tests/menu/game_loop.scn"
    want_code, want = desktop_run(ctx.desktop, ["--fresh-store", "--scenario", scn])
    if want_code != 0 or not scenario_entries(want):
        raise CheckFailed(f"the desktop's own run of {scn} failed ({want_code})")
    code = run_page(ctx.page, ctx.url, ["--fresh-store", "--scenario", scn])
    got = transcript_lines(ctx.page.console)
    expect_exit(ctx.page, code, 0, scn)
    if got != want:
        raise CheckFailed(f"{scn}: the browser's transcript differs from the desktop's:\n{diff(want, got)}")
    return f"{len(want)} lines, the same as the desktop's"


def check_examine(ctx):
    want_code, want = desktop_run(ctx.desktop, ["--examine", "T1_L0"])
    if want_code != 0:
        raise CheckFailed(f"the desktop's own --examine T1_L0 failed ({want_code})")
    code = run_page(ctx.page, ctx.url, ["--examine", "T1_L0"])
    got = transcript_lines(ctx.page.console)
    expect_exit(ctx.page, code, 0, "--examine T1_L0")
    if not any(l.strip().startswith("passed:") for l in got):
        raise CheckFailed(f"--examine T1_L0 printed no passing verdict:\n{tail(ctx.page)}")
    if not same_report(want, got):
        raise CheckFailed(f"--examine T1_L0: the browser's report differs from the desktop's:\n{diff(want, got)}")
    exact = "word for word" if got == want else f"its times within {REPORT_SLACK} s"
    return next(l.strip() for l in got if l.strip().startswith("passed:")) + f"; the desktop's report, {exact}"


def check_menu(ctx):
    page = ctx.page
    page.navigate(page_url(ctx.url, ["--fresh-store", "--scenario", "tests/app/web/touch/menu.scn"]))
    page.wait_ready(STEP_LIMIT)
    at = wait_echo(page, "ready for a finger on the play button")
    page.screenshot(os.path.join(ctx.out, "menu.png"))
    x, y = ui_point(page, "MainMenuScene", "Canvas/MainPanel/PlayButton")
    page.finger_down(0, (x, y))
    page.finger_up(0)
    wait_echo(page, "the showroom is open", at)
    page.screenshot(os.path.join(ctx.out, "showroom.png"))
    back = ui_point(page, "MainMenuScene", "Canvas/CarSelection/SelectionCanvas/BackButton")
    page.finger_down(0, back)
    page.finger_up(0)
    expect_exit(page, page.wait_exit(STEP_LIMIT), 0, "the menu scenario")
    return f"play button tapped at ({x:.0f}, {y:.0f}): the showroom opened"


def check_touch(ctx):
    page = ctx.page
    page.navigate(page_url(ctx.url, ["--fresh-store", "--scenario", "tests/app/web/touch/drive.scn"]))
    page.wait_ready(STEP_LIMIT)
    at = wait_echo(page, "ready for a finger on the gas pedal")
    gas = ui_point(page, "T1_L0", "Canvas/Drive/Gas")
    belt = ui_point(page, "T1_L0", "Canvas/Drive/SeatBelt")
    page.finger_down(0, gas)
    at = wait_echo(page, "ready for a second finger on the seat belt", at)
    page.finger_down(1, belt)
    page.finger_up(1)  # the first finger stays on the pedal
    at = wait_echo(page, "ready for the picture", at)
    page.screenshot(os.path.join(ctx.out, "level0_driving.png"))
    page.finger_up(0)
    code = page.wait_exit(STEP_LIMIT)
    expect_exit(page, code, 0, "the touch scenario")
    prints = [e for e in scenario_entries(transcript_lines(page.console)) if e["do"] == "print"]
    readout = next((e["value"] for e in prints if "Speedometer" in e.get("args", "")), None)
    if not isinstance(readout, str) or not readout.endswith("km/h") or int(readout.split()[0]) < 10:
        raise CheckFailed(f"the speed read-out showed {readout!r} with the gas pedal held")
    return f"gas held by touch: the read-out showed {readout}"


def check_reload(ctx):
    # A profile of its own, so that no --fresh-store page of the other checks touches it.
    browser = cdp.Chromium()
    try:
        page = browser.page()
        code = run_page(page, ctx.url, ["--scenario", "tests/app/web/pay_level0.scn"])
        expect_exit(page, code, 0, "pay_level0.scn")
        code = run_page(page, ctx.url, ["--scenario", "tests/app/web/cash_kept.scn"])
        expect_exit(page, code, 0, "cash_kept.scn")
        prints = [e for e in scenario_entries(transcript_lines(page.console)) if e["do"] == "print"]
        shown = prints[-1]["value"] if prints else None
        if shown != "1334":
            raise CheckFailed(f"after a reload the menu shows {shown!r} cash, not the 1334 paid")
        page.close()
    finally:
        browser.close()
    return "the 1334 paid on the first load is shown on the second"


# Whether the browser's storage holds a file of the page's /data (what the page copies there).
STORED = ("new Promise(r => { const q = indexedDB.open('/data'); q.onerror = () => r(false);"
          " q.onsuccess = () => { try { const g = q.result.transaction('FILE_DATA', 'readonly')"
          ".objectStore('FILE_DATA').get('/data/%s'); g.onsuccess = () => r(!!g.result);"
          " g.onerror = () => r(false); } catch (e) { r(false); } }; })")


def check_consent(ctx):
    """A player answers the consent form and leaves without quitting (the tab closed, a reload):
    the answer is in the browser's storage, and the next page does not ask again."""
    browser = cdp.Chromium()
    try:
        page = browser.page()
        page.navigate(ctx.url)
        page.wait_ready(STEP_LIMIT)
        page.wait_console(lambda c: "Consent form on screen" in c.text, STEP_LIMIT, "the consent form")
        # The form's first button, in the middle of the 1280 x 720 page.
        page.finger_down(0, (429, 480))
        page.finger_up(0)
        deadline = time.monotonic() + STEP_LIMIT
        while not page.evaluate(STORED % "consent.json", timeout=STEP_LIMIT, await_promise=True):
            if time.monotonic() > deadline:
                raise CheckFailed(f"the consent answer was not stored within {STEP_LIMIT} s:\n{tail(page)}")
            page.drain(0.2)
        page.navigate(ctx.url)
        page.wait_console(lambda c: "Consent: " in c.text, STEP_LIMIT, "the consent line")
        said = next(c.text for c in page.console if "Consent: " in c.text)
        if "the stored choice stands" not in said:
            raise CheckFailed(f"after a reload the game said {said!r}:\n{tail(page)}")
        page.close()
    finally:
        browser.close()
    return "the answer given was stored and stands on the next page"


# Lets the page draw a second or so before a picture is taken (what is checked never hangs on it).
SETTLE = "new Promise(r => { let n = 0; const f = () => (++n < 60 ? requestAnimationFrame(f) : r(n)); requestAnimationFrame(f); })"


def check_pictures(ctx):
    """The menu and level 0 as a player starts them (no scenario: the page's own frames), the
    second with a finger on the gas pedal."""
    page = ctx.page
    page.navigate(page_url(ctx.url, ["--fresh-store", "--scene", "MainMenuScene"]))
    page.wait_ready(STEP_LIMIT)
    page.evaluate(SETTLE, timeout=STEP_LIMIT, await_promise=True)
    page.screenshot(os.path.join(ctx.out, "profile_player.png"))
    # A first start opens on the profile: a finger on its close button shows the menu.
    close = ui_point(page, "MainMenuScene", "Canvas/ProfilePanel/CloseButton")
    page.finger_down(0, close)
    page.finger_up(0)
    page.evaluate(SETTLE, timeout=STEP_LIMIT, await_promise=True)
    page.screenshot(os.path.join(ctx.out, "menu_player.png"))
    page.navigate(page_url(ctx.url, ["--fresh-store", "--scene", "T1_L0"]))
    page.wait_ready(STEP_LIMIT)
    page.finger_down(0, ui_point(page, "T1_L0", "Canvas/Drive/Gas"))
    page.evaluate(SETTLE, timeout=STEP_LIMIT, await_promise=True)
    page.screenshot(os.path.join(ctx.out, "level0_player.png"))
    page.finger_up(0)
    if page.evaluate("window.roadtestExit") is not None:
        raise CheckFailed(f"the game ended while a player was on it:\n{tail(page)}")
    return "profile_player.png, menu_player.png, level0_player.png"


CHECKS = {
    "transcript": check_transcript,
    "examine": check_examine,
    "menu": check_menu,
    "touch": check_touch,
    "reload": check_reload,
    "consent": check_consent,
    "pictures": check_pictures,
}


class Context:
    pass


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--url", required=True, help="the page, e.g. http://127.0.0.1:8000/roadtest.html")
    ap.add_argument("--desktop", default=os.path.join(REPO, "build", "release", "app", "roadtest"))
    ap.add_argument("--out", default=os.path.join(REPO, "build", "web", "screenshots"))
    ap.add_argument("--only", nargs="*", choices=sorted(CHECKS), help="run only these checks")
    a = ap.parse_args()
    # Stopped from outside (a timeout), still close the browser: it runs in a session of its own.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    os.makedirs(a.out, exist_ok=True)
    ctx = Context()
    ctx.url, ctx.desktop, ctx.out = a.url, a.desktop, a.out
    browser = cdp.Chromium()
    failed = []
    try:
        ctx.page = browser.page()
        for name in a.only or list(CHECKS):
            try:
                note = CHECKS[name](ctx)
                print(f"web test {name}: ok ({note})", flush=True)
            except CheckFailed as e:
                failed.append(name)
                print(f"web test {name}: FAILED: {e}", flush=True)
            except (cdp.BrowserError, subprocess.TimeoutExpired) as e:
                failed.append(name)
                print(f"web test {name}: FAILED: {e}", flush=True)
                if ctx.page.console:
                    print(f"  the page's last lines:\n{tail(ctx.page)}", flush=True)
            except Exception:
                failed.append(name)
                print(f"web test {name}: FAILED with an error in the test:\n{traceback.format_exc()}", flush=True)
    finally:
        browser.close()
    print(f"web test: screenshots in {a.out}")
    if failed:
        print(f"web test: {len(failed)} check(s) failed: {' '.join(failed)}")
        return 1
    print("web test: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
