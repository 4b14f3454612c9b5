// The pointer and the keyboard on the game's UI, through the elements' own operations.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/sdl/ui_input.h"
#include "probe.h"

namespace rt::desktop {
namespace {

using test::FrontProbe;

// Rectangles, in a 1280 x 720 window (top-left origin):
//   Go       x 100..300, y 100..180, with a child label sticking out to y 220
//   Off      x 400..600, y 100..180, not interactable
//   Covered  x 700..900, y 100..180, under the Cover panel
//   Ghost    x 100..300, y 100..180 over Go, fully transparent
//   Brake    x 100..300, y 300..400
//   Volume   x 400..800, y 300..340 (0..10, whole numbers)
//   Name     x 100..500, y 500..550 (at most 8 bytes)
//   List     x 1200..1220, y 100..500 (a vertical bar, handle a quarter long)
constexpr const char* kScene = R"({"objects": [
  {"name": "Probe", "scripts": [{"class": "FrontProbe"}]},
  {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Go", "scripts": [%L(100, 100, 200, 80), {"class": "Button", "onClick": [{"target": "Probe", "op": "bump"}]}],
     "children": [{"name": "Caption", "scripts": [
       {"class": "RectLayout", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1], "size": [0, 40]},
       {"class": "Label", "text": "Go"}]}]},
    {"name": "Off", "scripts": [%L(400, 100, 200, 80), {"class": "Button", "interactable": false, "onClick": [{"target": "Probe", "op": "bump"}]}]},
    {"name": "Covered", "scripts": [%L(700, 100, 200, 80), {"class": "Button", "onClick": [{"target": "Probe", "op": "bump"}]}]},
    {"name": "Cover", "scripts": [%L(650, 50, 300, 200), {"class": "Image", "color": [0, 0, 0, 0.5]}]},
    {"name": "Ghost", "scripts": [%L(100, 100, 200, 80), {"class": "Image", "color": [1, 1, 1, 0]}]},
    {"name": "Brake", "scripts": [%L(100, 300, 200, 100), {"class": "PressArea",
      "onPress": [{"target": "Probe", "op": "pointerDown"}], "onRelease": [{"target": "Probe", "op": "pointerUp"}]}]},
    {"name": "Volume", "scripts": [%L(400, 300, 400, 40), {"class": "Slider", "maxValue": 10, "wholeNumbers": true,
      "onValueChanged": [{"target": "Probe", "op": "setValue"}]}]},
    {"name": "Name", "scripts": [%L(100, 500, 400, 50), {"class": "TextInput", "characterLimit": 8,
      "onEndEdit": [{"target": "Probe", "op": "setName"}]}]},
    {"name": "List", "scripts": [%L(1200, 100, 20, 400), {"class": "ScrollBar", "size": 0.25}]}]}]})";

// A layout from the top-left corner of a 1280 x 720 canvas.
std::string scene() {
  std::string s = kScene;
  for (size_t at; (at = s.find("%L(")) != std::string::npos;) {
    size_t end = s.find(')', at);
    float v[4];
    std::sscanf(s.substr(at + 3, end - at - 3).c_str(), "%f, %f, %f, %f", &v[0], &v[1], &v[2],
                &v[3]);
    char buf[256];
    std::snprintf(
        buf, sizeof buf,
        R"({"class": "RectLayout", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [%g, %g], "size": [%g, %g]})",
        v[0], -v[1], v[2], v[3]);
    s.replace(at, end - at + 1, buf);
  }
  return s;
}

class UiInputTest : public ::testing::Test {
 protected:
  Engine engine;
  UiInput input;
  std::vector<UiNode> nodes;
  FrontProbe* probe = nullptr;

  void SetUp() override {
    ASSERT_TRUE(engine.loadSceneText(scene(), "ui"));
    probe = engine.find("Probe")->getComponent<FrontProbe>();
    relayout();
  }
  void relayout() { layoutUi(engine, {1280, 720}, nodes); }
  bool down(float x, float y) { return input.pointerDown(nodes, {x, y}); }
  void move(float x, float y) { input.pointerMove(nodes, {x, y}); }
  void up(float x, float y) { input.pointerUp(nodes, {x, y}); }
  template <class T>
  T* get(const char* path) {
    return engine.find(path)->getComponent<T>();
  }
};

TEST_F(UiInputTest, AClickIsAPressAndAReleaseOnTheSameButton) {
  EXPECT_TRUE(down(150, 140));
  up(160, 150);
  EXPECT_EQ(probe->clicks, 1);
  // Sliding off before letting go cancels, as does arriving from elsewhere.
  down(150, 140);
  move(500, 600);
  up(500, 600);
  down(500, 600);
  up(150, 140);
  EXPECT_EQ(probe->clicks, 1);
  // The label below the button belongs to it.
  down(200, 200);
  up(200, 200);
  EXPECT_EQ(probe->clicks, 2);
}

TEST_F(UiInputTest, WhatCannotBeClickedIsNot) {
  EXPECT_TRUE(down(500, 140));  // greyed out: the press is the UI's, the click nobody's
  up(500, 140);
  EXPECT_TRUE(down(800, 140));  // a half-transparent panel lies over this one
  up(800, 140);
  EXPECT_EQ(probe->clicks, 0);
  EXPECT_FALSE(down(640, 650));  // empty screen: the game's, as a touch
  up(640, 650);
  engine.find("Canvas/Go")->setActive(false);
  relayout();
  EXPECT_FALSE(down(150, 140));  // a hidden button is not there at all
  up(150, 140);
  EXPECT_EQ(probe->clicks, 0);
}

TEST_F(UiInputTest, APressAreaIsHeldWhileThePointerIsDown) {
  down(150, 350);
  EXPECT_TRUE(get<PressArea>("Canvas/Brake")->pressed());
  EXPECT_EQ(probe->down, 1);
  move(900, 700);  // held on, even off the pedal
  EXPECT_EQ(probe->up, 0);
  up(900, 700);
  EXPECT_FALSE(get<PressArea>("Canvas/Brake")->pressed());
  EXPECT_EQ(probe->up, 1);
}

TEST_F(UiInputTest, ASliderFollowsTheDragAndTellsItsBindings) {
  down(500, 320);  // a quarter along: 2.5, rounded to whole numbers
  EXPECT_FLOAT_EQ(get<Slider>("Canvas/Volume")->value(), 3);
  move(1000, 320);  // past the end
  EXPECT_FLOAT_EQ(probe->value, 10);
  move(1100, 320);  // no change, no call
  up(1100, 320);
  EXPECT_EQ(probe->changes, 2);
}

TEST_F(UiInputTest, ATextInputTakesTypingUntilEnterOrAPressElsewhere) {
  down(200, 520);
  up(200, 520);
  ASSERT_TRUE(input.typing());
  input.textTyped("Zo");
  input.textTyped("\xC3\xAB");  // ë, two bytes
  EXPECT_EQ(get<TextInput>("Canvas/Name")->text(), "Zo\xC3\xAB");
  input.editKey(EditKey::Backspace);  // the whole letter goes
  EXPECT_EQ(input.editText(), "Zo");
  input.textTyped("e Smith");  // would make 9 bytes: refused
  input.textTyped("e");
  EXPECT_TRUE(input.editKey(EditKey::Enter));
  EXPECT_FALSE(input.typing());
  EXPECT_EQ(probe->name, "Zoe");

  down(200, 520);
  input.textTyped("!");
  down(640, 650);  // pressing elsewhere commits too
  EXPECT_FALSE(input.typing());
  EXPECT_EQ(probe->name, "Zoe!");
  EXPECT_FALSE(input.editKey(EditKey::Enter));  // nothing has focus
}

TEST_F(UiInputTest, AScrollBarFollowsItsHandle) {
  ScrollBar* bar = get<ScrollBar>("Canvas/List");
  down(1210, 105);  // near the top of the track: the handle's middle comes there
  EXPECT_FLOAT_EQ(bar->value(), 1);
  ScreenRect handle = scrollHandleRect(*bar, {1200, 100, 20, 400});
  EXPECT_FLOAT_EQ(handle.y, 100);
  move(1210, 300);  // held by its middle, dragged down half its free travel of 300
  EXPECT_NEAR(bar->value(), 0.5f, 1e-4f);
  up(1210, 300);
}

}  // namespace
}  // namespace rt::desktop
