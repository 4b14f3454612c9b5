"""The town every level is driven in: streets, junctions, the driving-school yard, blocks of
buildings with pavements, trees and street lamps, car parks, the park and the harbour.

Coordinates: metres, x to the east, z to the north, y up; headings in degrees clockwise from
north (0 north, 90 east). Traffic keeps to the right. Everything here is scenery: rule volumes,
signs that a rule belongs to, bays and hurdles are level content (levels.py).
"""

import random

from scene import look, obj, r, solid, vec

ROAD = 8.0         # a street: one 4 m lane each way
AVENUE = 16.0      # the avenue: two lanes each way
PAVEMENT = 3.0
QUAY_Z = -21.0     # the harbour edge; the sea lies south of it
PROMENADE = 4.0    # paved strip along the quay

# Heights of the flat layers, so that no two surfaces share a plane.
Y_ROAD = 0.02
Y_PARK = 0.025     # car-park asphalt and driveways
Y_PAINT = 0.035
Y_PAVE = 0.05

ASPHALT = "TownAsphalt"
LOT = "TownLotAsphalt"
PAVE = "TownPavement"
PAINT = "TownPaintWhite"
YELLOW = "TownPaintYellow"

BUILDING_COLOURS = ["#c9b79c", "#d9cbb3", "#b5c1c8", "#d6a77a", "#a9b7a0", "#e0d6c2",
                    "#c98f76", "#9fb0c4", "#e3c59b", "#bfa5a0", "#cfd8dc", "#b9a37f"]
CAR_COLOURS = ["#3a6ea5", "#c0392b", "#f1c40f", "#ecf0f1", "#2c3e50", "#27ae60", "#8e44ad",
               "#d35400", "#7f8c8d", "#16a085"]


class Rect:
    """An axis-aligned rectangle on the ground."""

    def __init__(self, x0, z0, x1, z1):
        self.x0, self.x1 = min(x0, x1), max(x0, x1)
        self.z0, self.z1 = min(z0, z1), max(z0, z1)

    @staticmethod
    def around(cx, cz, sx, sz):
        return Rect(cx - sx / 2, cz - sz / 2, cx + sx / 2, cz + sz / 2)

    @property
    def cx(self):
        return (self.x0 + self.x1) / 2

    @property
    def cz(self):
        return (self.z0 + self.z1) / 2

    @property
    def sx(self):
        return self.x1 - self.x0

    @property
    def sz(self):
        return self.z1 - self.z0

    def grown(self, m):
        return Rect(self.x0 - m, self.z0 - m, self.x1 + m, self.z1 + m)

    def overlaps(self, o):
        return self.x0 < o.x1 and o.x0 < self.x1 and self.z0 < o.z1 and o.z0 < self.z1

    def contains(self, x, z, margin=0.0):
        return (self.x0 + margin <= x <= self.x1 - margin and
                self.z0 + margin <= z <= self.z1 - margin)

    def distance(self, x, z):
        dx = max(self.x0 - x, 0, x - self.x1)
        dz = max(self.z0 - z, 0, z - self.z1)
        return (dx * dx + dz * dz) ** 0.5


class Street:
    """A straight street. `axis` "ns" runs along z at x = `at`; "ew" runs along x at z = `at`."""

    def __init__(self, name, axis, at, lo, hi, width=ROAD):
        self.name, self.axis, self.at, self.lo, self.hi, self.width = name, axis, at, lo, hi, width

    @property
    def rect(self):
        h = self.width / 2
        if self.axis == "ns":
            return Rect(self.at - h, self.lo, self.at + h, self.hi)
        return Rect(self.lo, self.at - h, self.hi, self.at + h)

    def lane(self, s, direction, outer=False):
        """The centre of the lane that drives `direction` (+1 north or east, -1 south or west) at
        distance `s` along the street: (x, z, heading)."""
        offset = self.width / 4 if self.width <= ROAD else (6.0 if outer else 2.0)
        if self.axis == "ns":
            return (self.at + offset * direction, s, 0 if direction > 0 else 180)
        return (s, self.at - offset * direction, 90 if direction > 0 else 270)

    def half(self, direction):
        """The half of the street that drives `direction`: (centre across, width)."""
        side = self.width / 4 * direction
        if self.axis == "ns":
            return self.at + side, self.width / 2
        return self.at - side, self.width / 2


class CarPark:
    """A car park reached from a street through a straight driveway; its bays line the
    driveway and the end bay (where a level's parking is judged) lies straight ahead of it."""

    DRIVE = 7.0      # width of the driveway
    LENGTH = 26.0    # from the street's edge to the end bay's mouth
    BAY_DEPTH = 6.0

    def __init__(self, name, street, s, side):
        """`side` +1: the driveway leaves the street to the east (ns) or north (ew); -1 the
        other way."""
        self.name, self.street, self.s, self.side = name, street, s, side

    def point(self, along, across=0.0):
        """A point `along` metres into the car park from the street's edge, `across` metres to
        the right of the driveway's axis, as (x, z)."""
        edge = self.street.at + self.side * self.street.width / 2
        d = edge + self.side * along
        if self.street.axis == "ns":
            return (d, self.s - self.side * across)
        return (self.s + self.side * across, d)

    @property
    def heading(self):
        """Heading of a car driving in."""
        if self.street.axis == "ns":
            return 90 if self.side > 0 else 270
        return 0 if self.side > 0 else 180

    def bay_centre(self):
        return self.point(self.LENGTH + self.BAY_DEPTH / 2)

    @property
    def footprint(self):
        a = self.point(-0.5, -11)
        b = self.point(self.LENGTH + self.BAY_DEPTH + 2.5, 11)
        return Rect(a[0], a[1], b[0], b[1])

    def driveway(self):
        a = self.point(-PAVEMENT - 0.2, -self.DRIVE / 2)
        b = self.point(self.LENGTH, self.DRIVE / 2)
        return Rect(a[0], a[1], b[0], b[1])


class Town:
    def __init__(self):
        self.streets = {s.name: s for s in [
            Street("SchoolSt", "ns", 0, 56, 204),
            Street("MillLane", "ns", 30, 56, 204),
            Street("WestRd", "ns", -60, 56, 204),
            Street("Avenue", "ns", 96, QUAY_Z, 204, AVENUE),
            Street("FirstSt", "ew", 60, -64, 88),
            Street("MarketSt", "ew", 130, -64, 88),
            Street("ParkRd", "ew", 200, -64, 104),
        ]}
        # The driving-school yard: where the first lessons start, open to the quay.
        self.yard = Rect(-8, QUAY_Z, 38, 56)
        self.school = Rect(10, 18, 20, 46)
        self.car_parks = {c.name: c for c in [
            CarPark("MillPark", self.streets["MillLane"], 165, +1),
            CarPark("SchoolPark", self.streets["SchoolSt"], 165, -1),
            CarPark("HarbourPark", self.streets["Avenue"], 30, -1),
            CarPark("DockPark", self.streets["Avenue"], 30, +1),
            CarPark("MarketPark", self.streets["Avenue"], 95, -1),
        ]}
        self.blocks = [
            Rect(-56, 64, -4, 126), Rect(-56, 134, -4, 196),
            Rect(4, 64, 26, 126), Rect(4, 134, 26, 196),
            Rect(34, 64, 88, 126), Rect(34, 134, 88, 196),
            Rect(-64, QUAY_Z + PROMENADE, -8, 56),   # west of the yard
            Rect(42, QUAY_Z + PROMENADE, 88, 56),    # between the yard and the avenue
            Rect(104, QUAY_Z + PROMENADE, 142, 204),  # east of the avenue
            Rect(-96, 56, -64, 204),                 # beyond West Road
        ]
        self.junctions = self._junctions()
        # What a car drives on, and what it must not touch (filled while building).
        self.drivable = [s.rect for s in self.streets.values()] + [self.yard]
        self.drivable += [j for j in self.junctions.values()]
        self.drivable += [c.driveway() for c in self.car_parks.values()]
        self.drivable += [c.footprint.grown(-1.5) for c in self.car_parks.values()]
        # Greens: pavement along their streets, trees and no houses.
        self.greens = [Rect(-64, 204, 104, 236)]
        self.solids = []  # (Rect, label) of everything with a collider
        # Where no house may stand, and where no tree or lamp may stand either (corners stay
        # open so that a car turning wide finds nothing in its way).
        self.no_build = [c.footprint for c in self.car_parks.values()] + [self.school.grown(1)]
        self.keep_clear = self.no_build + [j.grown(7) for j in self.junctions.values()]

    def _junctions(self):
        out = {}
        ns = [s for s in self.streets.values() if s.axis == "ns"]
        ew = [s for s in self.streets.values() if s.axis == "ew"]
        for a in ns:
            for b in ew:
                ra, rb = a.rect, b.rect
                # Touching counts: a street that ends at another's edge meets it there.
                if (ra.x0 <= rb.x1 + 0.01 and rb.x0 <= ra.x1 + 0.01 and
                        ra.z0 <= rb.z1 + 0.01 and rb.z0 <= ra.z1 + 0.01):
                    out[(a.at, b.at)] = Rect(ra.x0, rb.z0, ra.x1, rb.z1)
        return out

    def junction(self, x, z):
        return self.junctions[(x, z)]

    def on_road(self, x, z, margin=0.0):
        return any(d.contains(x, z, margin) for d in self.drivable)

    def add_solid(self, rect, label):
        self.solids.append((rect, label))


# ---------------------------------------------------------------------------------------------
# Building the scenery


def flat(name, rect, y, material=None, color=None, thickness=0.02):
    """A flat painted or paved patch whose top lies at height y."""
    return obj(name, position=(rect.cx, y - thickness / 2, rect.cz),
               scripts=[look("box", (rect.sx, thickness, rect.sz), color=color,
                             material=material, shadows=False)])


def ground_and_sea():
    world = Rect(-220, QUAY_Z, 260, 320)
    sea = Rect(-220, QUAY_Z - 120, 260, QUAY_Z)
    return [
        obj("Ground", position=(world.cx, -1, world.cz),
            scripts=[solid((world.sx, 2, world.sz)),
                     look("box", (world.sx, 2, world.sz), material="TownGrass", shadows=False)]),
        # The harbour: a car that rolls off the quay sinks to the sea floor and stays there.
        obj("Sea", children=[
            obj("Water", position=(sea.cx, -1.2, sea.cz),
                scripts=[look("plane", (sea.sx, 1, sea.sz), material="TownWater")]),
            obj("Floor", position=(sea.cx, -7, sea.cz),
                scripts=[solid((sea.sx, 2, sea.sz)),
                         look("box", (sea.sx, 2, sea.sz), color="#2d3b35", shadows=False)]),
            obj("QuayWall", position=(world.cx, -0.6, QUAY_Z - 0.2),
                scripts=[look("box", (world.sx, 1.3, 0.4), material="TownStone")]),
        ]),
    ]


def roads(town):
    out = []
    for s in town.streets.values():
        rect = s.rect
        out.append(flat(s.name, rect, Y_ROAD, material=ASPHALT))
    out.append(flat("SchoolYard", town.yard, Y_ROAD, material=LOT))
    return obj("Roads", children=out)


def _dashes(name, x0, z0, x1, z1, skip, dash=3.0, gap=3.0, width=0.15, material=PAINT):
    """A dashed line from (x0, z0) to (x1, z1), axis-aligned, left out where `skip` rects lie."""
    out = []
    length = abs(x1 - x0) + abs(z1 - z0)
    along_x = abs(x1 - x0) > abs(z1 - z0)
    n = int(length // (dash + gap))
    for i in range(n + 1):
        t = i * (dash + gap) + dash / 2
        if t + dash / 2 > length:
            break
        if along_x:
            cx, cz = min(x0, x1) + t, z0
            rect = Rect.around(cx, cz, dash, width)
        else:
            cx, cz = x0, min(z0, z1) + t
            rect = Rect.around(cx, cz, width, dash)
        if any(rect.grown(0.5).overlaps(k) for k in skip):
            continue
        out.append(flat("%s%d" % (name, len(out)), rect, Y_PAINT, material=material,
                        thickness=0.01))
    return out


def lane_marks(town):
    out = []
    boxes = list(town.junctions.values()) + [c.driveway() for c in town.car_parks.values()]
    for s in town.streets.values():
        r_ = s.rect
        if s.width <= ROAD:
            if s.axis == "ns":
                out += _dashes(s.name + "Centre", s.at, r_.z0, s.at, r_.z1, boxes)
            else:
                out += _dashes(s.name + "Centre", r_.x0, s.at, r_.x1, s.at, boxes)
            continue
        # The avenue: a solid double centre line between the junctions, dashed lane dividers.
        marks = []
        stops = sorted([(j.z0, j.z1) for (x, _), j in town.junctions.items() if x == s.at])
        z = r_.z0
        pieces = []
        for z0, z1 in stops:
            pieces.append((z, z0))
            z = z1
        pieces.append((z, r_.z1))
        for i, (a, b) in enumerate(pieces):
            if b - a < 1:
                continue
            for side in (-0.15, 0.15):
                marks.append(flat("%sCentre%d%s" % (s.name, i, "W" if side < 0 else "E"),
                                  Rect(s.at + side - 0.06, a + 0.5, s.at + side + 0.06, b - 0.5),
                                  Y_PAINT, material=YELLOW, thickness=0.01))
        for off, tag in ((-4, "W"), (4, "E")):
            marks += _dashes(s.name + "Lanes" + tag, s.at + off, r_.z0, s.at + off, r_.z1, boxes)
        out += marks
    return obj("LaneMarks", children=out)


def pavements(town):
    out = []
    for i, b in enumerate(town.blocks + town.greens):
        strips = [
            ("S", Rect(b.x0, b.z0, b.x1, b.z0 + PAVEMENT)),
            ("N", Rect(b.x0, b.z1 - PAVEMENT, b.x1, b.z1)),
            ("W", Rect(b.x0, b.z0 + PAVEMENT, b.x0 + PAVEMENT, b.z1 - PAVEMENT)),
            ("E", Rect(b.x1 - PAVEMENT, b.z0 + PAVEMENT, b.x1, b.z1 - PAVEMENT)),
        ]
        for tag, rect in strips:
            out.append(flat("Block%d%s" % (i, tag), rect, Y_PAVE, material=PAVE, thickness=0.05))
            out += _kerbs("Block%d%sKerb" % (i, tag), rect, tag, town)
    promenade = Rect(-96, QUAY_Z, 134, QUAY_Z + PROMENADE)
    for i, piece in enumerate(_cut(promenade, [town.yard, town.streets["Avenue"].rect])):
        out.append(flat("Promenade%d" % i, piece, Y_PAVE, material="TownStone", thickness=0.05))
    return obj("Pavements", children=out)


def _kerbs(name, rect, side, town):
    """The kerb stones along a pavement's road edge, a hand's breadth above the pavement and
    left out where a driveway crosses it."""
    w = 0.25
    if side == "S":
        k = Rect(rect.x0, rect.z0, rect.x1, rect.z0 + w)
    elif side == "N":
        k = Rect(rect.x0, rect.z1 - w, rect.x1, rect.z1)
    elif side == "W":
        k = Rect(rect.x0, rect.z0, rect.x0 + w, rect.z1)
    else:
        k = Rect(rect.x1 - w, rect.z0, rect.x1, rect.z1)
    holes = [cp.driveway() for cp in town.car_parks.values()]
    pieces = [k]
    for h in holes:
        nxt = []
        for p in pieces:
            if not p.overlaps(h):
                nxt.append(p)
                continue
            if side in ("S", "N"):
                if h.x0 > p.x0:
                    nxt.append(Rect(p.x0, p.z0, h.x0, p.z1))
                if h.x1 < p.x1:
                    nxt.append(Rect(h.x1, p.z0, p.x1, p.z1))
            else:
                if h.z0 > p.z0:
                    nxt.append(Rect(p.x0, p.z0, p.x1, h.z0))
                if h.z1 < p.z1:
                    nxt.append(Rect(p.x0, h.z1, p.x1, p.z1))
        pieces = nxt
    return [flat("%s%d" % (name, n), p, Y_PAVE + 0.06, material="TownKerb", thickness=0.1)
            for n, p in enumerate(pieces) if p.sx > 0.3 and p.sz > 0.2]


def _cut(rect, holes):
    """`rect` minus the x-ranges of `holes` (for strips that run east-west)."""
    pieces = [(rect.x0, rect.x1)]
    for h in holes:
        nxt = []
        for a, b in pieces:
            if h.x1 <= a or h.x0 >= b:
                nxt.append((a, b))
                continue
            if h.x0 > a:
                nxt.append((a, h.x0))
            if h.x1 < b:
                nxt.append((h.x1, b))
        pieces = nxt
    return [Rect(a, rect.z0, b, rect.z1) for a, b in pieces if b - a > 0.5]


BRICK_COLOURS = ["#b8664a", "#a45a44", "#c27c5c", "#8f5a48", "#c9a27e"]
GLASS_COLOURS = ["#aab7c4", "#9fb0bf", "#c3ccd4"]


def _style(name, height, colour):
    """A block's façade and colour, from its name so that the town's random draws stay as they
    were: the tall ones offices of glass, the others brick or plaster."""
    h = sum(ord(c) * (i + 1) for i, c in enumerate(name))
    if height >= 16 and h % 3 != 0:
        return "TownGlass", GLASS_COLOURS[h % len(GLASS_COLOURS)]
    if h % 2:
        return "TownBrick", BRICK_COLOURS[h % len(BRICK_COLOURS)]
    return "TownPlaster", colour


def building(town, name, rect, height, colour, front):
    """A block of flats or offices: walls whose texture draws a window a floor, a roof, and a
    door on its street face. `front` is the side facing the street: "N", "S", "E" or "W"."""
    town.add_solid(rect, name)
    facade, colour = _style(name, height, colour)
    kids = [obj("Roof", position=(0, height / 2 + 0.2, 0),
                scripts=[look("box", (rect.sx + 0.4, 0.4, rect.sz + 0.4), color="#6d5d55",
                              material="TownRoof")])]
    kids.append(_facade("Door", rect, -height / 2 + 1.1, 2.2, front, "#4e342e", across=1.4))
    return obj(name, position=(rect.cx, height / 2, rect.cz),
               scripts=[solid((rect.sx, height, rect.sz)),
                        look("box", (rect.sx, height, rect.sz), color=colour, material=facade)],
               children=kids)


def _facade(name, rect, y, tall, front, colour, across=None):
    """A thin panel standing proud of one wall, centred on it."""
    depth = 0.12
    if front in ("N", "S"):
        w = across if across else rect.sx * 0.8
        z = (rect.sz / 2 + depth / 2) * (1 if front == "N" else -1)
        return obj(name, position=(0, y, z), scripts=[look("box", (w, tall, depth), color=colour)])
    w = across if across else rect.sz * 0.8
    x = (rect.sx / 2 + depth / 2) * (1 if front == "E" else -1)
    return obj(name, position=(x, y, 0), scripts=[look("box", (depth, tall, w), color=colour)])


def buildings(town, rng):
    out = []
    setback = PAVEMENT + 1.0
    for i, b in enumerate(town.blocks):
        inner = Rect(b.x0 + setback, b.z0 + setback, b.x1 - setback, b.z1 - setback)
        if inner.sx < 6 or inner.sz < 6:
            continue
        # North and south faces run the whole width; east and west faces fill in between.
        depth_ns = min(11.0, inner.sz / 2 - 1)
        depth_ew = min(11.0, inner.sx / 2 - 1)
        runs = [
            ("S", inner.x0, inner.x1, lambda a, c, d: Rect(a, inner.z0, c, inner.z0 + d), depth_ns),
            ("N", inner.x0, inner.x1, lambda a, c, d: Rect(a, inner.z1 - d, c, inner.z1), depth_ns),
            ("W", inner.z0 + depth_ns + 1, inner.z1 - depth_ns - 1,
             lambda a, c, d: Rect(inner.x0, a, inner.x0 + d, c), depth_ew),
            ("E", inner.z0 + depth_ns + 1, inner.z1 - depth_ns - 1,
             lambda a, c, d: Rect(inner.x1 - d, a, inner.x1, c), depth_ew),
        ]
        n = 0
        for front, lo, hi, make, depth in runs:
            if depth < 5:
                continue
            at = lo
            while at < hi - 6:
                w = min(rng.uniform(9, 16), hi - at)
                d = rng.uniform(max(5, depth - 3), depth)
                rect = make(at, at + w, d)
                at += w + rng.uniform(1.5, 3.5)
                if any(rect.grown(1).overlaps(k) for k in town.no_build):
                    continue
                if any(rect.grown(0.5).overlaps(s) for s, _ in town.solids):
                    continue
                n += 1
                out.append(building(town, "Block%dHouse%d" % (i, n), rect,
                                    r(rng.choice([6.5, 9.6, 9.6, 12.8, 16, 19.2])),
                                    rng.choice(BUILDING_COLOURS), front))
    return out


def school(town):
    rect = town.school
    town.add_solid(rect, "DrivingSchool")
    return obj("DrivingSchool", position=(rect.cx, 4, rect.cz),
               scripts=[solid((rect.sx, 8, rect.sz)),
                        look("box", (rect.sx, 8, rect.sz), color="#f2e6c9")],
               children=[
                   obj("Roof", position=(0, 4.25, 0),
                       scripts=[look("box", (rect.sx + 0.6, 0.5, rect.sz + 0.6), color="#b03a2e")]),
                   obj("SignBoard", position=(-rect.sx / 2 - 0.1, 2.2, 0),
                       scripts=[look("box", (0.1, 1.2, 8), color="#2d6cdf")]),
               ])


def yard_fence(town):
    """A hedge along the yard's edge to First Street, open where the two streets leave it."""
    out = []
    z = town.yard.z1 - 0.6
    # School Street's gap is wide open to the east: the first lesson turns right out of it,
    # and a learner needs the room to swing the car round.
    gaps = [(town.yard.x0, 11), (25.5, 34.5)]
    x = town.yard.x0
    pieces = []
    for a, b in gaps:
        if a > x:
            pieces.append((x, a))
        x = b
    pieces.append((x, town.yard.x1))
    for i, (a, b) in enumerate(pieces):
        rect = Rect(a, z - 0.4, b, z + 0.4)
        town.add_solid(rect, "YardHedge%d" % i)
        out.append(obj("Hedge%d" % i, position=(rect.cx, 0.6, rect.cz),
                       scripts=[solid((rect.sx, 1.2, rect.sz)),
                                look("box", (rect.sx, 1.2, rect.sz), material="TownHedge")]))
    # Start lines painted just ahead of where the first lessons begin.
    for i, x in enumerate((0, 30)):
        out.append(flat("StartLine%d" % i, Rect.around(x, 2.8, 6, 0.3), Y_PAINT, material=PAINT,
                        thickness=0.01))
    return obj("Yard", children=out)


def _clear(town, x, z, m):
    p = Rect.around(x, z, m, m)
    return not any(p.overlaps(k) for k in town.keep_clear) and \
        not any(p.overlaps(s) for s, _ in town.solids)


def street_furniture(town):
    """Trees on the outer edge of every pavement, lamps near the kerb, kept away from junctions,
    driveways and each other."""
    out = []
    n = 0
    for b in town.blocks + town.greens:
        tree_line = [
            (b.x0 + 1, b.z0 + 2.2, b.x1 - 1, b.z0 + 2.2),
            (b.x0 + 1, b.z1 - 2.2, b.x1 - 1, b.z1 - 2.2),
            (b.x0 + 2.2, b.z0 + 4, b.x0 + 2.2, b.z1 - 4),
            (b.x1 - 2.2, b.z0 + 4, b.x1 - 2.2, b.z1 - 4),
        ]
        for x0, z0, x1, z1 in tree_line:
            length = abs(x1 - x0) + abs(z1 - z0)
            steps = int(length // 13)
            for k in range(steps + 1):
                t = k / steps if steps else 0.5
                x, z = x0 + (x1 - x0) * t, z0 + (z1 - z0) * t
                facing_road = any(Rect.around(x, z, 8, 8).overlaps(d)
                                  for d in town.drivable)
                if not facing_road or not _clear(town, x, z, 3.0):
                    continue
                n += 1
                kind = "TownLamp" if n % 3 == 0 else "TownTree"
                size = 0.3 if kind == "TownLamp" else 0.5
                town.add_solid(Rect.around(x, z, size, size), kind)
                out.append(obj("%s%d" % (kind[4:], n), template=kind, position=(x, 0, z)))
                # Now and then a bench or a bin beside it, along the pavement, on the side away
                # from the road.
                if n % 4 == 1 or n % 7 == 3:
                    extra = "TownBench" if n % 4 == 1 else "TownBin"
                    along_x = abs(z1 - z0) < 1e-6
                    inward = 1 if (z0 < b.cz if along_x else x0 < b.cx) else -1
                    ex, ez = (x + 2.2, z + inward * 0.4) if along_x else (x + inward * 0.4, z + 2.2)
                    # Facing the road.
                    yaw = (0 if inward > 0 else 180) if along_x else (90 if inward > 0 else 270)
                    if _clear(town, ex, ez, 1.8):
                        town.add_solid(Rect.around(ex, ez, 1.6, 1.6), extra)
                        out.append(obj("%s%d" % (extra[4:], n), template=extra,
                                       position=(ex, 0, ez), rotation=(0, yaw, 0)))
    return obj("StreetFurniture", children=out)


def park(town, rng):
    """The park north of Park Road and the green west of town: trees on the grass."""
    out = []
    areas = [Rect(-60, 208, 100, 232), Rect(-96, 206, -68, 240), Rect(108, 206, 170, 240),
             Rect(-130, 56, -100, 204), Rect(146, -15, 175, 204)]
    n = 0
    for a in areas:
        for _ in range(int(a.sx * a.sz / 180)):
            x, z = rng.uniform(a.x0, a.x1), rng.uniform(a.z0, a.z1)
            if not _clear(town, x, z, 4):
                continue
            n += 1
            town.add_solid(Rect.around(x, z, 0.5, 0.5), "ParkTree")
            out.append(obj("Tree%d" % n, template="TownTree", position=(x, 0, z),
                           rotation=(0, r(rng.uniform(0, 360), 0), 0)))
    return obj("Park", children=out)


def parked_car(town, name, x, z, yaw, colour):
    along_x = yaw % 180 == 90
    rect = Rect.around(x, z, 4.2 if along_x else 1.8, 1.8 if along_x else 4.2)
    town.add_solid(rect, name)
    # The body stands on its wheels, as the drivable cars' bodies do.
    return obj(name, position=(x, 0, z), rotation=(0, yaw, 0),
               scripts=[solid((1.8, 1.2, 4.2), center=(0, 0.75, 0))],
               children=[obj("Body", position=(0, 0.75, 0),
                             scripts=[look("car", (1.8, 1.0, 4.2), color=colour)])])


def car_park(town, cp, rng, target=False):
    """Asphalt, the driveway's edge lines and two rows of parked cars along the driveway. The end
    bay stays empty: levels that park there add its posts and its volume."""
    out = []
    a = cp.point(PAVEMENT, -11)
    b = cp.point(cp.LENGTH + cp.BAY_DEPTH + 2.5, 11)
    out.append(flat("Asphalt", Rect(a[0], a[1], b[0], b[1]), Y_PARK, material=LOT))
    # The driveway crosses the pavement, so it lies above it.
    out.append(flat("Driveway", cp.driveway(), Y_PAVE + 0.005, material=ASPHALT))
    heading = cp.heading
    n = 0
    for side in (-1, 1):
        for k in range(6):
            along = 4.5 + k * 3.4
            if rng.random() < 0.3:
                continue
            x, z = cp.point(along, side * 6.4)
            n += 1
            out.append(parked_car(town, "Parked%d" % n, x, z, (heading + 90) % 360,
                                  rng.choice(CAR_COLOURS)))
        # Bays painted across the rows.
        for k in range(7):
            along = 2.8 + k * 3.4
            x, z = cp.point(along, side * 6.4)
            if cp.street.axis == "ns":
                rect = Rect.around(x, z, 0.12, 4.6)
            else:
                rect = Rect.around(x, z, 4.6, 0.12)
            out.append(flat("Line%d%s" % (k, "L" if side < 0 else "R"), rect, Y_PAINT,
                            material=PAINT, thickness=0.01))
    # The car park's sign, beside the way in.
    sx, sz = cp.point(PAVEMENT + 1.0, -9.8)
    if _clear(town, sx, sz, 0.8):
        town.add_solid(Rect.around(sx, sz, 0.3, 0.3), cp.name + "Sign")
        out.append(obj("ParkingSign", template="TownSignParking", position=(sx, 0, sz),
                       rotation=(0, (heading + 180) % 360, 0)))
    # Parked cars beside the end bay.
    for side in (-1, 1):
        x, z = cp.point(cp.LENGTH + cp.BAY_DEPTH / 2, side * 4.4)
        n += 1
        out.append(parked_car(town, "Parked%d" % n, x, z, heading, rng.choice(CAR_COLOURS)))
    return obj(cp.name, children=out)


def build(town, seed=7):
    rng = random.Random(seed)
    objects = ground_and_sea()
    kids = [roads(town), lane_marks(town), pavements(town), yard_fence(town), school(town)]
    kids.append(obj("CarParks", children=[car_park(town, c, rng) for c in
                                          town.car_parks.values()]))
    kids.append(obj("Buildings", children=buildings(town, rng)))
    kids.append(street_furniture(town))
    kids.append(park(town, rng))
    objects.append(obj("Town", children=kids))
    return objects
