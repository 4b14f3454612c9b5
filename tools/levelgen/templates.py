"""The town's templates (assets/templates/Town*.json): trees, lamps, road signs, the parking
posts, road-works hurdles and the race rival's car. Road signs face a driver heading north
(their face looks south); turn a copy by the heading of the traffic it is meant for."""

from scene import look, obj, script, solid


def tree():
    return obj("TownTree", scripts=[solid((0.5, 3, 0.5), center=(0, 1.5, 0))], children=[
        obj("Trunk", position=(0, 1.2, 0), scripts=[look("cylinder", (0.35, 2.4, 0.35),
                                                         color="#6d4c41")]),
        obj("Crown", position=(0, 3.6, 0), scripts=[look("sphere", (3.2, 3.0, 3.2),
                                                         color="#3f8f3a")]),
        obj("Top", position=(0.3, 4.7, -0.2), scripts=[look("sphere", (2.0, 1.8, 2.0),
                                                            color="#4caf50")]),
    ])


def lamp():
    return obj("TownLamp", scripts=[solid((0.3, 5, 0.3), center=(0, 2.5, 0))], children=[
        obj("Pole", position=(0, 2.6, 0), scripts=[look("cylinder", (0.16, 5.2, 0.16),
                                                        color="#455a64")]),
        obj("Head", position=(0, 5.25, 0), scripts=[look("box", (0.5, 0.18, 0.5),
                                                         color="#263238")]),
        obj("Light", position=(0, 5.1, 0), scripts=[look("sphere", (0.36, 0.2, 0.36),
                                                         color="#fff3c4", material="Glow")]),
    ])


def _sign(name, face, extras=()):
    """A pole with a sign face at eye height; `face` and `extras` are the face's pieces."""
    return obj(name, scripts=[solid((0.2, 2.6, 0.2), center=(0, 1.3, 0))], children=[
        obj("Pole", position=(0, 1.2, 0), scripts=[look("cylinder", (0.09, 2.4, 0.09),
                                                        color="#9e9e9e")]),
        obj("Face", position=(0, 2.3, -0.06), children=list(face) + list(extras)),
    ])


def _disc(name, diameter, colour, z=0.0):
    return obj(name, position=(0, 0, z), rotation=(90, 0, 0),
               scripts=[look("cylinder", (diameter, 0.04, diameter), color=colour)])


def _plate(name, mesh, size, colour, z=0.0, rotation=None):
    return obj(name, position=(0, 0, z), rotation=rotation,
               scripts=[look(mesh, (size[0], size[1], 0.03), color=colour)])


# Letters of bars, as on a seven-segment display: (x, y, width, height) in a 1 x 1 cell, y up.
LETTERS = {
    "S": [(0, 0.88, 1, 0.12), (0, 0.44, 1, 0.12), (0, 0, 1, 0.12), (0, 0.5, 0.24, 0.5),
          (0.76, 0, 0.24, 0.5)],
    "T": [(0, 0.88, 1, 0.12), (0.38, 0, 0.24, 1)],
    "O": [(0, 0.88, 1, 0.12), (0, 0, 1, 0.12), (0, 0, 0.24, 1), (0.76, 0, 0.24, 1)],
    "P": [(0, 0.88, 1, 0.12), (0, 0.44, 1, 0.12), (0, 0, 0.24, 1), (0.76, 0.44, 0.24, 0.56)],
}


def _word(word, width, height, colour, z):
    """A word in bars, centred on the face, `width` x `height` metres a letter."""
    gap = width * 0.3
    x0 = -(len(word) * width + (len(word) - 1) * gap) / 2
    bars = []
    for i, ch in enumerate(word):
        for k, (bx, by, bw, bh) in enumerate(LETTERS[ch]):
            cx = x0 + i * (width + gap) + (bx + bw / 2) * width
            cy = (by + bh / 2 - 0.5) * height
            bars.append(obj("%s%d_%d" % (ch, i, k), position=(cx, cy, z),
                            scripts=[look("box", (bw * width, bh * height, 0.01), color=colour)]))
    return bars


def stop_sign():
    # Octagonal, red with a white rim and the word in white.
    return _sign("TownSignStop", [
        _plate("Rim", "octagon", (0.86, 0.86), "#ffffff"),
        _plate("Field", "octagon", (0.78, 0.78), "#c62828", z=-0.02),
    ] + _word("STOP", 0.12, 0.2, "#ffffff", -0.04))


def yield_sign():
    # A triangle standing on its point: red border, white field.
    return _sign("TownSignYield", [
        _plate("Border", "triangle", (0.95, 0.85), "#c62828", rotation=(0, 0, 180)),
        _plate("Inner", "triangle", (0.62, 0.54), "#ffffff", z=-0.02, rotation=(0, 0, 180)),
    ])


def parking_sign():
    """A blue square with a white P, at the entrance of a car park."""
    return _sign("TownSignParking", [
        _plate("Plate", "box", (0.7, 0.7), "#1565c0"),
        _plate("Edge", "box", (0.64, 0.64), "#1e88e5", z=-0.02),
    ] + _word("P", 0.26, 0.44, "#ffffff", -0.04))


def bench():
    """A park bench: slats on two iron legs, with a back."""
    wood, iron = "#8d6e63", "#37474f"
    return obj("TownBench", scripts=[solid((1.6, 0.9, 0.6), center=(0, 0.45, 0))], children=[
        obj("Seat", position=(0, 0.45, 0), scripts=[look("box", (1.6, 0.06, 0.45), color=wood)]),
        obj("Back", position=(0, 0.75, 0.22), rotation=(-10, 0, 0),
            scripts=[look("box", (1.6, 0.3, 0.05), color=wood)]),
        obj("LegL", position=(-0.7, 0.22, 0), scripts=[look("box", (0.06, 0.45, 0.45),
                                                            color=iron)]),
        obj("LegR", position=(0.7, 0.22, 0), scripts=[look("box", (0.06, 0.45, 0.45),
                                                           color=iron)]),
    ])


def bin_():
    return obj("TownBin", scripts=[solid((0.5, 0.9, 0.5), center=(0, 0.45, 0))], children=[
        obj("Body", position=(0, 0.42, 0), scripts=[look("cylinder", (0.46, 0.84, 0.46),
                                                         color="#2e7d32")]),
        obj("Lid", position=(0, 0.87, 0), scripts=[look("cylinder", (0.5, 0.06, 0.5),
                                                        color="#1b5e20")]),
    ])


def _prohibition(name, symbol):
    return _sign(name, [
        _disc("Ring", 0.8, "#c62828"),
        _disc("Field", 0.62, "#ffffff", z=-0.02),
        symbol,
        obj("Slash", position=(0, 0, -0.06), rotation=(0, 0, 45),
            scripts=[look("box", (0.08, 0.62, 0.01), color="#c62828")]),
    ])


def no_left_sign():
    # An arrow pointing to the driver's left (west, for a driver heading north).
    black = "#212121"
    return _prohibition("TownSignNoLeft", obj("Arrow", position=(0, 0, -0.05), children=[
        obj("Shaft", position=(0.04, 0, 0), scripts=[look("box", (0.3, 0.06, 0.01), color=black)]),
        obj("HeadUp", position=(-0.1, 0.05, 0), rotation=(0, 0, 45),
            scripts=[look("box", (0.16, 0.06, 0.01), color=black)]),
        obj("HeadDown", position=(-0.1, -0.05, 0), rotation=(0, 0, -45),
            scripts=[look("box", (0.16, 0.06, 0.01), color=black)]),
    ]))


def no_uturn_sign():
    return _prohibition("TownSignNoUTurn", obj("U", position=(0, 0, -0.05), children=[
        obj("Left", position=(-0.09, 0, 0), scripts=[look("box", (0.06, 0.3, 0.01),
                                                          color="#212121")]),
        obj("Right", position=(0.09, 0.02, 0), scripts=[look("box", (0.06, 0.26, 0.01),
                                                             color="#212121")]),
        obj("Top", position=(0, 0.15, 0), scripts=[look("box", (0.24, 0.06, 0.01),
                                                        color="#212121")]),
    ]))


def uturn_sign():
    return _sign("TownSignUTurn", [
        obj("Plate", scripts=[look("box", (0.75, 0.75, 0.03), color="#1565c0")]),
        obj("Left", position=(-0.12, -0.05, -0.02), scripts=[look("box", (0.07, 0.35, 0.01),
                                                                  color="#ffffff")]),
        obj("Right", position=(0.12, 0.0, -0.02), scripts=[look("box", (0.07, 0.25, 0.01),
                                                                color="#ffffff")]),
        obj("Top", position=(0, 0.14, -0.02), scripts=[look("box", (0.31, 0.07, 0.01),
                                                           color="#ffffff")]),
    ])


def works_sign():
    return _sign("TownSignWorks", [
        obj("Border", scripts=[look("cone", (0.95, 0.85, 0.03), color="#c62828")]),
        obj("Inner", position=(0, -0.04, -0.02), scripts=[look("cone", (0.65, 0.55, 0.03),
                                                                color="#ffeb3b")]),
    ])


def parking_post():
    """A bollard of a parking bay: the bay judge counts the car's touches of anything tagged
    "probe"."""
    return obj("TownPost", tag="probe", scripts=[solid((0.3, 1.0, 0.3), center=(0, 0.5, 0))],
               children=[
                   obj("Body", position=(0, 0.5, 0), scripts=[look("cylinder", (0.28, 1.0, 0.28),
                                                                   color="#fbc02d")]),
                   obj("Band", position=(0, 0.75, 0), scripts=[look("cylinder", (0.3, 0.15, 0.3),
                                                                    color="#212121")]),
               ])


def barrier():
    """A road-works barrier, one lane wide: crashing into it fails the level."""
    return obj("TownBarrier", tag="hurdle", scripts=[solid((3.0, 1.1, 0.4), center=(0, 0.55, 0))],
               children=[
                   obj("Board", position=(0, 0.8, 0), scripts=[look("box", (3.0, 0.35, 0.12),
                                                                    color="#e53935")]),
                   obj("Stripe", position=(0, 0.8, -0.07), scripts=[look("box", (2.2, 0.12, 0.02),
                                                                         color="#ffffff")]),
                   obj("LegL", position=(-1.3, 0.35, 0), scripts=[look("box", (0.1, 0.7, 0.4),
                                                                       color="#424242")]),
                   obj("LegR", position=(1.3, 0.35, 0), scripts=[look("box", (0.1, 0.7, 0.4),
                                                                      color="#424242")]),
               ])


def cone():
    return obj("TownCone", tag="hurdle", scripts=[solid((0.5, 0.8, 0.5), center=(0, 0.4, 0))],
               children=[
                   obj("Body", position=(0, 0.4, 0), scripts=[look("cone", (0.45, 0.8, 0.45),
                                                                   color="#ff7a1a")]),
                   obj("Band", position=(0, 0.45, 0), scripts=[look("cylinder", (0.3, 0.1, 0.3),
                                                                    color="#ffffff")]),
               ])


def rival():
    """The race opponent: a car that nobody steers from the controls (a RouteDriver added to the
    copy drives it), tagged "Player1" for the finish line, on the cars' physics layer. It has no
    crash or parking judge: those belong to the player's car."""
    wheels = []
    kids = [obj("Body", position=(0, 0.75, 0), scripts=[look("car", (1.8, 1.0, 4.2),
                                                             color="#212121")]),
            obj("Stripe", position=(0, 1.31, 0), scripts=[look("box", (0.5, 0.02, 2.4),
                                                               color="#ffd600")])]
    for name, x, z, steered, driven in (("WheelFL", -0.85, 1.35, True, False),
                                        ("WheelFR", 0.85, 1.35, True, False),
                                        ("WheelRL", -0.85, -1.3, False, True),
                                        ("WheelRR", 0.85, -1.3, False, True)):
        wheels.append({"wheel": "TownRival/" + name, "radius": 0.35, "steered": steered,
                       "driven": driven, "handbrake": driven})
        kids.append(obj(name, position=(x, 0.35, z), scripts=[look("wheel", (0.28, 0.7, 0.7),
                                                                   color="#1b1b1b")]))
    return obj("TownRival", tag="Player1", scripts=[
        script("Rigidbody", mass=1200, drag=0.05, angularDrag=0.5, canSleep=False),
        solid((1.8, 0.9, 4.2), center=(0, 0.75, 0)) | {"layers": 2},
        # A school car like the player's first: the race is won on the straights, not the start.
        script("CarController", playerControlled=False, wheels=wheels, motorForce=3780,
               maxSpeedKmh=140, enginePowerKw=106),
    ], children=kids)


ALL = [tree, lamp, stop_sign, yield_sign, no_left_sign, no_uturn_sign, uturn_sign, works_sign,
       parking_sign, bench, bin_, parking_post, barrier, cone, rival]
