#!/usr/bin/env python3
"""Draws the town's surface textures (assets/textures/surface_*.png), the sky's clouds, the
icons of the HUD and of the menus' buttons (assets/textures/icon_*.png) and the game's own icon
(assets/textures/roadtest.png).

    python3 tools/textures/make_textures.py           # write the pictures that changed
    python3 tools/textures/make_textures.py --check   # write nothing; exit 1 if one would change

Python 3 and its standard library only; every picture comes from a fixed seed, so the output is
the same on every machine. The build never runs this: the pictures are checked in.

Surfaces are 128 x 128 and tile. Their colour is a detail that the renderer multiplies with the
object's own colour (0.5 grey leaves it as it is), so one brick texture serves every brick
colour; where alpha is 0 the texel is its own colour instead (the glass of a window). The
renderer maps them in world space: a tile covers the metres its scale in the renderer says.
"""

import argparse
import math
import os
import random
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "textures"))
sys.path.insert(0, os.path.join(HERE, "..", "pictures"))
from make_pictures import Picture  # noqa: E402  (the menu pictures' shape painter)

N = 128


def png(w, h, pixels):
    """pixels: rows top first of (r, g, b, a) in 0..1."""
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            row += bytes(max(0, min(255, round(v * 255))) for v in pixels[y * w + x])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


class Noise:
    """Tiling value noise on an N x N grid, a few octaves."""

    def __init__(self, seed, cells=8):
        rng = random.Random(seed)
        self.cells = cells
        self.grid = [[rng.random() for _ in range(64)] for _ in range(64)]

    def at(self, x, y, cells):
        fx, fy = x / N * cells, y / N * cells
        ix, iy = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        g = self.grid

        def v(i, j):
            return g[(j % cells)][(i % cells)]

        a = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx
        b = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx
        return a + (b - a) * ty

    def fbm(self, x, y, octaves=4, base=4):
        total, amp, norm = 0.0, 1.0, 0.0
        cells = base
        for _ in range(octaves):
            total += self.at(x, y, cells) * amp
            norm += amp
            amp *= 0.5
            cells *= 2
        return total / norm


def grey(v, a=1.0):
    return (v, v, v, a)


def surface(fn):
    return [fn(x, y) for y in range(N) for x in range(N)]


def asphalt():
    n = Noise(11)
    rng = random.Random(12)
    patches = [(rng.randrange(N), rng.randrange(N), rng.randrange(18, 40), rng.randrange(10, 26),
                rng.uniform(-0.06, 0.05)) for _ in range(3)]
    grain = random.Random(13)

    def px(x, y):
        v = 0.5 + (n.fbm(x, y, 3, 4) - 0.5) * 0.16 + (grain.random() - 0.5) * 0.09
        # Worn tracks where the wheels run: a little lighter in two bands.
        for c in (N * 0.3, N * 0.7):
            v += 0.025 * max(0.0, 1 - abs(y - c) / 10)
        for (px0, py0, w, h, dv) in patches:
            dx, dy = (x - px0) % N, (y - py0) % N
            if dx < w and dy < h:
                v += dv
                if dx in (0, w - 1) or dy in (0, h - 1):
                    v -= 0.06  # the seam of a patch
        return grey(v)

    return surface(px)


def pavement():
    n = Noise(21)
    rng = random.Random(22)
    tones = [[rng.uniform(-0.05, 0.05) for _ in range(4)] for _ in range(4)]

    def px(x, y):
        tx, ty = x // 32, y // 32
        lx, ly = x % 32, y % 32
        v = 0.52 + tones[ty][tx] + (n.fbm(x, y, 3, 8) - 0.5) * 0.08
        if lx < 2 or ly < 2:
            v = 0.36
        return grey(v)

    return surface(px)


def grass():
    n = Noise(31)
    grain = random.Random(32)

    def px(x, y):
        v = n.fbm(x, y, 4, 4)
        g = 0.5 + (v - 0.5) * 0.3 + (grain.random() - 0.5) * 0.12
        return (g * 0.96, g * 1.04, g * 0.9, 1.0)

    return surface(px)


def hedge():
    n = Noise(41)
    grain = random.Random(42)

    def px(x, y):
        v = n.fbm(x, y, 4, 8)
        g = 0.42 + (v - 0.5) * 0.5 + (grain.random() - 0.5) * 0.15
        return grey(g)

    return surface(px)


def window(x, y, x0, y0, x1, y1, frame=3):
    """In a window of this rectangle: 'glass', 'frame' or None."""
    if not (x0 <= x < x1 and y0 <= y < y1):
        return None
    if x < x0 + frame or x >= x1 - frame or y < y0 + frame or y >= y1 - frame:
        return "frame"
    if abs(x - (x0 + x1) / 2) < 1.5 or abs(y - (y0 + y1 * 2) / 3) < 1:
        return "frame"  # the glazing bars
    return "glass"


def glass_colour(x, y, y0, y1):
    # Sky reflected in the glass: lighter at the top, a dark room behind.
    t = (y - y0) / max(1, y1 - y0)
    return (0.32 - 0.14 * t + 0.04 * math.sin(x * 0.3), 0.42 - 0.16 * t, 0.52 - 0.18 * t, 0.0)


def facade(wall):
    """One bay of a wall, 3.2 m on a side: a window with a sill over the wall's own detail."""

    def px(x, y):
        w = window(x, y, 36, 30, 92, 98)
        if w == "glass":
            return glass_colour(x, y, 30, 98)
        if w == "frame":
            return grey(0.78)
        if 32 <= x < 96 and 98 <= y < 104:
            return grey(0.72)  # the sill
        return wall(x, y)

    return surface(px)


def brick_wall():
    rng = random.Random(51)
    tones = [[rng.uniform(-0.07, 0.07) for _ in range(8)] for _ in range(32)]
    grain = random.Random(52)

    def wall(x, y):
        row = y // 8
        off = 8 if row % 2 else 0
        col = ((x + off) // 16) % 8
        if y % 8 == 7 or (x + off) % 16 == 15:
            return grey(0.66)  # mortar, lighter than the bricks
        return grey(0.47 + tones[row % 32][col] + (grain.random() - 0.5) * 0.05)

    return wall


def plaster_wall():
    n = Noise(61)
    grain = random.Random(62)

    def wall(x, y):
        v = 0.52 + (n.fbm(x, y, 3, 4) - 0.5) * 0.07 + (grain.random() - 0.5) * 0.03
        if y >= 122:
            v -= 0.07  # the line between floors
        return grey(v)

    return wall


def glass_front():
    """An office front: tall panes between mullions and a spandrel band at each floor."""

    def px(x, y):
        if x % 32 < 4 or y >= 112:
            return grey(0.6 if y < 112 else 0.5)
        t = (y % 112) / 112
        return (0.28 + 0.2 * (1 - t) + 0.03 * math.sin((x + y) * 0.12), 0.4 + 0.16 * (1 - t),
                0.5 + 0.12 * (1 - t), 0.0)

    return surface(px)


def roof():
    rng = random.Random(71)
    tones = [[rng.uniform(-0.08, 0.08) for _ in range(16)] for _ in range(16)]

    def px(x, y):
        row = y // 8
        off = 4 if row % 2 else 0
        col = ((x + off) // 8) % 16
        v = 0.5 + tones[row % 16][col] - 0.12 * ((y % 8) / 8)
        return grey(v)

    return surface(px)


def stone():
    rng = random.Random(81)
    tones = [rng.uniform(-0.06, 0.06) for _ in range(8)]
    n = Noise(82)

    def px(x, y):
        if x % 64 < 2 or y % 64 < 2:
            return grey(0.38)
        return grey(0.5 + tones[(x // 64) + 2 * (y // 64)] + (n.fbm(x, y, 3, 8) - 0.5) * 0.1)

    return surface(px)


def paint():
    grain = random.Random(91)
    n = Noise(92)

    def px(x, y):
        wear = n.fbm(x, y, 3, 8)
        v = 0.5 - max(0.0, wear - 0.6) * 0.6 - grain.random() * 0.03
        return grey(v)

    return surface(px)


def clouds():
    n = Noise(101)

    def px(x, y):
        v = n.fbm(x, y, 5, 4)
        a = max(0.0, min(1.0, (v - 0.48) * 3.2))
        return (1.0, 1.0, 1.0, a)

    return surface(px)


# The order is the renderer's layer order (platform/sdl/surfaces.cpp); 0 is "no texture".
SURFACES = [
    ("asphalt", asphalt),
    ("pavement", pavement),
    ("grass", grass),
    ("brick", lambda: facade(brick_wall())),
    ("plaster", lambda: facade(plaster_wall())),
    ("glass", glass_front),
    ("roof", roof),
    ("stone", stone),
    ("paint", paint),
    ("hedge", hedge),
]

# ---------------------------------------------------------------------------------------------
# Icons: white shapes on clear, 64 x 64, tinted by the HUD or the menu button that shows them.

W = (1, 1, 1, 1)
CLEAR = (0, 0, 0, 0)  # painted with, it cuts a hole


class Icon(Picture):
    """The menu pictures' painter, and painting in CLEAR rubs out what is there."""

    def _paint(self, inside, box, colour):
        if colour != CLEAR:
            return super()._paint(inside, box, colour)
        x0, y0, x1, y1 = box
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        offsets = [(i + 0.5) / 4 for i in range(4)]
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = sum(1 for oy in offsets for ox in offsets if inside(px + ox, py + oy))
                if hits:
                    self.px[py * self.w + px][3] *= 1 - hits / 16


def icon_belt():
    p = Icon(64, 64)
    p.circle(32, 12, 7, W)  # head
    p.box(20, 22, 44, 52, W, round_=7)  # body
    # The belt across the body, cut out in clear, with its buckle.
    p.polygon([(18, 26), (24, 22), (46, 50), (40, 54)], CLEAR)
    p.polygon([(20, 28), (24, 25), (44, 50), (40, 52)], W)
    p.box(28, 36, 36, 42, CLEAR)
    p.box(29, 37, 35, 41, W)
    return p


def icon_arrow(left):
    p = Icon(64, 64)
    pts = [(8, 32), (30, 10), (30, 22), (56, 22), (56, 42), (30, 42), (30, 54)]
    if not left:
        pts = [(64 - x, y) for x, y in pts]
    p.polygon(pts, W)
    return p


def icon_wheel():
    p = Icon(64, 64)
    p.ring(32, 32, 28, 21, W)
    p.circle(32, 32, 7, W)
    p.box(6, 29, 58, 35, W)
    p.polygon([(29, 34), (35, 34), (36, 58), (28, 58)], W)
    return p


def icon_buttons():
    p = Icon(64, 64)
    p.box(4, 16, 28, 48, W, round_=6)
    p.box(36, 16, 60, 48, W, round_=6)
    p.polygon([(10, 32), (20, 24), (20, 40)], CLEAR)
    p.polygon([(54, 32), (44, 24), (44, 40)], CLEAR)
    return p


def icon_tilt():
    p = Icon(64, 64)
    c, s = math.cos(math.radians(25)), math.sin(math.radians(25))

    def rot(x, y):
        x, y = x - 32, y - 32
        return (32 + x * c - y * s, 32 + x * s + y * c)

    p.polygon([rot(20, 6), rot(44, 6), rot(44, 58), rot(20, 58)], W)
    p.polygon([rot(24, 12), rot(40, 12), rot(40, 50), rot(24, 50)], CLEAR)
    p.ring(32, 32, 31, 28, (1, 1, 1, 0.6))
    return p


def icon_power():
    p = Icon(64, 64)
    p.ring(32, 35, 25, 18, W)
    p.slice(32, 35, 27, -35, 35, CLEAR)
    p.box(28, 4, 36, 36, W, round_=4)
    return p


def icon_stop():
    p = Icon(64, 64)
    p.box(14, 14, 50, 50, W, round_=5)
    return p


def icon_boost():
    p = Icon(64, 64)
    p.polygon([(36, 2), (12, 36), (30, 36), (24, 62), (52, 24), (34, 24), (42, 2)], W)
    return p


def icon_pedal(wide):
    """A pedal seen from the driver's seat: a ribbed pad on its arm; the brake's is wider."""
    p = Icon(64, 64)
    x0, x1 = (8, 56) if wide else (18, 46)
    p.box(28, 44, 36, 62, W)  # the arm
    p.box(x0, 4, x1, 48, W, round_=8)
    for y in range(12, 44, 8):
        p.box(x0 + 6, y, x1 - 6, y + 3, CLEAR, round_=1.5)
    return p


def icon_view():
    p = Icon(64, 64)
    p.box(6, 20, 46, 48, W, round_=5)
    p.polygon([(46, 30), (58, 22), (58, 46), (46, 38)], W)
    p.circle(26, 34, 8, CLEAR)
    p.circle(26, 34, 5, W)
    return p


def icon_pause():
    p = Icon(64, 64)
    p.box(16, 12, 27, 52, W, round_=3)
    p.box(37, 12, 48, 52, W, round_=3)
    return p


# The menu's buttons draw from the same set: white shapes on clear, tinted by the button.


def icon_play():
    p = Icon(64, 64)
    p.polygon([(18, 8), (56, 32), (18, 56)], W)
    return p


def icon_gear():
    p = Icon(64, 64)
    for i in range(8):
        a = math.radians(i * 45)
        c, s = math.cos(a), math.sin(a)
        tooth = [(-6, 17), (6, 17), (5, 29), (-5, 29)]
        p.polygon([(32 + x * c - y * s, 32 + x * s + y * c) for x, y in tooth], W)
    p.circle(32, 32, 20, W)
    p.circle(32, 32, 8, CLEAR)
    return p


def icon_person():
    p = Icon(64, 64)
    p.circle(32, 20, 12, W)
    p.ellipse(32, 58, 24, 22, W, clip=lambda x, y: y <= 58)
    return p


def icon_star():
    p = Icon(64, 64)
    pts = []
    for i in range(10):
        r = 29 if i % 2 == 0 else 12
        a = math.pi * i / 5
        pts.append((32 + r * math.sin(a), 34 - r * math.cos(a)))
    p.polygon(pts, W)
    return p


def icon_grid():
    p = Icon(64, 64)
    for x, y in ((8, 8), (36, 8), (8, 36), (36, 36)):
        p.box(x, y, x + 20, y + 20, W, round_=4)
    return p


def icon_gift():
    p = Icon(64, 64)
    p.box(8, 22, 56, 34, W, round_=2)  # the lid
    p.box(12, 36, 52, 58, W, round_=2)
    p.box(29, 22, 35, 58, CLEAR)  # the ribbon, as a gap
    p.ellipse(24, 16, 9, 6, W)  # the bow
    p.ellipse(40, 16, 9, 6, W)
    p.ellipse(24, 16, 4, 2.5, CLEAR)
    p.ellipse(40, 16, 4, 2.5, CLEAR)
    return p


def icon_prize():
    """The prize wheel: a ring of slices under its pointer."""
    p = Icon(64, 64)
    p.ring(32, 36, 26, 22, W)
    for i in range(0, 8, 2):
        p.slice(32, 36, 19, i * 45, i * 45 + 45, W)
    p.circle(32, 36, 4, W)
    p.polygon([(25, 2), (39, 2), (32, 14)], W)
    return p


def icon_car():
    p = Icon(64, 64)
    p.polygon([(16, 30), (22, 14), (42, 14), (50, 30)], W)  # the cabin
    p.polygon([(22, 28), (25, 18), (31, 18), (31, 28)], CLEAR)
    p.polygon([(35, 28), (35, 18), (40, 18), (45, 28)], CLEAR)
    p.box(4, 30, 60, 46, W, round_=5)
    p.circle(17, 48, 8, CLEAR)
    p.circle(47, 48, 8, CLEAR)
    p.circle(17, 48, 6, W)
    p.circle(47, 48, 6, W)
    return p


def icon_speaker(on):
    p = Icon(64, 64)
    if on:
        # The sound waves: rings cut down to their right-hand arcs before the speaker goes on.
        for outer in (20, 30):
            p.ring(28, 32, outer, outer - 5, W)
        p.polygon([(28, 32), (64, -4), (0, -4), (0, 68), (64, 68)], CLEAR)
    p.box(4, 24, 16, 40, W, round_=2)
    p.polygon([(14, 24), (30, 10), (30, 54), (14, 40)], W)
    if not on:
        cross = [(-3, -14), (3, -14), (3, 14), (-3, 14)]
        for a in (45, -45):
            c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
            p.polygon([(47 + x * c - y * s, 32 + x * s + y * c) for x, y in cross], W)
    return p


def icon_check():
    p = Icon(64, 64)
    p.polygon([(6, 34), (14, 26), (26, 38), (50, 12), (58, 20), (26, 54)], W)
    return p


def icon_close():
    p = Icon(64, 64)
    bar = [(-5, -26), (5, -26), (5, 26), (-5, 26)]
    for a in (45, -45):
        c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
        p.polygon([(32 + x * c - y * s, 32 + x * s + y * c) for x, y in bar], W)
    return p


def icon_flag():
    """The chequered flag: the levels, and the start of one."""
    p = Icon(64, 64)
    p.box(8, 4, 13, 62, W, round_=2)  # the pole
    p.box(13, 6, 58, 38, W)
    for row in range(4):
        for col in range(5):
            if (row + col) % 2:
                p.box(13 + col * 9, 6 + row * 8, 22 + col * 9, 14 + row * 8, CLEAR)
    return p


def app_icon():
    """The game's own icon: a road running into the distance under a yellow learner's plate."""
    p = Icon(128, 128)
    p.box(4, 4, 124, 124, (0.22, 0.52, 0.9, 1), round_=22)
    p.box(4, 70, 124, 124, (0.33, 0.6, 0.3, 1), round_=22, clip=lambda x, y: y >= 70)
    p.polygon([(50, 70), (78, 70), (118, 124), (10, 124)], (0.25, 0.25, 0.28, 1))
    for y0, y1, w in ((76, 84, 2), (92, 104, 3), (112, 124, 4)):
        p.polygon([(64 - w, y0), (64 + w, y0), (64 + w + 1, y1), (64 - w - 1, y1)], W)
    p.box(34, 14, 94, 62, W, round_=6)
    p.box(38, 18, 90, 58, (0.95, 0.77, 0.1, 1), round_=4)
    p.box(58, 24, 70, 52, (0.75, 0.1, 0.1, 1))  # "L" for learner
    p.box(58, 42, 80, 52, (0.75, 0.1, 0.1, 1))
    return p


ICONS = {
    "icon_belt.png": icon_belt,
    "icon_left.png": lambda: icon_arrow(True),
    "icon_right.png": lambda: icon_arrow(False),
    "icon_wheel.png": icon_wheel,
    "icon_buttons.png": icon_buttons,
    "icon_tilt.png": icon_tilt,
    "icon_start.png": icon_power,
    "icon_stop.png": icon_stop,
    "icon_boost.png": icon_boost,
    "icon_brake.png": lambda: icon_pedal(True),
    "icon_gas.png": lambda: icon_pedal(False),
    "icon_view.png": icon_view,
    "icon_pause.png": icon_pause,
    "icon_play.png": icon_play,
    "icon_gear.png": icon_gear,
    "icon_person.png": icon_person,
    "icon_star.png": icon_star,
    "icon_grid.png": icon_grid,
    "icon_gift.png": icon_gift,
    "icon_prize.png": icon_prize,
    "icon_car.png": icon_car,
    "icon_sound_on.png": lambda: icon_speaker(True),
    "icon_sound_off.png": lambda: icon_speaker(False),
    "icon_check.png": icon_check,
    "icon_close.png": icon_close,
    "icon_flag.png": icon_flag,
    "roadtest.png": app_icon,
}


def pictures():
    out = {}
    for i, (name, make) in enumerate(SURFACES):
        out["surface_%d_%s.png" % (i + 1, name)] = lambda make=make: png(N, N, make())
    out["clouds.png"] = lambda: png(N, N, clouds())
    for name, draw in ICONS.items():
        out[name] = lambda draw=draw: draw().png()
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="write nothing; exit 1 on a difference")
    args = ap.parse_args()
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name, make in pictures().items():
        data = make()
        path = os.path.join(OUT, name)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        stale.append(name)
        if not args.check:
            with open(path, "wb") as f:
                f.write(data)
    verb = "would change" if args.check else "written"
    for name in stale:
        print(f"{verb}: assets/textures/{name}")
    return 1 if args.check and stale else 0


if __name__ == "__main__":
    sys.exit(main())
