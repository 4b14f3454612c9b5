"""The canvas of a level: the driving controls and read-outs, the rule icons and alerts, the
tutorial, pause, level-complete and level-failed panels, the loading screens and, in a race, the
countdown and the result panels. Laid out at the canvas's reference size of 1280 x 720."""

from scene import obj, script

GREEN = "#2fa84f"
RED = "#b83232"
BLUE = "#2d6cdf"
AMBER = "#d08a1e"
WHITE = "#ffffff"


def layout(anchor=(0.5, 0.5), position=(0, 0), size=(100, 100), stretch=False):
    if stretch:
        return script("RectLayout", anchorMin=[0, 0], anchorMax=[1, 1], position=[0, 0],
                      size=[0, 0])
    return script("RectLayout", anchorMin=list(anchor), anchorMax=list(anchor),
                  position=list(position), size=list(size))


def label(text, size=24, colour=WHITE, bold=False):
    s = script("Label", text=text, fontSize=size, color=colour)
    if bold:
        s["bold"] = True
    return s


def caption(text, size=24, colour=WHITE):
    """A text child that fills its parent."""
    return obj("Text", scripts=[layout(stretch=True), label(text, size, colour)])


def button(name, anchor, position, size, colour, text, clicks, extra=None, children=None):
    scripts = [layout(anchor, position, size), script("Image", color=colour),
               script("Button", onClick=with_click(clicks))]
    if extra:
        scripts += extra
    return obj(name, scripts=scripts, children=[caption(text)] + (children or []))


def with_click(clicks):
    """Every button of a level clicks, through the level's sounds and the app's sound player."""
    return [call("LevelSounds", "buttonClick")] + clicks


def call(target, op, arg=None, cls=None):
    c = {"target": target, "op": op}
    if arg is not None:
        c["arg"] = arg
    if cls is not None:
        c["script"] = cls
    return c


def show(target, shown=True):
    return call(target, "SetActive", shown)


def alert(name, text, good):
    """A pop-up that hides itself a second after it is shown."""
    return obj(name, active=False, scripts=[
        layout((0.5, 1), (0, -140), (560, 70)), script("Image", color=GREEN if good else RED),
        label(text, 28, WHITE, bold=True), script("autoEnableFalse"),
        script("OnEnableandDisable",
               _onEnable=[call("LevelSounds", "rewardChime" if good else "fineBuzz")])])


def icon(name, position, colour, text, text_colour=WHITE):
    """A sign on screen, shown while the car is at it: a row under the alerts."""
    return obj(name, active=False, scripts=[
        layout((0.5, 1), position, (96, 84)), script("Image", color=colour)],
        children=[obj("Text", scripts=[layout(stretch=True), label(text, 18, text_colour, True)])])


ALERTS = [
    ("SeatBeltReward", "Seat belt on: well done!", True),
    ("SeatBeltFine", "Fasten your seat belt before driving!", False),
    ("IndicatorReward", "Indicator on: well done!", True),
    ("IndicatorFine", "Signal before you turn!", False),
    ("SignalFollowReward", "Green light: well done!", True),
    ("SignalBreakFine", "You ran a red light!", False),
    ("StopFollow", "Full stop at the line: well done!", True),
    ("StopMiss", "You did not stop at the stop sign!", False),
    ("YieldFollow", "You gave way: well done!", True),
    ("YieldMiss", "Slow down at a yield sign!", False),
    ("NoLeftFine", "No left turn here!", False),
    ("UTurnFollow", "U-turn where it is allowed: well done!", True),
    ("UTurnBreak", "No U-turn here!", False),
]

# The on-screen signs, by the name the level's scripts refer to them with.
ICONS = [
    ("StopSignIcon", (-220, -240), "#c62828", "STOP"),
    ("NoLeftIcon", (-110, -240), WHITE, "NO LEFT", "#c62828"),
    ("YieldIcon", (0, -240), WHITE, "YIELD", "#c62828"),
    ("UTurnIcon", (110, -240), "#1565c0", "U-TURN"),
    ("NoUTurnIcon", (220, -240), WHITE, "NO U-TURN", "#c62828"),
]

P = "Canvas/Drive/"

# The HUD's controls: rounded, a little see-through over the road, each with its drawn icon
# (assets/textures/icon_*.png, from tools/textures/make_textures.py).
HUD_ALPHA = "d8"


def see_through(colour):
    return colour + HUD_ALPHA


def pictogram(sprite, size=44, y=0, small_caption=None):
    """An icon centred on its control, and under it, if given, a small caption."""
    kids = [obj("Icon", scripts=[layout((0.5, 0.5), (0, y), (size, size)),
                                 script("Image", color=WHITE, sprite=sprite)])]
    if small_caption:
        kids.append(obj("Caption", scripts=[layout((0.5, 0), (0, 14), (110, 22)),
                                            label(small_caption, 16)]))
    return kids


def lit(shows, on="#ffb300"):
    """Lights a control in `on` while the belt or that indicator is on."""
    return [script("HudLamp", shows=shows, onColor=on, offColor="#26303ccc")]


def speed_dial():
    """A dial behind the speed read-out: a ring that fills clockwise with the speed."""
    return [obj("SpeedDial", scripts=[layout((0.5, 0), (0, 80), (150, 150)),
                                 script("FillImage", color="#4fc3ff", direction="radial"),
                                 script("SpeedDial")])]


def drive_panel(lesson_hints):
    kids = [
        button("Pause", (1, 1), (-60, -60), (80, 80), see_through(BLUE), "",
               [call("GameManager", "Pause")], children=pictogram("IconPause", 48)),
        button("SeatBelt", (0, 1), (70, -60), (110, 64), AMBER, "",
               [call("GamePlayManager", "seatBeltDone")], extra=lit("belt"),
               children=pictogram("IconBelt", 50)),
        button("LeftIndicator", (0, 1), (200, -60), (80, 64), GREEN, "",
               [call("GamePlayManager", "leftIndicatorActive")], extra=lit("left", "#43d36b"),
               children=pictogram("IconLeft", 46)),
        button("RightIndicator", (0, 1), (300, -60), (80, 64), GREEN, "",
               [call("GamePlayManager", "rightIndicatorActive")], extra=lit("right", "#43d36b"),
               children=pictogram("IconRight", 46)),
        button("SteeringMode", (0, 1), (70, -140), (110, 50), see_through(BLUE), "",
               [call("GamePlayManager", "steeringActive")], children=pictogram("IconWheel", 38)),
        button("LeftRightMode", (0, 1), (190, -140), (110, 50), see_through(BLUE), "",
               [call("GamePlayManager", "leftRightActive")],
               children=pictogram("IconButtons", 38)),
        button("TiltMode", (0, 1), (310, -140), (110, 50), see_through(BLUE), "",
               [call("GamePlayManager", "TiltActive")], children=pictogram("IconTilt", 38)),
        obj("Engine", scripts=[layout((1, 0.5), (-90, 120), (160, 140)),
                               script("GearController", gearBox=P + "GearBox",
                                      gearSlider=P + "GearBox/GearSlider")], children=[
            button("EngineStart", (0.5, 1), (0, -32), (150, 56), see_through(GREEN), "",
                   [call(P + "Engine", "engineStart"), call("GameManager", "startEngine")],
                   children=pictogram("IconStart", 40)),
            button("EngineOff", (0.5, 0), (0, 32), (150, 56), see_through(RED), "",
                   [call(P + "Engine", "engineOff")], children=pictogram("IconStop", 36)),
        ]),
        obj("GearBox", active=False, scripts=[layout((1, 0.5), (-90, -40), (90, 160)),
                                              script("Image", color="#101826")], children=[
            obj("GearSlider", scripts=[layout((0.5, 0.5), (0, 0), (40, 140)),
                                       script("ScrollBar", size=0.2)])]),
        obj("Gas", scripts=[layout((1, 0), (-90, 90), (120, 140)), script("Image", color=GREEN),
                            script("PressArea",
                                   onPress=[call(P + "Gas", "press", cls="GasPedal")],
                                   onRelease=[call(P + "Gas", "release", cls="GasPedal")]),
                            script("GasPedal")], children=pictogram("IconGas", 56, 8, "Gas")),
        obj("Brake", scripts=[layout((1, 0), (-230, 90), (120, 140)), script("Image", color=RED),
                              script("PressArea", onPress=[call("GameManager", "pointerDown")],
                                     onRelease=[call("GameManager", "pointerUp")])],
            children=pictogram("IconBrake", 56, 8, "Brake")),
        obj("Boost", scripts=[layout((1, 0), (-370, 90), (120, 120)),
                              script("Image", color="#4f7cff"),
                              script("PressArea", onPress=[call(P + "Boost", "mouseDown")],
                                     onRelease=[call(P + "Boost", "mouseUp")]),
                              script("noscontroller", _driveCam="CameraRig", _gas=P + "Gas",
                                     _img=P + "Boost/Gauge")], children=[
            *pictogram("IconBoost", 52, 8),
            obj("Gauge", scripts=[layout((0.5, 0), (0, -12), (110, 14)),
                                  script("FillImage", color="#4fc3ff")])]),
        button("View", (0, 0), (70, 70), (100, 64), see_through(BLUE), "",
               [call(P + "View", "onButtonClick")],
               extra=[script("carInOutManager", objectFalse=["CameraRig"])],
               children=pictogram("IconView", 44)),
        *speed_dial(),
        obj("Speedometer", scripts=[layout((0.5, 0), (0, 80), (200, 60)), script("Dashboard"),
                                    label("0 km/h", 26), script("SpeedReadout")]),
        post_touches(),
        # Under the pause button, clear of the hint bar and the alerts.
        obj("CollisionText", active=False, scripts=[
            layout((1, 1), (-95, -134), (150, 60)), script("Image", color="#b83232"),
            label("0", 30, "#ffd700", bold=True)], children=[
            obj("Caption", scripts=[layout((0.5, 1), (0, -8), (150, 16)),
                                    label("posts touched", 14)])]),
        obj("Alerts", scripts=[layout(stretch=True)],
            children=[alert(n, t, g) for n, t, g in ALERTS]),
        obj("TrafficLightUI", active=False, scripts=[
            layout((1, 1), (-230, -200), (60, 170)), script("Image", color="#1b1b1b"),
            script("trafficLightUIManager", redLight=P + "TrafficLightUI/RedLight",
                   yellowLight=P + "TrafficLightUI/YellowLight",
                   greenLight=P + "TrafficLightUI/GreenLight")], children=[
            obj("RedLight", active=False, scripts=[layout((0.5, 0.5), (0, 52), (44, 44)),
                                                   script("Image", color="#e03c3c")]),
            obj("YellowLight", active=False, scripts=[layout((0.5, 0.5), (0, 0), (44, 44)),
                                                      script("Image", color="#f2c12e")]),
            obj("GreenLight", active=False, scripts=[layout((0.5, 0.5), (0, -52), (44, 44)),
                                                     script("Image", color="#3fbf5f")]),
        ]),
        obj("Icons", scripts=[layout(stretch=True)],
            children=[icon(*i) for i in ICONS]),
    ]
    if lesson_hints:
        kids.append(lesson_bar(lesson_hints))
    return obj("Drive", scripts=[layout(stretch=True)], children=kids)


# The hint bar: a band at the top of the screen, between the belt and indicator buttons and the
# pause button, above the alerts; the road and its arrows stay clear below it.
HINT_BAR = ((0.5, 1), (0, -40), (600, 52))


def lesson_bar(hints):
    """The lesson's hints, one shown at a time. Each is (name, keyboard, pad, touch, done, next):
    the text for each device, what finishes it ("belt", "moving" or "" when the route hides it)
    and the hint that follows it."""
    kids = []
    for i, (name, keys, pad, touch, done, after) in enumerate(hints):
        fields = dict(keyboard=keys, pad=pad, touch=touch)
        if done:
            fields["doneWhen"] = done
        if after:
            fields["next"] = P + "Lesson/" + after
        kids.append(obj(name, active=(i == 0), scripts=[
            layout(*HINT_BAR), script("Image", color="#101826c8"),
            label(touch, 22, "#ffe082"), script("lessonHint", **fields)]))
    return obj("Lesson", scripts=[layout(stretch=True)], children=kids)


def post_touches():
    """The parking bay's touch count: a badge that appears with the first touch of a post."""
    return obj("PostTouches", scripts=[layout((1, 1), (-95, -134), (150, 60)),
                                       script("touchCounter", count=P + "CollisionText",
                                              badge=P + "CollisionText")])


def tutorial_panel():
    return obj("TutorialPanel", active=False, scripts=[
        layout((0.5, 0.5), (0, 0), (640, 300)), script("Image", color="#101826e0")], children=[
        obj("Text", scripts=[layout((0.5, 1), (0, -80), (600, 100)),
                             label("Left turn ahead: tap < to signal, then OK", 30),
                             script("lessonHint",
                                    keyboard="Left turn ahead: press Q to signal, then OK",
                                    pad="Left turn ahead: press LB to signal, then OK",
                                    touch="Left turn ahead: tap < to signal, then OK")]),
        button("Close", (0.5, 0), (0, 60), (160, 60), GREEN, "OK",
               [call("GamePlayManager", "leftRightTutorialClose", "Canvas/TutorialPanel")]),
    ])


def _end_buttons(with_next, with_revive, last=False):
    kids = []
    if with_revive:
        kids.append(button("Revive", (0.5, 0.5), (200, -250), (180, 64), AMBER, "Revive",
                           [call("GameManager", "revive"), call("GameManager", "Resume"),
                            show("CameraRig")]))
    if with_next and not last:
        kids.append(button("Next", (0.5, 0.5), (200, -250), (180, 64), GREEN, "Next",
                           [call("GameManager", "NextBtn"), ad_break("Next")]))
    if with_next and last:
        # The last level of the tour: there is no next level to open or load, so the button
        # takes the player back to the menu and leaves the selection alone. (The next-level
        # operation has no upper bound: here it would raise "unlockedLevel" past the menu's last
        # level.)
        kids.append(button("Next", (0.5, 0.5), (200, -250), (180, 64), GREEN, "Done",
                           [show("Canvas/Ending"), show("Canvas/LevelComplete", False)]))
    kids.append(button("Restart", (0.5, 0.5), (-200, -250), (180, 64), BLUE, "Restart",
                       [call("GameManager", "Restart"), ad_break("Restart")]))
    kids.append(button("Home", (0.5, 0.5), (0, -250), (180, 64), BLUE, "Home",
                       [call("GameManager", "MainMenu"), ad_break("Home")]))
    return kids


def pause_panel():
    return obj("PausePanel", active=False, scripts=[layout(stretch=True),
                                                     script("Image", color="#000000b0")],
               children=[
                   obj("Title", scripts=[layout((0.5, 0.5), (0, 120), (600, 70)),
                                         label("Paused", 48, bold=True)]),
                   button("Resume", (0.5, 0.5), (-200, -20), (180, 64), GREEN, "Resume",
                          [call("GameManager", "Resume")]),
                   button("Restart", (0.5, 0.5), (0, -20), (180, 64), BLUE, "Restart",
                          [call("GameManager", "Restart"), ad_break("Restart")]),
                   button("Home", (0.5, 0.5), (200, -20), (180, 64), BLUE, "Home",
                          [call("GameManager", "MainMenu"), ad_break("Home")]),
               ])


def complete_panel(last):
    # The reward card carries the double-reward button (a rewarded video doubles the balance).
    return obj("LevelComplete", active=False, scripts=[
        layout(stretch=True), script("Image", color="#0b1220d0"),
        script("CompleteSound", bgm="Music", _clip="levelWin"), script("AudioSource")],
        children=[
            obj("Banner", scripts=[layout((0.5, 0.5), (0, 230), (700, 80)),
                                   script("Animator", enabled=False, state="pop"),
                                   label("Level Complete!", 52, "#ffd700", bold=True)]),
            obj("Reward", scripts=[layout((0.5, 0.5), (0, 160), (400, 60)),
                                   label("+100", 36, "#ffd700")]),
            obj("RewardCard", template="RewardLevelEndPanel"),
        ] + _end_buttons(with_next=True, with_revive=False, last=last))


def failed_panel():
    return obj("LevelFailed", active=False, scripts=[
        layout(stretch=True), script("Image", color="#200b0bd0"),
        script("CompleteSound", bgm="Music", _clip="levelFail"), script("AudioSource")],
        children=[
            obj("Banner", scripts=[layout((0.5, 0.5), (0, 120), (700, 100)),
                                   script("Animator", enabled=False, state="shake"),
                                   label("Level Failed", 52, "#ff6b6b", bold=True)]),
            # Why: the level controller writes the cause when the panel comes up.
            obj("Cause", scripts=[layout((0.5, 0.5), (0, 30), (900, 60)),
                                  label("", 34, WHITE)]),
        ] + _end_buttons(with_next=False, with_revive=True))


def ending_panel():
    """After the last level: the driving licence the tour earns, with the cash the player has
    made, and the way back to the menu."""
    card = "#f3ead2"
    ink = "#24304a"
    # The cash hub of the panel: its cash label re-reads the balance when the panel opens.
    return obj("Ending", active=False, scripts=[layout(stretch=True),
                                                script("Image", color="#0b1220f0"),
                                                script("GamePlayDataManager")], children=[
        obj("Title", scripts=[layout((0.5, 0.5), (0, 260), (900, 80)),
                              label("You passed! Driving licence earned", 46, "#ffd700", True)]),
        obj("Licence", scripts=[layout((0.5, 0.5), (0, 30), (620, 330)),
                                script("Image", color=card)], children=[
            obj("Band", scripts=[layout((0.5, 1), (0, -30), (620, 60)),
                                 script("Image", color=BLUE),
                                 label("ROADTEST DRIVING LICENCE", 30, WHITE, True)]),
            obj("Photo", scripts=[layout((0, 0.5), (110, -10), (150, 180)),
                                  script("Image", color="#9aa7bd")], children=[
                obj("Text", scripts=[layout(stretch=True), label("B", 90, WHITE, True)])]),
            obj("Lessons", scripts=[layout((0.5, 0.5), (90, 50), (380, 40)),
                                    label("All twelve lessons passed", 26, ink)]),
            obj("CashCaption", scripts=[layout((0.5, 0.5), (90, -10), (380, 36)),
                                        label("Total cash", 24, ink)]),
            obj("Cash", scripts=[layout((0.5, 0.5), (90, -60), (380, 60)),
                                 label("0", 48, "#b8860b", True),
                                 script("cashUpdate", CashText="Canvas/Ending/Licence/Cash"),
                                 script("cashcheck")]),
        ]),
        button("Menu", (0.5, 0.5), (0, -250), (220, 64), GREEN, "Main menu",
               [call("GameManager", "MainMenu"), ad_break("Home")]),
    ])


def loading(name, cls, **fields):
    fields["filBar"] = "Canvas/%s/Bar" % name
    return obj(name, active=False, scripts=[
        layout(stretch=True), script("Image", color="#0b1220"), script(cls, **fields)],
        children=[
            obj("Title", scripts=[layout((0.5, 0.5), (0, 60), (600, 60)),
                                  label("Loading...", 40)]),
            obj("Bar", scripts=[layout((0.5, 0.5), (0, -20), (700, 30)),
                                script("FillImage", color=GREEN)]),
        ])


def race_panels():
    """The countdown graphics and the race's result panels."""
    def count(name, text, colour):
        return obj(name, active=False, scripts=[layout((0.5, 0.5), (0, 60), (400, 200)),
                                                label(text, 140, colour, bold=True)])
    return obj("Race", scripts=[layout(stretch=True)], children=[
        count("Three", "3", WHITE), count("Two", "2", WHITE), count("One", "1", WHITE),
        count("Go", "GO!", "#3fbf5f"),
        # The driving controls are hidden for the countdown; their pause button is not.
        button("Pause", (1, 1), (-60, -60), (80, 80), BLUE, "II", [call("GameManager", "Pause")],
               extra=None) | {"active": False},
        obj("Win", active=False, scripts=[layout((0.5, 1), (0, -300), (600, 80)),
                                          script("Image", color=GREEN),
                                          label("You won the race!", 36, bold=True)]),
        obj("Loss", active=False, scripts=[layout(stretch=True),
                                           script("Image", color="#200b0bd0")], children=[
            obj("Title", scripts=[layout((0.5, 0.5), (0, 120), (700, 100)),
                                  label("Your rival got there first", 44, "#ff6b6b", True)]),
            button("Restart", (0.5, 0.5), (-120, -120), (180, 64), BLUE, "Restart",
                   [call("GameManager", "Restart"), ad_break("Restart")]),
            button("Home", (0.5, 0.5), (120, -120), (180, 64), BLUE, "Home",
                   [call("GameManager", "MainMenu"), ad_break("Home")]),
        ]),
    ])


def ad_break(loading):
    """A button's way into a loading screen: through the level's ad break of that name."""
    return call("Canvas/AdBreaks/" + loading, "Show", cls="AdBreak")


def ad_breaks(last):
    """The level's ad calls, kept in one place for designers: LevelAds loads an interstitial when
    the level starts, and each AdBreak may put it (behind the ad framework's loading overlay)
    between the end of the level and its loading screen, as the cap on the ad manager allows."""
    names = ["Home", "Restart"] + ([] if last else ["Next"])
    return obj("AdBreaks", scripts=[script("LevelAds")], children=[
        obj(n, scripts=[script("AdBreak", then=[show("Canvas/Loading" + n)])]) for n in names])


# The panels that stop the driving, where the small banners show (the driving HUD has no room).
BANNER_PANELS = {"PausePanel", "LevelComplete", "LevelFailed", "Ending", "Loss"}


def with_panel_banners(o):
    if o["name"] in BANNER_PANELS:
        o["scripts"].append(script("PanelBanner"))
    for child in o.get("children", []):
        with_panel_banners(child)
    return o


def canvas(lesson_hints=None, race=False, last=False):
    kids = [drive_panel(lesson_hints), tutorial_panel(), ad_breaks(last)]
    if race:
        kids.append(race_panels())
    kids += [pause_panel(), complete_panel(last), failed_panel()]
    if last:
        kids.append(ending_panel())
    kids += [
             loading("LoadingHome", "FakeLoadingSceneHome", sceneName="MainMenuScene"),
             loading("LoadingRestart", "FakeLoadingSceneRestart")]
    if not last:
        kids.append(loading("LoadingNext", "FakeLoadingSceneNext"))
    return with_panel_banners(obj("Canvas", scripts=[script("Canvas")], children=kids))
