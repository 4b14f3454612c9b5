// Keys and pad buttons do what the on-screen controls do, and hold the input buttons the scripts
// read; a mouse drag on the empty screen is a finger.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/sdl/controls.h"
#include "platform/ui/ui.h"
#include "probe.h"

namespace rt::desktop {
namespace {

using test::FrontProbe;

// Each control names the probe method it calls, and the tests read the probe's counts to learn
// which control was worked. Other stands first on the canvas as a decoy: a lookup that took the
// first button, not the one bound to the wanted op, would fail the check that `other` stays 0.
constexpr const char* kControls = R"({"objects": [
  {"name": "Probe", "scripts": [{"class": "FrontProbe"}]},
  {"name": "Canvas", "scripts": [{"class": "Canvas"}], "children": [
    {"name": "Other", "scripts": [{"class": "Button", "onClick": [{"target": "Probe", "op": "otherButton"}]}]},
    {"name": "Belt", "scripts": [{"class": "Button", "onClick": [{"target": "Probe", "op": "seatBeltDone"}]}]},
    {"name": "Pause", "scripts": [{"class": "Button", "onClick": [{"target": "Probe", "op": "Pause"}]}]},
    {"name": "Brake", "scripts": [{"class": "PressArea",
      "onPress": [{"target": "Probe", "op": "pointerDown"}], "onRelease": [{"target": "Probe", "op": "pointerUp"}]}]},
    {"name": "Boost", "scripts": [{"class": "PressArea",
      "onPress": [{"target": "Probe", "op": "mouseDown"}], "onRelease": [{"target": "Probe", "op": "mouseUp"}]}]}]}]})";

// Key and pad events go into `controls` and come out in two places: calls on the probe through the
// scene's controls, and the state in Input. gtest builds a new fixture for each test, so no held
// key or count carries over. `probe` points into the engine's scene and is good only while that
// scene is loaded.
class ControlsTest : public ::testing::Test {
 protected:
  Engine engine;
  Controls controls;
  FrontProbe* probe = nullptr;

  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test goes on with a null `probe`.
    ASSERT_TRUE(engine.loadSceneText(kControls, "controls"));
    probe = engine.find("Probe")->getComponent<FrontProbe>();
  }
  // Sends one key event and ends the frame with apply, so a test can read Input straight
  // afterwards. `mod` counts for presses only.
  void key(SDL_Keycode k, bool down, uint16_t mod = KMOD_NONE) {
    if (down)
      controls.keyDown(engine, k, mod);
    else
      controls.keyUp(engine, k);
    controls.apply();
  }
};

TEST_F(ControlsTest, TapKeysClickTheBoundButtonOnceAndHoldTheirInput) {
  key(SDLK_b, true);
  EXPECT_EQ(probe->belt, 1);
  EXPECT_EQ(probe->other, 0);
  EXPECT_TRUE(Input::held("seatbelt"));
  key(SDLK_b, true);  // a second press without a release is the key held, not a new tap
  EXPECT_EQ(probe->belt, 1);
  key(SDLK_b, false);
  EXPECT_FALSE(Input::held("seatbelt"));
  key(SDLK_ESCAPE, true);
  EXPECT_EQ(probe->pauses, 1);
  EXPECT_TRUE(Input::held("pause"));
}

// Unlike a tap, a held key has two ends: onPress as it goes down and onRelease as it comes up,
// each counted once.
TEST_F(ControlsTest, HoldKeysPressTheBoundAreaUntilLetGo) {
  key(SDLK_SPACE, true);
  EXPECT_EQ(probe->down, 1);
  EXPECT_TRUE(engine.find("Canvas/Brake")->getComponent<PressArea>()->pressed());
  EXPECT_TRUE(Input::held("handbrake"));
  key(SDLK_SPACE, false);
  EXPECT_EQ(probe->up, 1);
  EXPECT_FALSE(Input::held("handbrake"));

  key(SDLK_n, true);
  // No key-up for N ever arrives here, so releaseAll has to do both halves itself: send the area
  // its release and drop the held input, which the next apply shows.
  controls.releaseAll(engine);  // the window lost focus mid-boost
  controls.apply();
  EXPECT_EQ(probe->boostDown, 1);
  EXPECT_EQ(probe->boostUp, 1);
  EXPECT_FALSE(Input::held("boost"));
}

// The scene's control and the input button are separate outputs of one key. Hiding the control
// stops the first and must not stop the second.
TEST_F(ControlsTest, HiddenControlsAreLeftAloneButTheInputStillHolds) {
  engine.find("Canvas/Belt")->setActive(false);
  engine.find("Canvas/Brake")->setActive(false);
  key(SDLK_b, true);
  key(SDLK_SPACE, true);
  EXPECT_EQ(probe->belt, 0);
  EXPECT_EQ(probe->down, 0);
  EXPECT_TRUE(Input::held("seatbelt"));
  EXPECT_TRUE(Input::held("handbrake"));
}

// Each row gives the keys, stick and trigger, then what Input must show. A stick at 0.5 steers by
// 0.5, while 0.1 gives 0. The trigger differs: at 0.1 it does not hold the throttle button, yet
// the axis still passes on 0.1.
TEST_F(ControlsTest, SteeringAndPedalsFromKeysAndPad) {
  struct Case {
    bool left, right;
    float stick, rightTrigger;
    float steer;
    bool throttle;
    float throttleAxis;
  } cases[] = {
      {true, false, 0, 0, -1, false, 0},       {false, true, 0, 0, 1, false, 0},
      {true, true, 0.8f, 0, 0, false, 0},  // both keys: straight on, whatever the stick says
      {false, false, 0.5f, 0, 0.5f, false, 0}, {false, false, 0.1f, 0, 0, false, 0},  // dead zone
      {false, false, 0, 0.6f, 0, true, 0.6f},  {false, false, 0, 0.1f, 0, false, 0.1f},
  };
  for (auto& c : cases) {
    // Without this the A key of the first row would still be down in the second, and the two keys
    // together would steer 0 where 1 is expected.
    controls.releaseAll(engine);
    if (c.left) controls.keyDown(engine, SDLK_a, 0);
    if (c.right) controls.keyDown(engine, SDLK_RIGHT, 0);
    controls.padAxis(SDL_CONTROLLER_AXIS_LEFTX, c.stick);
    controls.padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.rightTrigger);
    controls.apply();
    EXPECT_FLOAT_EQ(Input::axis("steer"), c.steer) << c.left << c.right << c.stick;
    EXPECT_EQ(Input::held("throttle"), c.throttle) << c.rightTrigger;
    EXPECT_FLOAT_EQ(Input::axis("throttle"), c.throttleAxis);
  }
  controls.releaseAll(engine);
  key(SDLK_w, true);
  EXPECT_TRUE(Input::held("throttle"));
  // A key has no travel, so it counts as a pedal pressed all the way.
  EXPECT_FLOAT_EQ(Input::axis("throttle"), 1);
}

TEST_F(ControlsTest, PadButtonsShareTheMap) {
  controls.padButton(engine, SDL_CONTROLLER_BUTTON_X, true);
  controls.padButton(engine, SDL_CONTROLLER_BUTTON_A, true);
  controls.apply();
  EXPECT_EQ(probe->belt, 1);
  EXPECT_EQ(probe->down, 1);
  // The key and the pad hold the same control: it lets go when both have.
  controls.keyDown(engine, SDLK_SPACE, 0);
  // Space still holds the brake, so `up` stays 0 until keyUp below. Both counts are read without
  // an apply: the release reaches the scene from the event itself.
  controls.padButton(engine, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(probe->up, 0);
  controls.keyUp(engine, SDLK_SPACE);
  EXPECT_EQ(probe->up, 1);
}

// A lookup takes the key and its modifiers and gives null when nothing is bound, hence the asserts
// before the pointers are followed. Two keys may share a kind, as Alt+Enter and F11 do, but no two
// rows may share a key.
TEST(KeyMap, WindowKeysAndAltEnter) {
  ASSERT_TRUE(bindingForKey(SDLK_F1, 0));
  EXPECT_EQ(bindingForKey(SDLK_F1, 0)->kind, ControlKind::Inspector);
  EXPECT_EQ(bindingForKey(SDLK_RETURN, 0), nullptr);  // Enter alone is nobody's
  ASSERT_TRUE(bindingForKey(SDLK_RETURN, KMOD_LALT));
  EXPECT_EQ(bindingForKey(SDLK_RETURN, KMOD_LALT)->kind, ControlKind::Fullscreen);
  EXPECT_EQ(bindingForKey(SDLK_F11, 0)->kind, ControlKind::Fullscreen);
  EXPECT_EQ(bindingForKey(SDLK_h, 0)->kind, ControlKind::Help);
  // One key, one meaning.
  for (auto& a : kKeyMap)
    for (auto& b : kKeyMap)
      if (&a != &b) {
        EXPECT_NE(a.key, b.key) << a.keys << " / " << b.keys;
        // Rows without a pad button all carry INVALID, so that value may repeat.
        if (a.pad != SDL_CONTROLLER_BUTTON_INVALID) {
          EXPECT_NE(a.pad, b.pad) << a.keys;
        }
      }
}

// Each apply stands for one frame and takes the window's height, since the mouse counts y down
// from the top and a touch counts it up from the bottom: 720 - 100 = 620.
TEST(MouseTouch, ADragIsOneFingerFromTheBottomLeft) {
  Engine engine;  // clears the input
  MouseTouch touch;
  auto phase = [] { return Input::touches().at(0).phase; };
  touch.press({100, 100});
  touch.apply(720);
  ASSERT_EQ(Input::touches().size(), 1u);
  EXPECT_EQ(phase(), Touch::Phase::Began);
  EXPECT_EQ(Input::touches()[0].position, (Vec2{100, 620}));
  touch.move({104, 98});
  touch.move({110, 90});  // moves within one frame add up
  touch.apply(720);
  EXPECT_EQ(phase(), Touch::Phase::Moved);
  // From (100, 100) to (110, 90) is 10 right and 10 up the window, so y changes sign and the delta
  // is (10, 10).
  EXPECT_EQ(Input::touches()[0].delta, (Vec2{10, 10}));
  touch.apply(720);
  EXPECT_EQ(phase(), Touch::Phase::Stationary);
  touch.release({110, 90});
  touch.apply(720);
  EXPECT_EQ(phase(), Touch::Phase::Ended);
  touch.apply(720);
  EXPECT_TRUE(Input::touches().empty());

  // A click shorter than a frame still begins and ends.
  touch.press({5, 5});
  touch.release({5, 5});
  touch.apply(720);
  // The release is already in, but it waits for the next apply, so a script that looks once a
  // frame sees both phases.
  EXPECT_EQ(phase(), Touch::Phase::Began);
  touch.apply(720);
  EXPECT_EQ(phase(), Touch::Phase::Ended);
}

}  // namespace
}  // namespace rt::desktop
