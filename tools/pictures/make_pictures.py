#!/usr/bin/env python3
"""Draws the game's menu pictures (assets/pictures/*.png): the cash and chest prizes, the coin,
the prize wheel's face and pointer, the four profile pictures and the video badge.

    python3 tools/pictures/make_pictures.py           # write the pictures that changed
    python3 tools/pictures/make_pictures.py --check   # write nothing; exit 1 if one would change

Python 3 and its standard library only. Every picture is a handful of filled shapes (circles,
rings, rounded boxes, polygons, pie slices) drawn with 4 x 4 samples a pixel, so the edges come
out smooth; the output is the same on every machine. The build never runs this: the pictures are
checked in, and whoever changes a drawing runs it and commits the pictures with it. The catalogue
entries that name the files are in assets/catalogue/rewards.json and menu.json.
"""

import argparse
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "pictures"))
SAMPLES = 4  # per pixel and axis


def hex_colour(s, alpha=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, alpha)


class Picture:
    """An RGBA picture, top row first, painted shape by shape with the 'over' rule."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def _paint(self, inside, box, colour):
        """Covers each pixel of `box` by the share of its samples for which `inside(x, y)` holds
        (coordinates in pixels, y down)."""
        x0, y0, x1, y1 = box
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        r, g, b, a = colour
        step = 1.0 / SAMPLES
        offsets = [(i + 0.5) * step for i in range(SAMPLES)]
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if inside(px + ox, py + oy):
                            hits += 1
                if not hits:
                    continue
                k = a * hits / (SAMPLES * SAMPLES)
                p = self.px[py * self.w + px]
                out_a = k + p[3] * (1 - k)
                if out_a <= 0:
                    continue
                for c, v in enumerate((r, g, b)):
                    p[c] = (v * k + p[c] * p[3] * (1 - k)) / out_a
                p[3] = out_a

    def circle(self, cx, cy, radius, colour):
        self._paint(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius,
                    (cx - radius, cy - radius, cx + radius, cy + radius), colour)

    def ellipse(self, cx, cy, rx, ry, colour, clip=None):
        def inside(x, y):
            if clip and not clip(x, y):
                return False
            return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1

        self._paint(inside, (cx - rx, cy - ry, cx + rx, cy + ry), colour)

    def ring(self, cx, cy, outer, inner, colour):
        def inside(x, y):
            d = (x - cx) ** 2 + (y - cy) ** 2
            return inner * inner <= d <= outer * outer

        self._paint(inside, (cx - outer, cy - outer, cx + outer, cy + outer), colour)

    def box(self, x0, y0, x1, y1, colour, round_=0.0, clip=None):
        def inside(x, y):
            if clip and not clip(x, y):
                return False
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if round_ <= 0:
                return True
            # Corners: within `round_` of the inner rectangle.
            qx = max(x0 + round_ - x, 0, x - (x1 - round_))
            qy = max(y0 + round_ - y, 0, y - (y1 - round_))
            return qx * qx + qy * qy <= round_ * round_

        self._paint(inside, (x0, y0, x1, y1), colour)

    def polygon(self, points, colour):
        xs, ys = [p[0] for p in points], [p[1] for p in points]

        def inside(x, y):
            odd = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    odd = not odd
                j = i
            return odd

        self._paint(inside, (min(xs), min(ys), max(xs), max(ys)), colour)

    def slice(self, cx, cy, radius, start, end, colour):
        """A pie slice, angles in degrees clockwise from twelve o'clock."""

        def inside(x, y):
            dx, dy = x - cx, y - cy
            if dx * dx + dy * dy > radius * radius:
                return False
            a = math.degrees(math.atan2(dx, -dy)) % 360
            lo, hi = start % 360, end % 360
            return lo <= a < hi if lo < hi else a >= lo or a < hi

        self._paint(inside, (cx - radius, cy - radius, cx + radius, cy + radius), colour)

    def png(self):
        rows = []
        for y in range(self.h):
            row = bytearray([0])  # filter: none
            for x in range(self.w):
                p = self.px[y * self.w + x]
                row += bytes(max(0, min(255, round(v * 255))) for v in p)
            rows.append(bytes(row))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def star(cx, cy, outer, inner, points=5):
    out = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.pi * i / points
        out.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    return out


def coin(p, cx, cy, r):
    p.circle(cx, cy + r * 0.08, r, hex_colour("#a86a00"))  # the coin's edge, seen below it
    p.circle(cx, cy, r, hex_colour("#f2b705"))
    p.circle(cx, cy, r * 0.78, hex_colour("#ffd84d"))
    p.polygon(star(cx, cy, r * 0.5, r * 0.22), hex_colour("#e0a000"))
    p.ellipse(cx - r * 0.35, cy - r * 0.45, r * 0.28, r * 0.12, hex_colour("#ffffff", 0.55))


def coin_icon():
    p = Picture(64, 64)
    coin(p, 32, 30, 27)
    return p


def reward_cash():
    p = Picture(128, 128)
    # A banknote, tilted, behind a small stack of coins.
    def note(dx, dy, tilt, body, edge):
        c, s = math.cos(math.radians(tilt)), math.sin(math.radians(tilt))

        def at(x, y):
            return (64 + dx + x * c - y * s, 52 + dy + x * s + y * c)

        p.polygon([at(-50, -26), at(50, -26), at(50, 26), at(-50, 26)], hex_colour(edge))
        p.polygon([at(-45, -21), at(45, -21), at(45, 21), at(-45, 21)], hex_colour(body))
        cx, cy = at(0, 0)
        p.circle(cx, cy, 14, hex_colour(edge))
        p.circle(cx, cy, 9, hex_colour(body))

    note(-6, 4, -14, "#5cc46f", "#2e8c45")
    note(4, -2, -4, "#74d687", "#2e8c45")
    for i, y in enumerate((104, 94, 84)):
        p.ellipse(86, y + 5, 28, 11, hex_colour("#a86a00"))
        p.ellipse(86, y, 28, 11, hex_colour("#f2b705" if i % 2 == 0 else "#ffc928"))
    p.ellipse(86, 84, 20, 7, hex_colour("#ffd84d"))
    return p


def reward_chest():
    p = Picture(128, 128)
    wood, dark, gold = hex_colour("#9a5b2c"), hex_colour("#6b3a17"), hex_colour("#f2b705")
    p.box(14, 56, 114, 112, dark, 8)
    p.box(18, 60, 110, 108, wood, 6)
    p.box(14, 28, 114, 60, dark, 14)
    p.box(18, 32, 110, 56, hex_colour("#b06a34"), 11)
    for x in (30, 90):
        p.box(x, 28, x + 8, 112, gold)
    p.box(14, 54, 114, 62, gold)
    p.box(54, 50, 74, 74, hex_colour("#ffd84d"), 4)
    p.box(61, 58, 67, 68, dark, 2)
    return p


# The wheel's slices in the order of its pieces, clockwise from twelve o'clock; light enough for
# the dark figures the wheel screen writes on them.
WHEEL_COLOURS = ["#ffd54f", "#ff8a65", "#81d4fa", "#aed581", "#ce93d8", "#ffb74d", "#4dd0e1",
                 "#f48fb1"]


def wheel_face():
    size = 420
    p = Picture(size, size)
    c = size / 2
    p.circle(c, c, c, hex_colour("#8a4b12"))
    p.circle(c, c, c - 8, hex_colour("#f2b705"))
    n = len(WHEEL_COLOURS)
    for i, colour in enumerate(WHEEL_COLOURS):
        mid = 360 * i / n
        p.slice(c, c, c - 18, mid - 180 / n, mid + 180 / n, hex_colour(colour))
    for i in range(n):
        a = math.radians(360 * (i + 0.5) / n)  # the lines between slices
        x, y = c + (c - 18) * math.sin(a), c - (c - 18) * math.cos(a)
        p.polygon([(c, c), (x - 1.5 * math.cos(a), y - 1.5 * math.sin(a)),
                   (x + 1.5 * math.cos(a), y + 1.5 * math.sin(a))], hex_colour("#ffffff", 0.9))
    for i in range(n * 2):
        a = math.radians(360 * i / (n * 2) + 90 / n)
        p.circle(c + (c - 9) * math.sin(a), c - (c - 9) * math.cos(a), 4, hex_colour("#fff6d0"))
    p.circle(c, c, 34, hex_colour("#8a4b12"))
    p.circle(c, c, 28, hex_colour("#f2b705"))
    p.circle(c, c, 12, hex_colour("#ffd84d"))
    return p


def wheel_pointer():
    p = Picture(40, 50)
    p.polygon([(2, 2), (38, 2), (20, 48)], hex_colour("#ffffff"))
    p.polygon([(7, 5), (33, 5), (20, 40)], hex_colour("#d63a2a"))
    p.circle(20, 13, 4, hex_colour("#ffffff", 0.8))
    return p


# Four drivers to choose from: background, shirt, skin, hair, and what sets each apart.
PROFILES = [
    ("#2d6cdf", "#f4f6fb", "#f1c27d", "#3b2a1a", "short"),
    ("#2fa84f", "#ffd24a", "#c68642", "#1d1d1d", "cap"),
    ("#e0752a", "#ffffff", "#ffdbac", "#a0522d", "long"),
    ("#8e44ad", "#5dade2", "#8d5524", "#111111", "helmet"),
]


def profile_icon(background, shirt, skin, hair, look):
    p = Picture(128, 128)
    c = 64
    p.circle(c, c, 63, hex_colour(background))
    inside = lambda x, y: (x - c) ** 2 + (y - c) ** 2 <= 61 * 61  # noqa: E731
    if look == "long":
        p.ellipse(c, 60, 30, 36, hex_colour(hair), clip=inside)
    p.ellipse(c, 122, 44, 34, hex_colour(shirt), clip=inside)
    p.box(c - 9, 72, c + 9, 92, hex_colour(skin), 4)
    p.circle(c, 54, 24, hex_colour(skin))
    if look == "short":
        p.ellipse(c, 40, 25, 13, hex_colour(hair))
    elif look == "long":
        p.ellipse(c, 38, 26, 13, hex_colour(hair))
    elif look == "cap":
        p.ellipse(c, 40, 25, 14, hex_colour("#c0392b"), clip=lambda x, y: y <= 44)
        p.box(c - 4, 40, c + 34, 46, hex_colour("#962d22"), 3)
    elif look == "helmet":
        p.ellipse(c, 46, 29, 27, hex_colour("#e8e8e8"), clip=lambda x, y: y <= 50)
        p.box(c - 26, 48, c + 26, 56, hex_colour("#2c3e50"), 3)
    for dx in (-9, 9):
        p.circle(c + dx, 58, 3, hex_colour("#1b2436"))
    p.box(c - 8, 66, c + 8, 69, hex_colour("#8e3b2e"), 1.5)
    return p


def video_badge():
    p = Picture(48, 48)
    p.box(2, 6, 46, 42, hex_colour("#8e44ad"), 9)
    p.polygon([(18, 14), (18, 34), (34, 24)], hex_colour("#ffffff"))
    return p


PICTURES = {
    "coin.png": coin_icon,
    "reward_cash.png": reward_cash,
    "reward_chest.png": reward_chest,
    "wheel_face.png": wheel_face,
    "wheel_pointer.png": wheel_pointer,
    "video_badge.png": video_badge,
}
for _i, _look in enumerate(PROFILES):
    PICTURES[f"profile_{_i}.png"] = (lambda look: lambda: profile_icon(*look))(_look)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="write nothing; exit 1 on a difference")
    args = ap.parse_args()
    os.makedirs(OUT, exist_ok=True)
    stale = []
    for name, draw in PICTURES.items():
        data = draw().png()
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
        print(f"{verb}: assets/pictures/{name}")
    return 1 if args.check and stale else 0


if __name__ == "__main__":
    sys.exit(main())
