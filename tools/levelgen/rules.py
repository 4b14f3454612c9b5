"""Level content: the route chain and its guidance arrows, the rule devices along it (stop lines,
yield signs, signalled junctions, forbidden left turns, U-turn places, road works), the parking
bay and the race line. A LevelBuilder collects them and writes them under the level root."""

import math

from scene import heading_vector, look, obj, r, script, trigger, vec
from town import PAVEMENT, Y_PAINT, Rect, flat

HUD = "Canvas/Drive/"
ALERT = HUD + "Alerts/"
ICON = HUD + "Icons/"

# Chain element kinds: the script each one carries.
CHAIN_SCRIPTS = {
    "check": "checkPoints",
    "signal": "leftTurnIndicator",
    "tutorial": "leftTurnIndicator",
    "stop": "stopSignHandler",
    "light": "trafficLightHandling",
}


class Element:
    def __init__(self, kind, x, z, heading, width, depth, note):
        self.kind, self.x, self.z, self.heading = kind, x, z, heading
        self.width, self.depth, self.note = width, depth, note
        self.name = None
        self.old_arrows = []
        self.new_arrows = []
        self.hides = []   # other objects a checkpoint hides when passed (lesson hints)
        self.shows = []   # and shows


def _yaw(heading):
    return (0, heading % 360, 0)


def _footprint(x, z, heading, width, depth):
    along_x = heading % 180 == 90
    return Rect.around(x, z, depth if along_x else width, width if along_x else depth)


class Spot:
    """A parking bay of a level's own outside the town's car parks (the school yard's practice
    bays, the harbour bay at the end of the avenue): its mouth and the heading of a car driving
    in, with the car park's way of naming points, so that `LevelBuilder.bay` lays it out the same
    way. `LENGTH` is 0: the bay starts at the mouth."""

    LENGTH = 0.0
    BAY_DEPTH = 6.0
    DRIVE = 7.0

    def __init__(self, name, x, z, heading, on_lane_marks=False):
        assert heading % 90 == 0, "bays lie along the town's axes"
        self.name, self.x, self.z, self.heading = name, x, z, heading % 360
        # A bay laid out on a marked road surfaces its own ground over the lane marks.
        self.on_lane_marks = on_lane_marks

    def point(self, along, across=0.0):
        """`along` metres in from the mouth, `across` metres to the right of the bay's axis."""
        fx, fz = {0: (0, 1), 90: (1, 0), 180: (0, -1), 270: (-1, 0)}[self.heading]
        return (self.x + along * fx + across * fz, self.z + along * fz - across * fx)


class LevelBuilder:
    def __init__(self, town, number):
        self.town, self.number = town, number
        self.chain = []
        self.groups = {}      # name of a child of the level root -> its children
        self.solids = []      # (Rect, label) of the level's own obstacles
        self.devices = []     # what the examiner needs to know, for the README
        self.finish = None    # path of the object the last chain element switches on
        self.finish_point = None
        self.hints = []

    # ---- The route chain ---------------------------------------------------------------------

    def element(self, kind, x, z, heading, width=12, depth=4, note=""):
        e = Element(kind, x, z, heading, width, depth, note)
        self.chain.append(e)
        return e

    def on_lane(self, kind, street, s, direction, note="", outer=None):
        """An element across a street at `s`, centred on the lane driven in `direction`. On an
        ordinary street it spans the whole carriageway (and some pavement); on the avenue it
        spans the half that drives that way, or one lane of it when `outer` is given."""
        if street.width > 8:
            if outer is None:
                c, w = street.half(direction)
            else:
                x, z, _ = street.lane(s, direction, outer)
                c, w = (x if street.axis == "ns" else z), 4
        else:
            x, z, _ = street.lane(s, direction)
            c, w = (x if street.axis == "ns" else z), street.width + 4
        heading = street.lane(s, direction)[2]
        if street.axis == "ns":
            return self.element(kind, c, s, heading, w, 4, note)
        return self.element(kind, s, c, heading, w, 4, note)

    def in_junction(self, kind, jx, jz, heading, note=""):
        box = self.town.junction(jx, jz)
        along_x = heading % 180 == 90
        return self.element(kind, box.cx, box.cz, heading, box.sz if along_x else box.sx,
                            box.sx if along_x else box.sz, note)

    def at_car_park(self, kind, cp, along, note=""):
        """An element in a car park's driveway `along` metres in; at 0, the part of the street in
        front of the driveway (the turn into it)."""
        if along == 0:
            st = cp.street
            c = st.half(1 if cp.side < 0 else -1)[0] if st.width > 8 else st.at
            w = st.width / 2 if st.width > 8 else st.width
            if st.axis == "ns":
                return self.element(kind, c, cp.s, cp.heading, cp.DRIVE, w, note)
            return self.element(kind, cp.s, c, cp.heading, cp.DRIVE, w, note)
        x, z = cp.point(along)
        return self.element(kind, x, z, cp.heading, cp.DRIVE + 1, 4, note)

    def _wire_chain(self, spawn):
        """Names the elements, links each to the next and hands the guidance arrows out: a plain
        checkpoint hides the arrows shown so far and shows those up to the next checkpoint."""
        arrow_sets = []
        current = self._arrow_set(arrow_sets)
        legs_from = [(spawn[0], spawn[1])] + [(e.x, e.z) for e in self.chain]
        legs_to = [(e.x, e.z) for e in self.chain] + [self.finish_point]
        for i, e in enumerate(self.chain):
            e.name = "Step%02d%s" % (i, e.kind.capitalize())
        for i, (a, b) in enumerate(zip(legs_from, legs_to)):
            if i > 0 and self.chain[i - 1].kind == "check":
                prev = current
                current = self._arrow_set(arrow_sets)
                self.chain[i - 1].old_arrows.append(prev["path"])
                self.chain[i - 1].new_arrows.append(current["path"])
            current["children"] += self._arrows(a, b, len(current["children"]))
        self.groups["Arrows"] = [obj(s["name"], active=(k == 0), children=s["children"])
                                 for k, s in enumerate(arrow_sets)]

    def _arrow_set(self, sets):
        name = "Set%02d" % len(sets)
        s = {"name": name, "path": "Level/Arrows/" + name, "children": []}
        sets.append(s)
        return s

    def _arrows(self, a, b, first):
        """Arrows painted along a leg, every 10 m, pointing the way."""
        dx, dz = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dz)
        if length < 8:
            return []
        heading = math.degrees(math.atan2(dx, dz))
        out = []
        n = max(1, int((length - 6) // 10))
        for k in range(n):
            t = (4 + k * (length - 8) / max(1, n - 1)) / length if n > 1 else 0.5
            out.append(obj("Arrow%d" % (first + len(out)),
                           position=(a[0] + dx * t, 0.06, a[1] + dz * t), rotation=_yaw(heading),
                           scripts=[look("arrow", (1.3, 0.02, 2.6), color="#39ff9a",
                                         shadows=False)]))
        return out

    def _chain_objects(self):
        out = []
        for i, e in enumerate(self.chain):
            nxt = "Level/Route/" + self.chain[i + 1].name if i + 1 < len(self.chain) else \
                self.finish
            me = "Level/Route/" + e.name
            cls = CHAIN_SCRIPTS[e.kind]
            if e.kind == "check":
                s = script(cls, thisObject=me, otherObject=nxt)
                arrows_old = e.old_arrows + e.hides
                arrows_new = e.new_arrows + e.shows
                if arrows_old or arrows_new:
                    s.update(runTimeArrowShow=True, oldArrows=arrows_old, newArrows=arrows_new)
            elif e.kind == "signal":
                s = script(cls, thisObject=me, nextObject=nxt, leftIndicatorCheck=True)
            elif e.kind == "tutorial":
                s = script(cls, thisObject=me, nextObject=nxt, leftIndicatorTutorial=True,
                           tutorialPanel="Canvas/TutorialPanel")
            elif e.kind == "stop":
                s = script(cls, thisObject=me, nextObject=nxt, stopSign=True,
                           stopSignIcon=ICON + "StopSignIcon")
            else:
                s = script(cls, thisObject=me, nextObject=nxt)
            out.append(obj(e.name, active=(i == 0), position=(e.x, 0, e.z),
                           rotation=_yaw(e.heading), scripts=[trigger(e.width, e.depth), s]))
        return out

    # ---- Rule devices -----------------------------------------------------------------------

    def device(self, script_name, path, at, note):
        """Notes a rule object for the level notes the examiner reads."""
        self.devices.append({"script": script_name, "path": path, "at": at, "note": note})

    def add(self, group, *objects):
        self.groups.setdefault(group, []).extend(objects)

    def solid(self, rect, label):
        self.solids.append((rect, label))

    def _approach(self, street, jx, jz, direction, depth, gap=0.0):
        """The part of the lane that leads into junction (jx, jz) driving `direction`: the
        `depth` metres before the junction's edge (less `gap`), as (x, z, heading, width)."""
        box = self.town.junction(jx, jz)
        if street.axis == "ns":
            edge = box.z0 if direction > 0 else box.z1
            s = edge - direction * (gap + depth / 2)
        else:
            edge = box.x0 if direction > 0 else box.x1
            s = edge - direction * (gap + depth / 2)
        c, w = street.half(direction)
        x, z = (c, s) if street.axis == "ns" else (s, c)
        return x, z, street.lane(s, direction)[2], w, edge

    def _kerb_point(self, street, s, direction, out=0.8):
        """A point on the pavement to the right of traffic driving `direction`, `out` metres
        beyond the kerb: where signs stand."""
        side = street.width / 2 + out
        if street.axis == "ns":
            return (street.at + direction * side, s)
        return (s, street.at - direction * side)

    def sign(self, name, template, street, s, direction):
        x, z = self._kerb_point(street, s, direction)
        heading = street.lane(s, direction)[2]
        self.solid(Rect.around(x, z, 0.3, 0.3), name)
        self.add("Signs", obj(name, template=template, position=(x, 0, z), rotation=_yaw(heading)))

    def _paint_across(self, name, x, z, heading, width, thick=0.45):
        along_x = heading % 180 == 90
        rect = Rect.around(x, z, thick if along_x else width, width if along_x else thick)
        return flat(name, rect, Y_PAINT + 0.004, material="TownPaintWhite", thickness=0.01)

    def stop_line(self, name, street, jx, jz, direction, no_left=None):
        """A stop sign at a junction: the stop-line volume in the last 6 m of the lane, the white
        line and the sign. With `no_left` (the street of the forbidden left arm) the stop line
        also shows the no-left-turn icon, and driving into that arm is fined."""
        x, z, heading, w, edge = self._approach(street, jx, jz, direction, 6, gap=0.5)
        fields = dict(stopSignIcon=ICON + "StopSignIcon", signFollow=ALERT + "StopFollow",
                      signNotFollow=ALERT + "StopMiss")
        if no_left is not None:
            fields.update(noLeftTurn=True, noLeftSign=ICON + "NoLeftIcon")
        lx, lz, _, _, _ = self._approach(street, jx, jz, direction, 0.45, gap=0.3)
        self.add("Rules", obj(name, position=(x, 0, z), rotation=_yaw(heading),
                              scripts=[trigger(w, 6), script("stopSignCheck", **fields)]),
                 self._paint_across(name + "Paint", lx, lz, heading, w))
        s_sign = edge - direction * 1.5
        self.sign(name + "Sign", "TownSignStop", street, s_sign, direction)
        note = "stand still in it (5 km/h or less) for 1 s, then go on"
        if no_left is not None:
            note += "; turning left here is forbidden"
        self.device("stopSignCheck", "Level/Rules/" + name, (x, z), note)
        if no_left is not None:
            self.no_left(name + "NoLeft", no_left, jx, jz, street, direction, s_sign)

    def no_left(self, name, arm, jx, jz, street, direction, s_sign):
        """The forbidden path: a volume across the left arm of the junction, 4 m beyond it."""
        box = self.town.junction(jx, jz)
        # The left arm runs away from the junction to the driver's left.
        hx, hz = heading_vector(street.lane(0, direction)[2])
        lx, lz = -hz, hx  # left of the heading
        depth = 8
        if arm.axis == "ew":
            s = (box.x0 - 4 - depth / 2) if lx < 0 else (box.x1 + 4 + depth / 2)
            pos, heading = (s, arm.at), (270 if lx < 0 else 90)
        else:
            s = (box.z0 - 4 - depth / 2) if lz < 0 else (box.z1 + 4 + depth / 2)
            pos, heading = (arm.at, s), (180 if lz < 0 else 0)
        self.add("Rules", obj(name, position=(pos[0], 0, pos[1]), rotation=_yaw(heading),
                              scripts=[trigger(arm.width, depth),
                                       script("noLeftTurnSign", signNotFollow=ALERT + "NoLeftFine")]))
        self.sign(name + "Sign", "TownSignNoLeft", street, s_sign - direction * 3, direction)
        self.device("noLeftTurnSign", "Level/Rules/" + name, pos,
                    "the forbidden left turn: never drive into it")

    def yield_line(self, name, street, jx, jz, direction):
        x, z, heading, w, edge = self._approach(street, jx, jz, direction, 9, gap=0.5)
        self.add("Rules", obj(name, position=(x, 0, z), rotation=_yaw(heading), scripts=[
            trigger(w, 9), script("yieldSignCheck", yieldSignIcon=ICON + "YieldIcon",
                                  signFollow=ALERT + "YieldFollow",
                                  signNotFollow=ALERT + "YieldMiss")]))
        # Give-way marking: a row of short dashes across the lane.
        lx, lz, _, _, _ = self._approach(street, jx, jz, direction, 0.3, gap=0.4)
        along_x = heading % 180 == 90
        for k in range(5):
            off = -w / 2 + 0.4 + k * (w - 0.8) / 4
            px, pz = (lx, lz + off) if along_x else (lx + off, lz)
            self.add("Rules", self._paint_across("%sPaint%d" % (name, k), px, pz, heading, 0.5,
                                                 thick=0.3))
        self.sign(name + "Sign", "TownSignYield", street, edge - direction * 2, direction)
        self.device("yieldSignCheck", "Level/Rules/" + name, (x, z),
                    "be at 25 km/h or less while in it")

    def driveway_yield(self, name, cp):
        """Leaving a car park: give way to the street at the end of the driveway (9 m of it,
        ending 1 m short of the street's edge)."""
        out = (cp.heading + 180) % 360
        x, z = cp.point(5.5)
        width = cp.DRIVE
        self.add("Rules", obj(name, position=(x, 0, z), rotation=_yaw(out), scripts=[
            trigger(width, 9), script("yieldSignCheck", yieldSignIcon=ICON + "YieldIcon",
                                      signFollow=ALERT + "YieldFollow",
                                      signNotFollow=ALERT + "YieldMiss")]))
        lx, lz = cp.point(0.6)
        self.add("Rules", self._paint_across(name + "Paint", lx, lz, out, width, thick=0.3))
        # On the driver's right at the end of the driveway.
        sx, sz = cp.point(2.0, -(width / 2 + 0.8))
        self.solid(Rect.around(sx, sz, 0.3, 0.3), name + "Sign")
        self.add("Signs", obj(name + "Sign", template="TownSignYield", position=(sx, 0, sz),
                              rotation=_yaw(out)))
        self.device("yieldSignCheck", "Level/Rules/" + name, (x, z),
                    "leaving the car park: be at 25 km/h or less while in it")

    def traffic_light(self, name, street, jx, jz, direction, green=9, yellow=2, red=8, phase=0):
        """A signalled approach: the check plane over the last 10 m of the lane, tinted by the
        lit lamp, and a signal head whose lamps the cycler switches."""
        x, z, heading, w, edge = self._approach(street, jx, jz, direction, 10, gap=0.3)
        path = "Level/Rules/" + name
        plane = path + "/Plane"
        px, pz = self._kerb_point(street, edge - direction * 1.0, direction, out=0.7)
        self.solid(Rect.around(px, pz, 0.3, 0.3), name + "Pole")
        lamps = []
        colours = {"Red": ("#ff3b30", [1, 0.2, 0.15, 0.35]),
                   "Yellow": ("#ffcc00", [1, 0.85, 0.1, 0.35]),
                   "Green": ("#34e07a", [0.2, 0.95, 0.4, 0.35])}
        for k, mode in enumerate(("Red", "Yellow", "Green")):
            lit, tint = colours[mode]
            lamps.append(obj(mode, active=False, position=(0, 3.45 - k * 0.42, -0.22),
                             scripts=[look("sphere", (0.3, 0.3, 0.1), color=lit,
                                           material="Glow"),
                                      script("trafficLightAlert", trafficMode=mode, plane=plane,
                                             _color=tint)]))
            lamps.append(obj(mode + "Lens", position=(0, 3.45 - k * 0.42, -0.16),
                             scripts=[look("sphere", (0.28, 0.28, 0.06), color="#303030")]))
        steps = [{"lamp": path + "/Signal/Green", "duration": green},
                 {"lamp": path + "/Signal/Yellow", "duration": yellow},
                 {"lamp": path + "/Signal/Red", "duration": red}]
        signal = obj("Signal", position=(px, 0, pz), rotation=_yaw(heading), scripts=[
            script("TrafficLightCycler", steps=steps, phase=phase)], children=[
            obj("Pole", position=(0, 1.8, 0), scripts=[look("cylinder", (0.16, 3.6, 0.16),
                                                            color="#37474f"),
                                                       script("BoxCollider", size=[0.3, 3.6, 0.3])]),
            obj("Housing", position=(0, 3.03, -0.1), scripts=[look("box", (0.45, 1.35, 0.2),
                                                                   color="#212121")]),
        ] + lamps)
        lx, lz, _, _, _ = self._approach(street, jx, jz, direction, 0.45, gap=0.0)
        self.add("Rules", obj(name, children=[
            obj("Plane", position=(x, 0.045, z), rotation=_yaw(heading), scripts=[
                trigger(w, 10, low=-0.045), look("plane", (w, 1, 10), color=[1, 1, 1, 0.2],
                                                 shadows=False),
                script("checkTrafficLight")]),
            signal,
            self._paint_across("StopLine", lx, lz, heading, w),
        ]))
        self.device("checkTrafficLight", plane, (x, z),
                    "green %g s, yellow %g s, red %g s (starting %g s into the cycle): wait in "
                    "the plane while it is not green, leave it on green" %
                    (green, yellow, red, phase))

    def uturn_place(self, name, street, s, direction, required, other=None):
        """A U-turn place on the avenue: the entry across the half driven in `direction`, the
        end across the other half, at the same place. `required`: the route turns here (a U-turn
        sign, a guidance arrow); otherwise turning here is fined (a no-U-turn sign). `other`
        names a U-turn place that a correct turn here switches off."""
        path = "Level/UTurns/" + name
        entry_c, w = street.half(direction)
        end_c, _ = street.half(-direction)
        heading = street.lane(s, direction)[2]
        manager = dict(uTurnFollow=ALERT + "UTurnFollow", uTurnBreak=ALERT + "UTurnBreak")
        kids = [
            obj("Entry", position=(entry_c, 0, s), rotation=_yaw(heading), scripts=[
                trigger(w, 4), script("UTurnStart", _uTurnManager=path, uTurn=required,
                                      sign=ICON + ("UTurnIcon" if required else "NoUTurnIcon"))]),
            obj("End", position=(end_c, 0, s), rotation=_yaw(heading + 180), scripts=[
                trigger(w, 4), script("UTurnEnd", _uTurnManager=path)]),
        ]
        if other:
            manager["_otherUturn"] = "Level/UTurns/" + other
        if required:
            arrow = obj("TurnArrow", position=(street.at, 0.06, s + direction * 7),
                        rotation=_yaw(heading - 90 * direction),
                        scripts=[look("arrow", (2.0, 0.02, 5.0), color="#ffd54f", shadows=False)])
            kids.append(arrow)
            manager["arrow2nd"] = path + "/TurnArrow"
        self.add("UTurns", obj(name, scripts=[script("UTurnManager", **manager)], children=kids))
        self.sign(name + "Sign", "TownSignUTurn" if required else "TownSignNoUTurn", street,
                  s - direction * 8, direction)
        self.device("UTurnManager", path, (street.at, s),
                    ("the route turns here: through Entry (%g, %g), round, out of End (%g, %g)"
                     if required else
                     "U-turns forbidden: drive on through Entry (%g, %g); never enter End "
                     "(%g, %g)") % (entry_c, s, end_c, s))

    def road_works(self, name, street, lo, hi, direction, outer=False):
        """A closed lane: barriers at both ends and cones along its inner edge, all hurdles. `lo`
        is the end a driver reaches first (the works sign stands 12 m before it). On the avenue,
        the works close the lane by the centre line, or the kerb lane with `outer`; either way
        the cones stand along the lane divider, and traffic passes in the other lane of that
        half."""
        kids = []
        x0, z0, heading = street.lane(lo, direction, outer)
        for k, s in enumerate((lo, hi)):
            x, z, _ = street.lane(s, direction, outer)
            kids.append(obj("Barrier%d" % k, template="TownBarrier", position=(x, 0, z),
                            rotation=_yaw(heading)))
            self.solid(_footprint(x, z, heading, 3.0, 0.4), name + "Barrier")
        n = int(abs(hi - lo) // 4)
        # Towards the open lane, 0.9 m inside the closed one (from the centre line).
        if street.width > 8:
            inset = street.width / 4 + (0.9 if outer else -0.9)
        else:
            inset = 0.9
        for k in range(1, n):
            s = lo + (hi - lo) * k / n
            x, z, _ = street.lane(s, direction, outer)
            if street.axis == "ns":
                x = street.at + direction * inset
            else:
                z = street.at - direction * inset
            kids.append(obj("Cone%d" % k, template="TownCone", position=(x, 0, z)))
            self.solid(Rect.around(x, z, 0.5, 0.5), name + "Cone")
        mid = (lo + hi) / 2
        x, z, _ = street.lane(mid, direction, outer)
        along_x = street.axis == "ew"
        pit = Rect.around(x, z, abs(hi - lo) - 6 if along_x else 2.4,
                          2.4 if along_x else abs(hi - lo) - 6)
        kids.append(flat("Dig", pit, Y_PAINT + 0.01, color="#795548", thickness=0.05))
        self.add("RoadWorks", obj(name, children=kids))
        self.sign(name + "Sign", "TownSignWorks", street, lo - direction * 12, direction)
        self.device("hurdle", "Level/RoadWorks/" + name, (x, z),
                    "road works close this lane from %g to %g: pass in the other lane" %
                    (min(lo, hi), max(lo, hi)))

    def hurdle_barrier(self, name, x, z, heading, width):
        """A barrier across a street that is closed (a hurdle: driving into it fails the level)."""
        kids = []
        along_x = heading % 180 == 90
        n = int(round(width / 3.0))
        for k in range(n):
            off = -width / 2 + 1.5 + k * 3.0
            px, pz = (x, z + off) if along_x else (x + off, z)
            kids.append(obj("Barrier%d" % k, template="TownBarrier", position=(px, 0, pz),
                            rotation=_yaw(heading)))
            self.solid(_footprint(px, pz, heading, 3.0, 0.4), name)
        self.add("RoadWorks", obj(name, children=kids))
        self.device("hurdle", "Level/RoadWorks/" + name, (x, z),
                    "the street is closed: driving into the barriers fails the level")

    def bay(self, cp, width=3.7):
        """The end bay of a car park: posts on both sides and at the back, painted lines, and
        the "finish" volume deep in the bay, hidden until the route's last element shows it."""
        kids = []
        depth = cp.BAY_DEPTH
        h = width / 2 + 0.15
        posts = [(0, -h), (0, h), (depth / 2, -h), (depth / 2, h), (depth, -h), (depth, h),
                 (depth, 0)]
        for k, (a, c) in enumerate(posts):
            x, z = cp.point(cp.LENGTH + a, c)
            kids.append(obj("Post%d" % k, template="TownPost", position=(x, 0, z)))
            self.solid(Rect.around(x, z, 0.3, 0.3), "BayPost")
        for k, c in enumerate((-h, h)):
            a0 = cp.point(cp.LENGTH, c)
            a1 = cp.point(cp.LENGTH + depth, c)
            kids.append(flat("Line%d" % k, Rect(a0[0], a0[1], a1[0], a1[1]).grown(0.06),
                             Y_PAINT + 0.006, material="TownPaintYellow", thickness=0.01))
        if getattr(cp, "on_lane_marks", False):
            a0 = cp.point(cp.LENGTH - 1, -h - 0.4)
            a1 = cp.point(cp.LENGTH + depth + 1, h + 0.4)
            kids.append(flat("Surface", Rect(a0[0], a0[1], a1[0], a1[1]), Y_PAINT + 0.003,
                             material="TownAsphalt", thickness=0.01))
        fx, fz = cp.point(cp.LENGTH + 3.3 + 1.15)
        kids.append(obj("Finish", tag="finish", active=False, position=(fx, 0, fz),
                        rotation=_yaw(cp.heading), scripts=[trigger(width - 0.7, 2.3)]))
        self.add("Bay", *kids)
        self.finish = "Level/Bay/Finish"
        self.finish_point = (fx, fz)
        self.device("finish", "Level/Bay/Finish", (fx, fz),
                    "the bay, %.1f m wide between its posts: drive straight in and stop inside "
                    "without touching a post (tagged \"probe\")" % (width + 0.0))

    def levels_root(self, extra):
        kids = list(extra) + [obj("Route", children=self._chain_objects())]
        for name in ("Arrows", "Rules", "UTurns", "RoadWorks", "Signs", "Bay", "Race"):
            if name in self.groups:
                kids.append(obj(name, children=self.groups[name]))
        return obj("Level", scripts=[script("LevelObj")], children=kids)
