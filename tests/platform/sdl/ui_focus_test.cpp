// The menus without a mouse: which buttons the focus ring visits and in what order, how it moves,
// and a walk through the real main menu into level 0 by keys alone.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/app.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/sdl/ui_focus.h"
#include "platform/store/prefs.h"
#include "probe.h"

namespace rt::desktop {
namespace {

using test::FrontProbe;

// A child of the canvas at (x, y) from the top-left corner, w x h, with the given scripts.
std::string element(const char* name, float x, float y, float w, float h, const char* scripts,
                    const std::string& children = "") {
  char layout[256];
  std::snprintf(
      layout, sizeof layout,
      R"({"class": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [%g, %g], "size": [%g, %g]})",
      x, -y, w, h);
  std::string s = std::string(R"({"name": ")") + name + R"(", "scripts": [)" + layout;
  if (*scripts) s += std::string(", ") + scripts;
  s += "]";
  if (!children.empty()) s += R"(, "children": [)" + children + "]";
  return s + "}";
}

constexpr const char* kBump =
    R"({"class": "Button", "onClick": [{"target": "Probe", "op": "bump"}]})";
constexpr const char* kBelt =
    R"({"class": "Button", "onClick": [{"target": "Probe", "op": "seatBeltDone"}]})";

std::string sceneOf(const std::string& canvasChildren) {
  return R"({"objects": [{"name": "Probe", "scripts": [{"class": "FrontProbe"}]},
    {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [)" +
         canvasChildren + "]}]}";
}

class FocusTest : public ::testing::Test {
 protected:
  Engine engine;
  std::vector<UiNode> nodes;
  UiFocus focus;

  void load(const std::string& children) {
    ASSERT_TRUE(engine.loadSceneText(sceneOf(children), "focus"));
    relayout();
  }
  void relayout() { layoutUi(engine, {1280, 720}, nodes); }
  std::vector<std::string> order() {
    std::vector<std::string> v;
    for (const UiNode* n : focusPanel(nodes).buttons) v.push_back(n->object->name());
    return v;
  }
  std::string at() {
    const UiNode* n = focus.focused(nodes);
    return n ? n->object->name() : "(none)";
  }
  FrontProbe& probe() { return *engine.find("Probe")->getComponent<FrontProbe>(); }
};

TEST_F(FocusTest, TheTopPanelsPressableButtonsAreVisitedInReadingOrder) {
  // A menu under a later popup: only the popup's buttons count. In the popup a row whose
  // buttons sit a little out of line still reads left to right; a button greyed out, one wholly
  // under a cover and one with no area are skipped, one partly covered still counts.
  std::string popup = element(
      "Popup", 200, 100, 880, 520, R"({"class": "Image"})",
      element("Right", 500, 60, 200, 60, kBump) + ", " + element("Left", 100, 70, 200, 60, kBump) +
          ", " + element("Below", 300, 300, 200, 60, kBump) + ", " +
          element("Grey", 600, 300, 100, 60, R"({"class": "Button", "interactable": false})") +
          ", " + element("Hidden", 100, 400, 100, 60, kBump) + ", " +
          element("Peeking", 300, 400, 200, 60, kBump) + ", " +
          element("PartCover", 350, 380, 300, 100, R"({"class": "Image"})") + ", " +
          element("Cover", 80, 380, 150, 100, R"({"class": "Image"})") + ", " +
          element("Flat", 700, 400, 100, 0, kBump));
  load(element("Menu", 0, 0, 1280, 720, R"({"class": "Image"})",
               element("Play", 540, 620, 200, 60, kBump)) +
       ", " + popup);
  EXPECT_EQ(order(), (std::vector<std::string>{"Left", "Right", "Below", "Peeking"}));
  FocusPanel p = focusPanel(nodes);
  ASSERT_TRUE(p.panel);
  EXPECT_EQ(p.panel->name(), "Popup");
  EXPECT_FALSE(p.driving);

  // Hiding the popup hands the focus back to the menu below.
  engine.find("Canvas/Popup")->setActive(false);
  relayout();
  EXPECT_EQ(order(), (std::vector<std::string>{"Play"}));

  // A screen with no buttons over everything (a loading screen) leaves nothing to press.
  load(element("Menu", 0, 0, 1280, 720, "", element("Play", 540, 620, 200, 60, kBump)) + ", " +
       element("Loading", 0, 0, 1280, 720, R"({"class": "Image"})"));
  EXPECT_EQ(focusPanel(nodes).panel, nullptr);
  EXPECT_FALSE(focus.move(nodes, FocusMove::Next));
  EXPECT_FALSE(focus.shown());
}

TEST_F(FocusTest, MovesFollowTheReadingOrderAndTheDirections) {
  // A 3 x 2 grid: A B C over D E F.
  std::string grid;
  const char* names[] = {"A", "B", "C", "D", "E", "F"};
  for (int i = 0; i < 6; ++i)
    grid += (i ? ", " : "") + element(names[i], 100.0f + 200.0f * static_cast<float>(i % 3),
                                      100.0f + 200.0f * static_cast<float>(i / 3), 120, 80, kBump);
  load(element("Grid", 0, 0, 1280, 720, "", grid));
  EXPECT_EQ(at(), "(none)");  // hidden until a key asks for it
  struct Step {
    FocusMove move;
    const char* to;
  } steps[] = {
      {FocusMove::Right, "A"},  // the first move only shows the ring
      {FocusMove::Right, "B"},    {FocusMove::Down, "E"}, {FocusMove::Left, "D"},
      {FocusMove::Up, "A"},       {FocusMove::Up, "A"},  // nothing above, nothing before
      {FocusMove::Previous, "F"},                        // wraps
      {FocusMove::Next, "A"},     {FocusMove::Down, "D"}, {FocusMove::Down, "E"},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(focus.move(nodes, s.move));
    EXPECT_EQ(at(), s.to);
  }
  EXPECT_TRUE(focus.press(nodes));
  EXPECT_EQ(probe().clicks, 1);

  // Shown for the first time with Previous, the ring starts at the end.
  UiFocus fresh;
  ASSERT_TRUE(fresh.move(nodes, FocusMove::Previous));
  EXPECT_EQ(fresh.focused(nodes)->object->name(), "F");
}

TEST_F(FocusTest, TheBackButtonIsFoundByItsName) {
  struct Case {
    const char* name;
    bool back;
  } cases[] = {
      {"BackButton", true},        {"CloseButton", true}, {"NoButton", true},  {"Close", true},
      {"CloseWindowButton", true}, {"Okay", false},       {"Backdrop", false}, {"Notice", false}};
  for (const Case& c : cases) {
    load(element(
        "Panel", 100, 100, 600, 400, R"({"class": "Image"})",
        element("Yes", 50, 50, 100, 60, kBelt) + ", " + element(c.name, 300, 50, 100, 60, kBump)));
    UiFocus f;
    EXPECT_EQ(f.back(nodes), c.back) << c.name;
    EXPECT_EQ(probe().clicks, c.back ? 1 : 0) << c.name;
    EXPECT_EQ(probe().belt, 0) << c.name;
  }
}

TEST_F(FocusTest, TheDrivingScreenIsTheOneWithPedalsAndHidesTheRingWhenItComesBack) {
  std::string drive = element(
      "Drive", 0, 0, 1280, 720, "",
      element("Pause", 1180, 20, 80, 80, kBump) + ", " + element("Belt", 20, 20, 80, 80, kBelt) +
          ", " +
          element(
              "Gas", 1100, 560, 140, 140,
              R"({"class": "PressArea", "onPress": [{"target": "Probe", "op": "pointerDown"}]})"));
  std::string pause = element("PausePanel", 0, 0, 1280, 720, R"({"class": "Image"})",
                              element("Resume", 540, 300, 200, 80, kBump));
  load(drive + ", " + R"({"name": "PausePanel", "active": false})");
  FocusPanel p = focusPanel(nodes);
  ASSERT_TRUE(p.panel);
  EXPECT_TRUE(p.driving);
  EXPECT_EQ(order(), (std::vector<std::string>{"Belt", "Pause"}));

  load(drive + ", " + pause);
  EXPECT_FALSE(focusPanel(nodes).driving);
  focus.sync(nodes);
  ASSERT_TRUE(focus.move(nodes, FocusMove::Down));
  EXPECT_EQ(at(), "Resume");
  engine.find("Canvas/PausePanel")->setActive(false);
  relayout();
  focus.sync(nodes);
  EXPECT_FALSE(focus.shown());  // arrows steer again; Enter presses nothing
  EXPECT_FALSE(focus.press(nodes));
}

// The real menu, as a player with a keyboard goes through it: Tab to a button and Enter, the
// same calls the front end makes for those keys.
class MenuWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::deleteAll();
    Assets::reload();
    App::headless().quitRequested = false;
  }

  Engine engine;
  std::vector<UiNode> nodes;
  UiFocus focus;

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(1.0 / 60);
    layoutUi(engine, {1280, 720}, nodes);
    focus.sync(nodes);
  }
  std::string focusedPath() {
    const UiNode* n = focus.focused(nodes);
    return n ? n->object->path() : "(none)";
  }
  // Tabs until the ring is on `path`; fails if a full round never gets there.
  ::testing::AssertionResult tabTo(const std::string& path) {
    const size_t round = focusPanel(nodes).buttons.size() + 1;
    std::string seen;
    for (size_t i = 0; i < round; ++i) {
      if (!focus.move(nodes, FocusMove::Next)) return ::testing::AssertionFailure() << "no buttons";
      if (focusedPath() == path) return ::testing::AssertionSuccess();
      seen += " " + focusedPath();
    }
    return ::testing::AssertionFailure() << path << " is not among" << seen;
  }
  bool enter() {
    bool clicked = focus.press(nodes);
    frames(2);
    return clicked;
  }
  bool live(const char* path) {
    GameObject* o = engine.find(path);
    return o && o->live();
  }
};

TEST_F(MenuWalk, FromTheMainMenuIntoLevelZeroByKeys) {
  Prefs::setString("userName", "Sam");
  ASSERT_TRUE(engine.loadSceneNow("MainMenuScene"));
  frames(3);
  // The daily reward may greet the player first; its own close button takes it away.
  for (int i = 0; i < 3 && !focusPanel(nodes).buttons.empty() &&
                  focusPanel(nodes).panel->path() != "Canvas/MainPanel";
       ++i) {
    ASSERT_TRUE(focus.back(nodes)) << "no way back from " << focusPanel(nodes).panel->path();
    frames(2);
  }
  ASSERT_EQ(focusPanel(nodes).panel->path(), "Canvas/MainPanel");

  ASSERT_TRUE(tabTo("Canvas/MainPanel/PlayButton"));
  ASSERT_TRUE(enter());
  ASSERT_TRUE(live("Canvas/CarSelection"));
  ASSERT_TRUE(tabTo("Canvas/CarSelection/SelectionCanvas/SelectButton"));
  ASSERT_TRUE(enter());
  ASSERT_TRUE(live("Canvas/ModeSelection"));
  ASSERT_TRUE(tabTo("Canvas/ModeSelection/CareerButton"));
  ASSERT_TRUE(enter());
  ASSERT_TRUE(live("Canvas/LevelSelection"));
  frames(7 * 60);  // the level buttons fly in
  // Level 0 is the first button in reading order: the ring starts there.
  focus.hide();
  ASSERT_TRUE(focus.move(nodes, FocusMove::Next));
  ASSERT_EQ(focusedPath(), "Canvas/LevelSelection/Levels/Level0");
  ASSERT_TRUE(enter());
  ASSERT_TRUE(live("Canvas/LevelSelection/StartButton"));
  ASSERT_TRUE(tabTo("Canvas/LevelSelection/StartButton"));
  ASSERT_TRUE(enter());
  for (int i = 0; i < 8 * 60 && engine.activeScene() != "T1_L0"; ++i) frames(1);
  ASSERT_EQ(engine.activeScene(), "T1_L0");
  frames(3);
  // In the level the driving screen is on top: the keys drive.
  FocusPanel p = focusPanel(nodes);
  ASSERT_TRUE(p.panel);
  EXPECT_EQ(p.panel->path(), "Canvas/Drive");
  EXPECT_TRUE(p.driving);
  EXPECT_FALSE(focus.shown());
}

}  // namespace
}  // namespace rt::desktop
