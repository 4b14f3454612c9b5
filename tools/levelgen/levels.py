"""The twelve levels of the first tour: where each starts, the route it asks for, the rules along
it and how it ends. Level 0 teaches; the later ones combine, and from level 6 on the routes grow
longer and end in bays of their own (the school yard's practice bays, the harbour bay)."""

from rules import LevelBuilder, Spot
from scene import look, obj, script, trigger
from town import QUAY_Z, Town

CARS = [
    {"CarModel": "Car0", "objectName": "Hatchback", "Acceleration": 6.0, "Handling": 7.0,
     "Grip": 6.5, "TopSpeed": 5.5, "Price": 0},
    {"CarModel": "Car1", "objectName": "Sedan", "Acceleration": 6.5, "Handling": 7.0,
     "Grip": 7.0, "TopSpeed": 6.5, "Price": 500},
    {"CarModel": "Car2", "objectName": "Pickup", "Acceleration": 7.0, "Handling": 5.5,
     "Grip": 7.5, "TopSpeed": 6.5, "Price": 1000},
    {"CarModel": "Car3", "objectName": "Coupe", "Acceleration": 8.0, "Handling": 8.0,
     "Grip": 7.5, "TopSpeed": 8.0, "Price": 2000},
    {"CarModel": "Car4", "objectName": "SUV", "Acceleration": 7.5, "Handling": 6.5,
     "Grip": 8.5, "TopSpeed": 7.5, "Price": 3500},
    {"CarModel": "Car5", "objectName": "Roadster", "Acceleration": 9.0, "Handling": 9.0,
     "Grip": 8.5, "TopSpeed": 9.5, "Price": 5000},
]

LEVEL_COUNT = 12   # the main menu's level buttons, 0 to 11
EARLY_LEVELS = 6   # T1_L0 to T1_L5 shipped first: their start lists keep six entries


class Level:
    def __init__(self, number, title, sky, spawn, revive, build, race=None, hints=None):
        self.number, self.title, self.sky = number, title, sky
        self.spawn, self.revive = spawn, revive  # (x, z, heading)
        self.build_fn, self.race, self.hints = build, race, hints or []


class Race:
    """A race against the rival: where the rival starts and the way it drives, and the line
    across the road that the first car over wins at."""

    def __init__(self, rival_start, rival_route, finish, finish_heading, finish_width=8):
        self.rival_start = rival_start  # (x, z)
        self.rival_route = rival_route  # [(x, z), ...]
        self.finish, self.finish_heading, self.finish_width = finish, finish_heading, finish_width


# The way ahead, as a unit vector, for each of the four headings the levels start on.
AHEAD = {0: (0, 1), 90: (1, 0), 180: (0, -1), 270: (-1, 0)}


# ---- The levels' routes ------------------------------------------------------------------------


SCHOOL_ST_CLOSED_Z = 82


def first_lesson(b):
    """Out of the school yard, right, left with the indicator lesson, a stop sign, and the car
    park on Mill Lane."""
    t, s = b.town, b.town.streets
    b.element("check", 0, 40, 0, width=14, note="leave the yard").hides.extend(
        ["Canvas/Drive/Lesson/Belt", "Canvas/Drive/Lesson/Go"])
    b.chain[-1].shows.append("Canvas/Drive/Lesson/Right")
    b.in_junction("check", 0, 60, 90, note="turn right into First Street")
    b.on_lane("check", s["FirstSt"], 12, +1)
    b.on_lane("tutorial", s["FirstSt"], 18, +1,
              note="before the left turn into Mill Lane; the game slows down meanwhile")
    b.chain[-2].hides.append("Canvas/Drive/Lesson/Right")
    b.in_junction("check", 30, 60, 0, note="turn left into Mill Lane")
    b.on_lane("check", s["MillLane"], 76, +1).shows.append("Canvas/Drive/Lesson/Stop")
    b.on_lane("stop", s["MillLane"], 100, +1, note="the stop line at Market Street")
    b.stop_line("MillStop", s["MillLane"], 30, 130, +1)
    b.on_lane("check", s["MillLane"], 142, +1, note="across Market Street").hides.append(
        "Canvas/Drive/Lesson/Stop")
    b.at_car_park("check", t.car_parks["MillPark"], 0, note="turn right into the car park")
    b.at_car_park("check", t.car_parks["MillPark"], 10).shows.append("Canvas/Drive/Lesson/Park")
    b.at_car_park("check", t.car_parks["MillPark"], 20)
    b.bay(t.car_parks["MillPark"], width=4.4)
    # School Street beyond the yard is closed for works: straight on is a crash.
    # The barrier stands well past the junction, so a learner who misses the turn has room to
    # brake; the sign warns at the yard's exit.
    b.hurdle_barrier("SchoolStClosed", 0, SCHOOL_ST_CLOSED_Z, 0, 9.0)
    b.sign("SchoolStClosedSign", "TownSignWorks", s["SchoolSt"], SCHOOL_ST_CLOSED_Z - 12, +1)


def signals(b):
    """Out of the yard giving way to First Street, up Mill Lane through a signalled junction,
    left at the top with a yield, left again into School Street and the car park there."""
    t, s = b.town, b.town.streets
    b.element("check", 30, 40, 0, width=14, note="leave the yard")
    b.yield_line("YardExitYield", s["MillLane"], 30, 60, +1)
    b.on_lane("check", s["MillLane"], 76, +1)
    b.on_lane("light", s["MillLane"], 100, +1, note="the signal at Market Street")
    b.traffic_light("MillLight", s["MillLane"], 30, 130, +1, green=9, yellow=2, red=8, phase=3)
    b.on_lane("check", s["MillLane"], 142, +1)
    b.on_lane("signal", s["MillLane"], 180, +1, note="before the left turn into Park Road")
    b.yield_line("ParkRdYield", s["MillLane"], 30, 200, +1)
    b.in_junction("check", 30, 200, 270, note="turn left into Park Road")
    b.on_lane("check", s["ParkRd"], 20, -1)
    b.on_lane("signal", s["ParkRd"], 12, -1, note="before the left turn into School Street")
    b.in_junction("check", 0, 200, 180, note="turn left into School Street")
    b.on_lane("check", s["SchoolSt"], 186, -1)
    b.at_car_park("check", t.car_parks["SchoolPark"], 0, note="turn right into the car park")
    b.at_car_park("check", t.car_parks["SchoolPark"], 10)
    b.at_car_park("check", t.car_parks["SchoolPark"], 20)
    b.bay(t.car_parks["SchoolPark"])


def stop_and_give_way(b):
    """A stop sign where turning left is forbidden, road works on Market Street, a yield onto
    the avenue and the car park behind the market."""
    t, s = b.town, b.town.streets
    b.on_lane("check", s["SchoolSt"], 86, +1)
    b.on_lane("stop", s["SchoolSt"], 100, +1,
              note="the stop line at Market Street, where turning left is forbidden")
    b.stop_line("MarketStop", s["SchoolSt"], 0, 130, +1, no_left=s["MarketSt"])
    b.in_junction("check", 0, 130, 90, note="turn right into Market Street")
    b.on_lane("check", s["MarketSt"], 12, +1)
    b.on_lane("check", s["MarketSt"], 38, +1)
    b.road_works("MarketWorks", s["MarketSt"], 50, 68, +1)
    b.element("check", 46, 132, 90, width=4, note="into the open lane past the works")
    b.element("check", 58, 132, 90, width=4)
    b.element("check", 70, 132, 90, width=4)
    b.on_lane("check", s["MarketSt"], 78, +1, note="back into the right-hand lane")
    b.yield_line("AvenueYield", s["MarketSt"], 96, 130, +1)
    b.in_junction("check", 96, 130, 180, note="turn right onto the avenue")
    b.on_lane("check", s["Avenue"], 112, -1)
    b.at_car_park("check", t.car_parks["MarketPark"], 0, note="turn right into the car park")
    b.at_car_park("check", t.car_parks["MarketPark"], 10)
    b.at_car_park("check", t.car_parks["MarketPark"], 20)
    b.bay(t.car_parks["MarketPark"])


def turning_back(b):
    """Up the avenue past a place where U-turns are forbidden, through a signal, a U-turn where
    the route asks for one, back through the signal the other way and into the harbour car
    park."""
    t, s = b.town, b.town.streets
    av = s["Avenue"]
    b.on_lane("check", av, 14, +1)
    b.uturn_place("NoUTurn", av, 24, +1, required=False)
    b.on_lane("light", av, 36, +1, note="the signal at First Street")
    b.traffic_light("AvenueLightNorth", av, 96, 60, +1, green=10, yellow=2, red=8, phase=0)
    b.on_lane("check", av, 72, +1)
    b.on_lane("check", av, 92, +1)
    b.on_lane("check", av, 100, +1, outer=True, note="outer lane: room for the U-turn")
    b.element("check", 96, 116, 270, width=8, note="U-turn: swing across the centre line")
    b.uturn_place("UTurn", av, 108, +1, required=True, other="NoUTurn")
    b.on_lane("check", av, 108, -1, outer=True, note="U-turn done: heading south")
    b.on_lane("check", av, 92, -1)
    b.on_lane("light", av, 84, -1, note="the signal at First Street, heading south")
    b.traffic_light("AvenueLightSouth", av, 96, 60, -1, green=10, yellow=2, red=8, phase=0)
    b.on_lane("check", av, 48, -1)
    b.at_car_park("check", t.car_parks["HarbourPark"], 0, note="turn right into the car park")
    b.at_car_park("check", t.car_parks["HarbourPark"], 10)
    b.at_car_park("check", t.car_parks["HarbourPark"], 20)
    b.bay(t.car_parks["HarbourPark"])


RIVAL_ROUTE = [(98, 40), (98, 120), (98, 184), (95, 199), (84, 202), (40, 202), (10, 202),
               (1, 197), (-2, 186), (-2, 150), (-2, 120), (-2, 90)]
AVENUE_RACE = Race((98, 6), RIVAL_ROUTE, (0, 96), 180)


def race_objects(b, level):
    """The finish line across the whole street (the first car over it wins), the start line and
    flare beside the player's start, and the rival with the waypoints it drives through."""
    race = level.race
    x, z, h = level.spawn
    fx, fz = AHEAD[h]
    rx, rz = race.rival_start
    # The start line and the flare span the half of the road both cars stand on.
    cx, cz = (x + rx) / 2, (z + rz) / 2
    b.finish = "Level/Race/FinishLine"
    b.finish_point = race.finish
    w = race.finish_width
    b.add("Race", obj("FinishLine", position=(race.finish[0], 0, race.finish[1]),
                      rotation=(0, race.finish_heading, 0), scripts=[
        trigger(w, 2),
        look("box", (w, 0.01, 2), material="TownPaintWhite", shadows=False),
        script("StartRacing", three="Canvas/Race/Three", Two="Canvas/Race/Two",
               One="Canvas/Race/One", Go="Canvas/Race/Go", winPanel="Canvas/Race/Win",
               LossPanel="Canvas/Race/Loss", FireParticle="Level/Race/StartFlare",
               Controls="Canvas/Drive", Camera="StartCamera", Player2="Level/Race/Rival",
               PauseControl="Canvas/Race/Pause")]))
    b.add("Race", obj("StartFlare", active=False, position=(cx + 6 * fx, 3, cz + 6 * fz),
                      scripts=[look("sphere", (2.5, 2.5, 2.5), color="#ff9800")]))
    b.add("Race", obj("StartLine", position=(cx + 2.6 * fx, 0.04, cz + 2.6 * fz),
                      rotation=(0, h, 0),
                      scripts=[look("box", (8, 0.01, 0.5), material="TownPaintWhite",
                                    shadows=False)]))
    b.add("Race", obj("Rival", template="TownRival", position=(rx, 0, rz), rotation=(0, h, 0),
                      scripts=[script("RouteDriver",
                                      waypoints=["Level/Race/RivalRoute/W%02d" % k
                                                 for k in range(len(race.rival_route))],
                                      cruiseKmh=34, cornerKmh=14)]))
    b.add("Race", obj("RivalRoute", children=[obj("W%02d" % k, position=(wx, 0, wz))
                                              for k, (wx, wz) in enumerate(race.rival_route)]))
    b.device("StartRacing", "Level/Race/FinishLine", race.finish,
             "the finish line: cross it before the rival (Level/Race/Rival, a RouteDriver "
             "cruising at 34 km/h); the cars are held for 8 s of countdown first")


def avenue_race(b):
    """A race against a rival: up the avenue, left along Park Road, left down School Street to
    the finish line."""
    s = b.town.streets
    av = s["Avenue"]
    b.on_lane("check", av, 40, +1)
    b.on_lane("check", av, 100, +1)
    b.on_lane("check", av, 160, +1)
    b.on_lane("signal", av, 180, +1, note="before the left turn into Park Road")
    b.in_junction("check", 96, 200, 270, note="turn left into Park Road")
    b.on_lane("check", s["ParkRd"], 80, -1)
    b.on_lane("check", s["ParkRd"], 50, -1)
    b.on_lane("check", s["ParkRd"], 20, -1)
    b.on_lane("signal", s["ParkRd"], 12, -1, note="before the left turn into School Street")
    b.in_junction("check", 0, 200, 180, note="turn left into School Street")
    b.on_lane("check", s["SchoolSt"], 186, -1)
    b.on_lane("check", s["SchoolSt"], 150, -1)
    b.on_lane("check", s["SchoolSt"], 112, -1)


def final_exam(b):
    """Everything together: a signal, a stop sign with no left turn, road works, a yield and a
    left turn onto the avenue, both kinds of U-turn place, and the dock car park across the
    avenue."""
    t, s = b.town, b.town.streets
    first, av = s["FirstSt"], s["Avenue"]
    b.on_lane("check", first, -36, +1)
    b.on_lane("light", first, -20, +1, note="the signal at School Street")
    b.traffic_light("SchoolLight", first, 0, 60, +1, green=9, yellow=2, red=8, phase=5)
    b.on_lane("check", first, 8, +1)
    b.on_lane("stop", first, 14, +1,
              note="the stop line at Mill Lane, where turning left is forbidden")
    b.stop_line("MillStop", first, 30, 60, +1, no_left=s["MillLane"])
    b.on_lane("check", first, 40, +1)
    b.road_works("FirstWorks", first, 52, 68, +1)
    b.element("check", 48, 62, 90, width=4, note="into the open lane past the works")
    b.element("check", 60, 62, 90, width=4)
    b.element("check", 70, 62, 90, width=4)
    b.on_lane("signal", first, 78, +1,
              note="back in the right-hand lane, before the left turn onto the avenue")
    b.yield_line("AvenueYield", first, 96, 60, +1)
    b.in_junction("check", 96, 60, 0, note="turn left onto the avenue")
    b.on_lane("check", av, 76, +1)
    b.uturn_place("NoUTurn", av, 84, +1, required=False)
    b.on_lane("check", av, 100, +1, outer=True, note="outer lane: room for the U-turn")
    b.element("check", 96, 116, 270, width=8, note="U-turn: swing across the centre line")
    b.uturn_place("UTurn", av, 108, +1, required=True, other="NoUTurn")
    b.on_lane("check", av, 108, -1, outer=True, note="U-turn done: heading south")
    b.on_lane("check", av, 76, -1)
    b.on_lane("check", av, 50, -1)
    b.on_lane("signal", av, 42, -1, note="before the left turn into the dock car park")
    b.element("check", 96, 30, 90, width=7, depth=16, note="turn left across the avenue")
    b.at_car_park("check", t.car_parks["DockPark"], 10)
    b.at_car_park("check", t.car_parks["DockPark"], 20)
    b.bay(t.car_parks["DockPark"])


# ---- The second half of the tour: longer routes, more rules on each ---------------------------

# The practice bays of the school yard and the harbour bay at the end of the avenue: bays of the
# levels' own, outside the town's car parks (each level has its own, so they may share ground).
YARD_BAY_WEST = Spot("YardBayWest", 0, 27, 180)        # by the school, straight in from School St
YARD_BAY_QUAY = Spot("YardBayQuay", 28, -6, 180)       # straight on from Mill Lane, by the quay
YARD_BAY_EAST = Spot("YardBayEast", 31, 8, 90)         # the yard's east edge, south of the school
YARD_BAY_WESTEDGE = Spot("YardBayWestEdge", -1, 8, 270)  # the yard's west edge
HARBOUR_BAY = Spot("HarbourBay", 92, -2, 180, on_lane_marks=True)  # the avenue's end, by the sea


def down_the_avenue(b):
    """East along Park Road, giving way onto the avenue, through two signals, past road works
    and a place where U-turns are forbidden, down to the harbour bay with the sea behind it."""
    s = b.town.streets
    park, av = s["ParkRd"], s["Avenue"]
    b.on_lane("check", park, -30, +1)
    b.on_lane("check", park, 10, +1)
    b.on_lane("check", park, 50, +1)
    b.on_lane("check", park, 76, +1)
    b.yield_line("AvenueYield", park, 96, 200, +1)
    b.in_junction("check", 96, 200, 180, note="turn right onto the avenue")
    b.on_lane("check", av, 184, -1)
    b.on_lane("check", av, 166, -1, outer=False, note="the inner lane: road works ahead")
    b.on_lane("light", av, 152, -1, outer=False, note="the signal at Market Street")
    b.traffic_light("MarketLight", av, 96, 130, -1, green=10, yellow=2, red=8, phase=4)
    b.road_works("AvenueWorks", av, 120, 104, -1, outer=True)
    b.on_lane("check", av, 122, -1, outer=False, note="the inner lane past the works")
    b.on_lane("check", av, 112, -1, outer=False)
    b.on_lane("check", av, 100, -1, outer=False)
    b.on_lane("light", av, 84, -1, note="the signal at First Street")
    b.traffic_light("FirstLight", av, 96, 60, -1, green=10, yellow=2, red=8, phase=9)
    b.on_lane("check", av, 46, -1)
    b.uturn_place("NoUTurn", av, 30, -1, required=False)
    b.on_lane("check", av, 20, -1, outer=False, note="towards the harbour bay")
    b.element("check", 92, 12, 180, width=7, note="lined up on the harbour bay")
    b.bay(HARBOUR_BAY)


def west_side(b):
    """Down School Street to a stop sign where turning left is forbidden, west along Market
    Street, giving way at West Road, two left turns with the indicator, a signal on First Street
    and into the school yard's practice bay."""
    s = b.town.streets
    school, market, west, first = s["SchoolSt"], s["MarketSt"], s["WestRd"], s["FirstSt"]
    b.on_lane("check", school, 172, -1)
    b.on_lane("stop", school, 152, -1,
              note="the stop line at Market Street, where turning left is forbidden")
    b.stop_line("MarketStopSouth", school, 0, 130, -1, no_left=market)
    b.in_junction("check", 0, 130, 270, note="turn right into Market Street")
    b.on_lane("check", market, -14, -1)
    b.on_lane("check", market, -30, -1)
    b.on_lane("signal", market, -40, -1, note="before the left turn into West Road")
    b.yield_line("WestRdYield", market, -60, 130, -1)
    b.in_junction("check", -60, 130, 180, note="turn left into West Road")
    b.on_lane("check", west, 114, -1)
    b.on_lane("check", west, 96, -1)
    b.on_lane("signal", west, 78, -1, note="before the left turn into First Street")
    b.in_junction("check", -60, 60, 90, note="turn left into First Street")
    b.on_lane("check", first, -46, +1)
    b.on_lane("light", first, -30, +1, note="the signal at School Street")
    b.traffic_light("SchoolLight", first, 0, 60, +1, green=9, yellow=2, red=8, phase=2)
    b.in_junction("check", 0, 60, 180, note="turn right into the school yard")
    b.element("check", 0, 46, 180, width=12, note="into the yard")
    b.element("check", 0, 38, 180, width=8, note="lined up on the practice bay")
    b.bay(YARD_BAY_WEST)


RACE_TO_FIRST_STREET = Race(
    (94, 186),
    [(94, 170), (94, 146), (93, 137), (88, 132), (76, 132), (50, 132), (38, 132), (32, 129),
     (28, 122), (28, 100), (28, 76), (28, 68), (25, 62.5), (18, 62), (2, 62), (-20, 62),
     (-40, 62)],
    (-30, 60), 270)


def market_race(b):
    """A race against the rival: down the avenue, right along Market Street, left down Mill Lane
    and right into First Street to the finish line."""
    s = b.town.streets
    av, market, mill, first = s["Avenue"], s["MarketSt"], s["MillLane"], s["FirstSt"]
    b.on_lane("check", av, 160, -1)
    b.on_lane("check", av, 146, -1)
    b.element("check", 92, 130, 270, width=8, depth=8, note="turn right into Market Street")
    b.on_lane("check", market, 76, -1)
    b.on_lane("check", market, 56, -1)
    b.on_lane("signal", market, 44, -1, note="before the left turn into Mill Lane")
    b.in_junction("check", 30, 130, 180, note="turn left into Mill Lane")
    b.on_lane("check", mill, 116, -1)
    b.on_lane("check", mill, 96, -1)
    b.on_lane("check", mill, 76, -1)
    b.in_junction("check", 30, 60, 270, note="turn right into First Street")
    b.on_lane("check", first, 14, -1)
    b.on_lane("check", first, -12, -1, note="across School Street")


def to_the_quay(b):
    """Up the avenue through a signal and left into Park Road, left again down Mill Lane, a second
    signal, road works in the southbound lane, a stop sign at First Street where turning left is forbidden, and straight
    on through the school yard to the practice bay by the quay."""
    s = b.town.streets
    av, park, mill, first = s["Avenue"], s["ParkRd"], s["MillLane"], s["FirstSt"]
    b.on_lane("light", av, 108, +1, note="the signal at Market Street")
    b.traffic_light("MarketLight", av, 96, 130, +1, green=10, yellow=2, red=8, phase=7)
    b.on_lane("check", av, 146, +1)
    b.on_lane("check", av, 164, +1)
    b.on_lane("signal", av, 180, +1, note="before the left turn into Park Road")
    b.in_junction("check", 96, 200, 270, note="turn left into Park Road")
    b.on_lane("check", park, 76, -1)
    b.on_lane("check", park, 64, -1)
    b.on_lane("signal", park, 44, -1, note="before the left turn into Mill Lane")
    b.in_junction("check", 30, 200, 180, note="turn left into Mill Lane")
    b.on_lane("check", mill, 186, -1)
    b.on_lane("light", mill, 156, -1, note="the signal at Market Street")
    b.traffic_light("MillLight", mill, 30, 130, -1, green=9, yellow=2, red=9, phase=6)
    b.on_lane("check", mill, 118, -1)
    b.road_works("MillWorks", mill, 104, 88, -1)
    b.element("check", 32, 106, 180, width=4, note="into the open lane past the works")
    b.element("check", 32, 96, 180, width=4)
    b.element("check", 32, 86, 180, width=4)
    b.on_lane("stop", mill, 78, -1,
              note="back in the right-hand lane: the stop line at First Street, where turning "
                   "left is forbidden")
    b.stop_line("FirstStop", mill, 30, 60, -1, no_left=first)
    b.on_lane("check", mill, 50, -1, note="straight on into the school yard")
    b.element("check", 28, 30, 180, width=10)
    b.element("check", 28, 14, 180, width=8, note="lined up on the bay by the quay")
    b.bay(YARD_BAY_QUAY)


def harbour_exam(b):
    """Out of the harbour car park giving way, left onto the avenue, a signal, a forbidden and a
    required U-turn, road works and the signal again heading south, right into First Street, a
    stop sign at Mill Lane, left into the school yard and round to the bay at its east edge."""
    t, s = b.town, b.town.streets
    av, first = s["Avenue"], s["FirstSt"]
    cp = t.car_parks["HarbourPark"]
    b.driveway_yield("DrivewayYield", cp)
    b.at_car_park("signal", cp, 12, note="before the left turn onto the avenue")
    b.element("check", 96, 31, 0, width=16, depth=5, note="turn left onto the avenue")
    b.on_lane("light", av, 40, +1, note="the signal at First Street")
    b.traffic_light("AvenueLightNorth", av, 96, 60, +1, green=10, yellow=2, red=8, phase=6)
    b.on_lane("check", av, 72, +1)
    b.uturn_place("NoUTurn", av, 80, +1, required=False)
    b.on_lane("check", av, 92, +1)
    b.on_lane("check", av, 100, +1, outer=True, note="outer lane: room for the U-turn")
    b.element("check", 96, 116, 270, width=8, note="U-turn: swing across the centre line")
    b.uturn_place("UTurn", av, 108, +1, required=True, other="NoUTurn")
    b.on_lane("check", av, 108, -1, outer=True, note="U-turn done: heading south")
    b.road_works("AvenueWorks", av, 98, 84, -1)
    b.on_lane("check", av, 96, -1, outer=True, note="the outer lane past the works")
    b.on_lane("check", av, 88, -1, outer=True)
    b.on_lane("light", av, 78, -1, outer=True, note="the signal at First Street, heading south")
    b.traffic_light("AvenueLightSouth", av, 96, 60, -1, green=10, yellow=2, red=8, phase=6)
    b.element("check", 91, 60, 270, width=8, depth=6, note="turn right into First Street")
    b.on_lane("check", first, 76, -1)
    b.on_lane("stop", first, 58, -1, note="the stop line at Mill Lane")
    b.stop_line("MillStop", first, 30, 60, -1)
    b.on_lane("check", first, 20, -1)
    b.on_lane("signal", first, 13, -1, note="before the left turn into the school yard")
    b.in_junction("check", 0, 60, 180, note="turn left into the school yard")
    b.element("check", 0, 42, 180, width=12)
    b.element("check", 0, 24, 180, width=12)
    b.element("check", 1, 8, 90, width=10, depth=6, note="turn left along the south of the school")
    b.element("check", 12, 8, 90, width=8)
    b.element("check", 20, 8, 90, width=8, note="lined up on the bay at the yard's edge")
    b.bay(YARD_BAY_EAST)


def final_test(b):
    """The whole town: up West Road to a stop sign, east along Market Street through a signal, a
    stop sign where turning left is forbidden and road works, giving way and left onto the
    avenue, a forbidden and a required U-turn, back down the avenue through the signal at First
    Street, right into First Street, left into the school yard and round to the bay at its west
    edge."""
    s = b.town.streets
    west, market, av, first = s["WestRd"], s["MarketSt"], s["Avenue"], s["FirstSt"]
    b.on_lane("check", west, 92, +1)
    b.on_lane("stop", west, 104, +1, note="the stop line at Market Street")
    b.stop_line("WestStop", west, -60, 130, +1)
    b.in_junction("check", -60, 130, 90, note="turn right into Market Street")
    b.on_lane("check", market, -46, +1)
    b.on_lane("light", market, -32, +1, note="the signal at School Street")
    b.traffic_light("SchoolLight", market, 0, 130, +1, green=9, yellow=2, red=8, phase=1)
    b.on_lane("stop", market, 10, +1,
              note="the stop line at Mill Lane, where turning left is forbidden")
    b.stop_line("MillStop", market, 30, 130, +1, no_left=s["MillLane"])
    b.on_lane("check", market, 40, +1)
    b.road_works("MarketWorks", market, 50, 68, +1)
    b.element("check", 46, 132, 90, width=4, note="into the open lane past the works")
    b.element("check", 58, 132, 90, width=4)
    b.element("check", 70, 132, 90, width=4)
    b.on_lane("signal", market, 78, +1,
              note="back in the right-hand lane, before the left turn onto the avenue")
    b.yield_line("AvenueYield", market, 96, 130, +1)
    b.in_junction("check", 96, 130, 0, note="turn left onto the avenue")
    b.on_lane("check", av, 144, +1)
    b.uturn_place("NoUTurn", av, 152, +1, required=False)
    b.on_lane("check", av, 160, +1)
    b.on_lane("check", av, 168, +1, outer=True, note="outer lane: room for the U-turn")
    b.element("check", 96, 184, 270, width=8, note="U-turn: swing across the centre line")
    b.uturn_place("UTurn", av, 176, +1, required=True, other="NoUTurn")
    b.on_lane("check", av, 176, -1, outer=True, note="U-turn done: heading south")
    b.on_lane("check", av, 160, -1)
    b.on_lane("check", av, 118, -1)
    b.on_lane("light", av, 86, -1, note="the signal at First Street, heading south")
    b.traffic_light("FirstLight", av, 96, 60, -1, green=10, yellow=2, red=8, phase=11)
    b.element("check", 91, 60, 270, width=8, depth=6, note="turn right into First Street")
    b.on_lane("check", first, 76, -1)
    b.on_lane("check", first, 56, -1)
    b.on_lane("signal", first, 43, -1, note="before the left turn into the school yard")
    b.in_junction("check", 30, 60, 180, note="turn left into the school yard")
    b.element("check", 30, 42, 180, width=12)
    b.element("check", 30, 24, 180, width=12)
    b.element("check", 29, 8, 270, width=10, depth=6,
              note="turn right along the south of the school")
    b.element("check", 18, 8, 270, width=8)
    b.element("check", 10, 8, 270, width=8, note="lined up on the bay at the yard's edge")
    b.bay(YARD_BAY_WESTEDGE)


# The first lesson's hints: (name, keyboard, pad, touch, finished by, next hint). The route
# shows and hides the ones that belong to a place on it.
LESSON_HINTS = [
    ("Belt", "Press B to fasten your seat belt", "Press X to fasten your seat belt",
     "Tap Belt to fasten your seat belt", "belt", "Go"),
    ("Go", "Hold Up or W to drive off, Space to brake",
     "Hold the right trigger to drive off, A to brake",
     "Hold Gas to drive off, Brake to slow down", "moving", None),
    ("Right", "Follow the arrows: steer right with Right or D",
     "Follow the arrows: steer right with the stick",
     "Follow the arrows: turn right out of the yard", None, None),
    ("Stop", "Stop sign: hold Space to stop at the line",
     "Stop sign: hold A to stop at the line",
     "Stop sign: hold Brake to stop at the line", None, None),
    ("Park", "Park between the yellow posts", "Park between the yellow posts",
     "Park between the yellow posts", None, None),
]

LEVELS = [
    Level(0, "First lesson", "Sky_LevelMorning", (0, 0, 0), (0, 12, 0), first_lesson,
          hints=LESSON_HINTS),
    Level(1, "Signals", "Sky_LevelNoon", (30, 0, 0), (32, 90, 0), signals),
    Level(2, "Stop and give way", "Sky_TownAfternoon", (2, 70, 0), (2, 100, 0),
          stop_and_give_way),
    Level(3, "Turning back", "Sky_TownEvening", (102, 0, 0), (102, 90, 0), turning_back),
    Level(4, "Avenue race", "Sky_TownOvercast", (102, 6, 0), (102, 60, 0), avenue_race,
          race=AVENUE_RACE),
    Level(5, "Final exam", "Sky_TownSunset", (-48, 58, 90), (-20, 58, 90), final_exam),
    Level(6, "Down the avenue", "Sky_TownAfternoon", (-50, 198, 90), (90, 150, 180),
          down_the_avenue),
    Level(7, "West side", "Sky_LevelMorning", (-2, 186, 180), (-2, 150, 180), west_side),
    Level(8, "Market race", "Sky_TownOvercast", (90, 186, 180), (92, 150, 180), market_race,
          race=RACE_TO_FIRST_STREET),
    Level(9, "To the quay", "Sky_LevelNoon", (102, 100, 0), (28, 120, 180), to_the_quay),
    Level(10, "Harbour exam", "Sky_TownEvening", (66, 30, 90), (92, 80, 180), harbour_exam),
    Level(11, "Final test", "Sky_TownSunset", (-58, 76, 0), (-46, 128, 90), final_test),
]


# ---- What every level scene holds ---------------------------------------------------------------


def managers(level, end_point):
    n = level.number
    spawn = "Level/Spawns/Spawn%d" % n
    ex, ez = end_point
    return [
        obj("Sun", rotation=(50, -30, 0), scripts=[script("Light")]),
        obj("EndCamera", position=(ex - 14, 14, ez - 14), rotation=(32, 45, 0),
            scripts=[script("Camera", fieldOfView=60, depth=-1)]),
        obj("CameraRig", position=_behind(level.spawn, 8, 3),
            scripts=[script("Camera", fieldOfView=60, depth=1), script("ChaseCamera"),
                     script("Animator", state="drive")]),
        obj("Music", scripts=[script("AudioSource", clip="levelMusic", loop=True,
                                     playOnAwake=True, volume=0.6)]),
        level_sounds(),
        obj("SoundCall", scripts=[script("SoundCall", gameplay="SoundCall/Effects",
                                         buttonSound="levelClick", WinSound="levelWin",
                                         LoseSound="levelFail", ErrorSound="levelAlert")],
            children=[obj("Effects", scripts=[script("AudioSource")])]),
        # Turned against the start's heading: the boost pushes along the controller's back.
        obj("GameManager", rotation=(0, (level.spawn[2] + 180) % 360, 0), scripts=[
            script("GameManager", carsStatsValue=CARS,
                   # Whatever level the selection holds, this scene starts at its own start.
                   startPosition=[spawn] * (EARLY_LEVELS if n < EARLY_LEVELS else LEVEL_COUNT),
                   levelCompletePanel="Canvas/LevelComplete",
                   levelCompletedPanel="Canvas/LevelComplete/Banner",
                   levelFailedPanel1="Canvas/LevelFailed/Banner",
                   levelFailedPanel="Canvas/LevelFailed", DriveCanvas="Canvas/Drive",
                   checkPoint="Level/CheckPoint", pausedialogue="Canvas/PausePanel",
                   collisionText="Canvas/Drive/CollisionText", conf1="Confetti1",
                   conf2="Confetti2", skyboxMat=level.sky, party="Fireworks",
                   fireworks="levelFireworks", CarCamera="CameraRig", EndCamera="EndCamera",
                   failCauseText="Canvas/LevelFailed/Cause")]),
        obj("GamePlayManager", scripts=[script(
            "gamePlayManager",
            _rewardAlerts={"seatBelt": ["Canvas/Drive/Alerts/SeatBeltReward",
                                        "Canvas/Drive/Alerts/SeatBeltFine"],
                           "indicators": ["Canvas/Drive/Alerts/IndicatorReward",
                                          "Canvas/Drive/Alerts/IndicatorFine"]},
            signalFollowReward="Canvas/Drive/Alerts/SignalFollowReward",
            signalBreakFine="Canvas/Drive/Alerts/SignalBreakFine",
            trafficLightUI="Canvas/Drive/TrafficLightUI")]),
        obj("ParticleManager", scripts=[script("ParticleManager", LevelParticles="Confetti1",
                                               levelEndCamera="EndCamera")]),
        obj("Fireworks", position=(ex, 2, ez), scripts=[script("AudioSource")]),
        obj("Confetti1", template="LevelConfetti", active=False, position=(ex - 3, 0, ez)),
        obj("Confetti2", template="LevelConfetti", active=False, position=(ex + 3, 0, ez)),
    ]


def level_sounds():
    """The car's engine, tyres and brakes (loops whose volume follows the car), the effects
    that ride over them, and the clips of the level's clicks, ticks and alerts."""
    def loop(name, clip):
        return obj(name, scripts=[script("AudioSource", clip=clip, loop=True, playOnAwake=True,
                                         volume=0)])
    return obj("LevelSounds", scripts=[script(
        "levelSounds", engine="LevelSounds/Engine", tyres="LevelSounds/Tyres",
        brakes="LevelSounds/Brakes", effects="LevelSounds/Effects", clickSound="levelClick",
        tickSound="levelTick", beltSound="levelBuckle", crashSound="levelCrash",
        rewardSound="levelReward", fineSound="levelFine")], children=[
        loop("Engine", "levelEngine"), loop("Tyres", "levelSqueal"),
        loop("Brakes", "levelBrakes"),
        obj("Effects", scripts=[script("AudioSource", volume=0.8)])])


def _behind(spawn, back, up):
    import math
    a = math.radians(spawn[2])
    return (spawn[0] - math.sin(a) * back, up, spawn[1] - math.cos(a) * back)


def common_level_objects(level):
    """The start, the revive point and the quay's fall-off zone: in every level."""
    x, z, h = level.spawn
    rx, rz, rh = level.revive
    return [
        obj("Spawns", children=[obj("Spawn%d" % level.number, position=(x, 0, z),
                                    rotation=(0, h, 0))]),
        obj("CheckPoint", position=(rx, 0, rz), rotation=(0, rh, 0)),
        # The harbour edge: a car that goes over it is lost to the camera (and to the sea).
        obj("FallOff", position=(20, 0, QUAY_Z - 3), scripts=[
            trigger(460, 6, height=5, low=-2), script("levelFailed")]),
    ]


def lesson_extras():
    """Level 0's practice gates in the yard: a pass-through gate that bursts into sparks, and
    the course gate, a thin arch over the yard."""
    return [
        # The volume has no look of its own: what the car drives through is a strip painted on
        # the ground, with a lamp on a post at each side.
        obj("PassThrough", position=(0, 1.5, 20), scripts=[
            script("BoxCollider", isTrigger=True, size=[8, 3, 2], mask=2),
            script("ParticleTrigger")],
            children=[
                spark_burst("Burst", (0, 0.5, 0)),
                obj("Sparkle", children=[
                    obj("Lamp%d" % i, position=(x, 0, 0), scripts=[
                        look("box", (0.12, 3, 0.12), color="#cfd8dc")], children=[
                        obj("Light", position=(0, 1.6, 0),
                            scripts=[look("sphere", (0.3, 0.3, 0.3), color="#fff59d")])])
                    for i, x in enumerate((-4.6, 4.6))]),
                obj("Glow", position=(0, -1.47, 0),
                    scripts=[look("box", (8, 0.02, 1.2), color="#4fc3ff", shadows=False)]),
            ]),
        # The car's own handler notes passing the course gate (its "LevelComplete" tag).
        obj("CourseGate", tag="LevelComplete", position=(0, 1.5, 32), scripts=[
            script("BoxCollider", isTrigger=True, size=[8, 3, 2], mask=2)], children=[
            obj("PostWest", position=(-4.6, 0.5, 0),
                scripts=[look("box", (0.15, 4, 0.15), color="#2d6cdf")]),
            obj("PostEast", position=(4.6, 0.5, 0),
                scripts=[look("box", (0.15, 4, 0.15), color="#2d6cdf")]),
            obj("Top", position=(0, 2.5, 0),
                scripts=[look("box", (9.35, 0.15, 0.15), color="#2d6cdf")]),
            obj("Line", position=(0, -1.47, 0),
                scripts=[look("box", (8, 0.02, 0.4), material="TownPaintWhite",
                              shadows=False)]),
        ]),
    ]


SPARK_COLOURS = ["#ffd700", "#ff9800", "#fff59d", "#4fc3ff", "#ffffff", "#ff6b6b"]


def spark_burst(name, position, sparks=18):
    """A burst of small sparks that fly out, fall and fade once shown (sparkBurst moves them);
    each is a few centimetres across, so the burst never hides the road."""
    return obj(name, active=False, position=position, scripts=[script("sparkBurst")],
               children=[obj("Spark%02d" % k, scripts=[
                   look("box", (0.14, 0.14, 0.14), color=SPARK_COLOURS[k % len(SPARK_COLOURS)],
                        shadows=False)]) for k in range(sparks)])


def build_level(level, town_objects, town):
    b = LevelBuilder(town, level.number)
    level.build_fn(b)
    if level.race:
        race_objects(b, level)
    b._wire_chain(level.spawn)
    extra = common_level_objects(level)
    # What the View button's in-car step shows once it hides the chase rig; part of the level, so
    # that the end camera takes over when the level is put away.
    extra.append(obj("InCarCamera", scripts=[script("Camera", fieldOfView=65, depth=0),
                                             script("ChaseCamera", view=2, cycleViews=False)]))
    if level.number == 0:
        extra += lesson_extras()
    objects = managers(level, b.finish_point)
    if level.race:
        # Behind the start and a little to the left, looking over both cars.
        x, z, h = level.spawn
        fx, fz = AHEAD[h]
        objects.append(obj("StartCamera", active=False,
                           position=(x - 12 * fx - 2 * fz, 6, z - 12 * fz + 2 * fx),
                           rotation=(18, h, 0), scripts=[script("Camera", depth=2)]))
    from hud import canvas
    # The canvas comes before the level: the race line looks for the dashboard when it wakes.
    objects.append(canvas(level.hints, race=level.race, last=level.number == LEVEL_COUNT - 1))
    objects += town_objects
    objects.append(b.levels_root(extra))
    return objects, b


def new_town():
    return Town()
