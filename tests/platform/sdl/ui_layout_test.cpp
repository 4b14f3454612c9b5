// Where the UI is drawn: each canvas fits its reference area into the window, rectangles nest,
// and the drawing order follows sortOrder and the tree.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdl/ui_layout.h"

namespace rt::desktop {
namespace {

TEST(CanvasScale, TheWholeReferenceAreaFitsTheWindow) {
  struct Case {
    Vec2 window;
    float scale;
  } cases[] = {
      {{1280, 720}, 1.0f},  {{2560, 1440}, 2.0f},
      {{1920, 1080}, 1.5f}, {{1280, 1024}, 1.0f},  // taller: width decides, the canvas grows taller
      {{640, 720}, 0.5f},   {{3000, 720}, 1.0f},
  };
  for (auto& c : cases)
    EXPECT_FLOAT_EQ(canvasScale({1280, 720}, c.window), c.scale) << c.window.x << "x" << c.window.y;
}

class LayoutTest : public ::testing::Test {
 protected:
  Engine engine;
  std::vector<UiNode> nodes;

  const UiNode* node(const std::string& name) const {
    for (auto& n : nodes)
      if (n.object->name() == name) return &n;
    return nullptr;
  }
  std::vector<std::string> order() const {
    std::vector<std::string> v;
    for (auto& n : nodes) v.push_back(n.object->name());
    return v;
  }
};

constexpr const char* kHud = R"({"objects": [
  {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Panel", "scripts": [
      {"class": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [24, -24], "size": [360, 220]},
      {"class": "Image"}], "children": [
      {"name": "Inset", "scripts": [
        {"class": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, -40]},
        {"class": "Label", "text": "hi"}]}]},
    {"name": "Start", "scripts": [
      {"class": "RectLayout", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "position": [-24, 24], "size": [220, 72]},
      {"class": "Button"}]},
    {"name": "Gone", "active": false, "scripts": [{"class": "Image"}]},
    {"name": "Plain", "scripts": [{"class": "Image", "enabled": false}]}]}]})";

TEST_F(LayoutTest, RectanglesAreAnchoredNestedAndScaledWithTheWindow) {
  ASSERT_TRUE(engine.loadSceneText(kHud, "hud"));
  layoutUi(engine, {2560, 1440}, nodes);  // twice the reference size
  const UiNode* panel = node("Panel");
  ASSERT_TRUE(panel);
  EXPECT_FLOAT_EQ(panel->rect.x, 48);
  EXPECT_FLOAT_EQ(panel->rect.y, 48);
  EXPECT_FLOAT_EQ(panel->rect.w, 720);
  EXPECT_FLOAT_EQ(panel->rect.h, 440);
  EXPECT_FLOAT_EQ(panel->scale, 2);
  const UiNode* inset = node("Inset");
  EXPECT_FLOAT_EQ(inset->rect.x, 48 + 20);
  EXPECT_FLOAT_EQ(inset->rect.y, 48 + 40);
  EXPECT_FLOAT_EQ(inset->rect.w, 720 - 40);
  EXPECT_FLOAT_EQ(inset->rect.h, 440 - 80);

  // A taller window: the canvas keeps its width, and what hangs from the bottom follows it.
  layoutUi(engine, {1280, 1024}, nodes);
  const UiNode* start = node("Start");
  EXPECT_FLOAT_EQ(start->rect.x, 1280 - 24 - 220);
  EXPECT_FLOAT_EQ(start->rect.y, 1024 - 24 - 72);
  EXPECT_FLOAT_EQ(node("Panel")->rect.y, 24);
}

TEST_F(LayoutTest, OnlyLiveElementsAndTheirSwitchedOnPartsAreLaidOut) {
  ASSERT_TRUE(engine.loadSceneText(kHud, "hud"));
  layoutUi(engine, {1280, 720}, nodes);
  EXPECT_FALSE(node("Gone"));
  ASSERT_TRUE(node("Plain"));
  EXPECT_EQ(node("Plain")->image, nullptr);
  EXPECT_NE(node("Panel")->image, nullptr);
  EXPECT_NE(node("Start")->button, nullptr);
  // An element without a layout fills its parent.
  EXPECT_FLOAT_EQ(node("Plain")->rect.w, 1280);
}

TEST_F(LayoutTest, CanvasesDrawBySortOrderAndTreesParentFirstLaterSiblingsOnTop) {
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
    {"name": "Popup", "scripts": [{"class": "Canvas", "sortOrder": 5}], "children": [
      {"name": "Dialog", "scripts": [{"class": "Image"}]}]},
    {"name": "Hud", "scripts": [{"class": "Canvas", "sortOrder": 0}], "children": [
      {"name": "Back", "scripts": [{"class": "Image"}], "children": [
        {"name": "Back child", "scripts": [{"class": "Label"}]}]},
      {"name": "Front", "scripts": [{"class": "Image"}]},
      {"name": "Inner canvas", "scripts": [{"class": "Canvas", "sortOrder": 99},
        {"class": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [10, 10]}]}]}]})",
                                   "order"));
  layoutUi(engine, {1280, 720}, nodes);
  EXPECT_EQ(order(), (std::vector<std::string>{"Hud", "Back", "Back child", "Front", "Inner canvas",
                                               "Popup", "Dialog"}));
  // A canvas inside another is an element of it, placed by its layout.
  EXPECT_FLOAT_EQ(node("Inner canvas")->rect.w, 10);
}

TEST_F(LayoutTest, AReferenceSizeThatMakesNoSenseIsReportedAndReplaced) {
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
    {"name": "Bad", "scripts": [{"class": "Canvas", "referenceSize": [0, 720]}], "children": [
      {"name": "Half", "scripts": [{"class": "RectLayout", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]}]}]}]})",
                                   "bad"));
  LogCapture log;
  layoutUi(engine, {1280, 720}, nodes);
  EXPECT_TRUE(log.contains("canvas \"Bad\": reference size must be positive", LogLevel::Error));
  ASSERT_TRUE(node("Half"));
  EXPECT_FLOAT_EQ(node("Half")->rect.w, 640);
}

// A prize wheel turned a quarter anticlockwise: it turns about its own centre, a label near its
// rim goes round with it, and what is not below it does not turn.
TEST_F(LayoutTest, TurnedElementsAndTheirChildrenTurnAboutTheElementsCentre) {
  constexpr const char* kWheel = R"({"objects": [
    {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
      {"name": "Wheel", "rotation": [0, 0, 90], "scripts": [
        {"class": "RectLayout", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [200, 200]},
        {"class": "Image"}], "children": [
        {"name": "Piece", "rotation": [0, 0, 360], "scripts": [
          {"class": "RectLayout", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "position": [80, 0], "size": [20, 20]},
          {"class": "Label", "text": "50"}]}]},
      {"name": "Button", "scripts": [
        {"class": "RectLayout", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "size": [100, 40]},
        {"class": "Button"}]}]}]})";
  ASSERT_TRUE(engine.loadSceneText(kWheel, "wheel"));
  layoutUi(engine, {1280, 720}, nodes);
  const UiNode* wheel = node("Wheel");
  const UiNode* piece = node("Piece");
  ASSERT_TRUE(wheel && piece && node("Button"));
  EXPECT_FALSE(node("Canvas")->turned);
  EXPECT_FALSE(node("Button")->turned);
  ASSERT_TRUE(wheel->turned);
  // The centre stays; its right edge's middle goes to the top edge's middle.
  Vec2 c = wheel->turn.apply({640, 360});
  EXPECT_NEAR(c.x, 640, 1e-3);
  EXPECT_NEAR(c.y, 360, 1e-3);
  Vec2 right = wheel->turn.apply({740, 360});
  EXPECT_NEAR(right.x, 640, 1e-3);
  EXPECT_NEAR(right.y, 260, 1e-3);
  // The piece, 80 to the right of the centre (a whole turn of its own changes nothing), ends up
  // 80 above it.
  ASSERT_TRUE(piece->turned);
  EXPECT_NEAR(piece->rect.x + piece->rect.w / 2, 720, 1e-3);
  Vec2 p = piece->turn.apply({720, 360});
  EXPECT_NEAR(p.x, 640, 1e-3);
  EXPECT_NEAR(p.y, 280, 1e-3);
}

}  // namespace
}  // namespace rt::desktop
