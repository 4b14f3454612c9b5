// The touch orbit: spin easing from the finger, its clamp, the idle orbit and the view easing on
// the camera that draws.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/input.h"
#include "platform/core/look.h"
#include "platform/core/time.h"
#include "util/weaponRotate.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Orbit : public ::testing::Test {
 protected:
  // Time scale and input are static and outlive a test, so they are reset here and again in
  // TearDown().
  void SetUp() override {
    rt::Time::setTimeScale(1);
    rt::Input::reset();
    rt::GameObject* root = engine.createObject("Vehicle");
    root->transform().setPosition({0, 0, 0});
    rig = engine.createObject("Rig");
    rig->transform().setPosition({0, 2, -10});
    orbit = rig->addComponent<weaponRotate>();
    orbit->vehicleRoot = root;
    main = engine.createObject("Main")->addComponent<rt::Camera>();
    // This is the camera whose view the tests expect to ease; the other gets a view of 70 so that
    // any easing of it would show.
    main->depth = 5;
    other = engine.createObject("Other")->addComponent<rt::Camera>();
    other->fieldOfView = 70;
  }
  void TearDown() override {
    rt::Input::reset();
    rt::Time::setTimeScale(1);
  }

  static void finger(rt::Touch::Phase phase, float dx) {
    rt::Touch t;
    t.phase = phase;
    t.delta = {dx, 0};
    rt::Input::setTouches({t});
  }
  // Degrees the rig turned about the vehicle in one frame, signed.
  double frameTurn() {
    rt::Vec3 a = rig->transform().position();
    engine.runFrame(kFrame);
    rt::Vec3 b = rig->transform().position();
    // The heading is the angle of the rig's place seen from the vehicle at the origin. atan2 jumps
    // between 180 and -180, so going from 179 to -179 gives -358, which is brought back to a turn
    // of 2.
    double before = std::atan2(a.x, a.z), after = std::atan2(b.x, b.z);
    double d = (after - before) * 180.0 / 3.14159265358979;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
  }

  rt::Engine engine;
  rt::GameObject* rig = nullptr;
  weaponRotate* orbit = nullptr;
  rt::Camera* main = nullptr;
  rt::Camera* other = nullptr;
};

TEST_F(Orbit, AFastSwipeSpinsNoFasterThanTwiceTheGainAFrame) {
  for (float dx : {400.0f, -400.0f}) {
    double fastest = 0;
    // A delta of 400 is clamped to 2, and the gain of 5 makes the goal 10 degrees a frame. The gap
    // shrinks by a factor of 0.95 each frame, so after 240 frames less than 0.0001 of it is left.
    for (int i = 0; i < 240; ++i) {
      finger(rt::Touch::Phase::Moved, dx);
      fastest = std::max(fastest, std::fabs(frameTurn()));
    }
    EXPECT_LE(fastest, 5 * 2 + 1e-3) << dx;
    EXPECT_NEAR(orbit->spinRate(), dx > 0 ? 10 : -10, 1e-3) << "it gets there";
    EXPECT_NEAR(std::fabs(frameTurn()), 10, 1e-2);
  }
  EXPECT_NEAR(rig->transform().position().y, 2, 1e-4) << "the orbit is about the vertical axis";
}

TEST_F(Orbit, SpinAndViewEaseByTheirRatesOfFrameTime) {
  struct Step {
    rt::Touch::Phase phase;
    int fingers;
    float dx;
    float spinAfter;  // degrees per frame
    float fovAfter;   // on the depth-5 camera, which starts at 60
  };
  // Spin closes 3/60 = 0.05 of its gap in a frame, the view 1/60. Spin therefore goes 0, 0.375,
  // 0.375, 0.36125, 0.3482 and the view 60, 59.833, 59.833, 59.836, 59.839.
  const float t = 3 * kFrame, u = kFrame;
  float spin1 = (5 * 1.5f) * t;                   // from 0 toward 7.5
  float fov1 = 60 + (50 - 60) * u;                // toward 50
  float spin2 = spin1;                            // a resting finger holds both
  float spin3 = spin2 + (5 * 0.02f - spin2) * t;  // no finger: toward the idle 0.1
  float fov3 = fov1 + (60 - fov1) * u;            // and the view back toward 60
  float spin4 = spin3 + (5 * 0.02f - spin3) * t;  // two fingers count as none
  float fov4 = fov3 + (60 - fov3) * u;
  const Step steps[] = {
      {rt::Touch::Phase::Moved, 1, 1.5f, spin1, fov1},
      {rt::Touch::Phase::Stationary, 1, 0, spin2, fov1},
      {rt::Touch::Phase::Moved, 0, 0, spin3, fov3},
      {rt::Touch::Phase::Moved, 2, 3, spin4, fov4},
  };
  int i = 0;
  for (const Step& s : steps) {
    std::vector<rt::Touch> touches(s.fingers);
    for (auto& f : touches) {
      f.phase = s.phase;
      f.delta = {s.dx, 0};
    }
    rt::Input::setTouches(touches);
    engine.runFrame(kFrame);
    EXPECT_NEAR(orbit->spinRate(), s.spinAfter, 1e-5) << "step " << i;
    EXPECT_NEAR(main->fieldOfView, s.fovAfter, 1e-4) << "step " << i;
    ++i;
  }
  EXPECT_FLOAT_EQ(other->fieldOfView, 70) << "only the camera that draws is eased";
}

TEST_F(Orbit, ADraggingFingerFirstClampsAWideViewToSixty) {
  main->fieldOfView = 75;
  finger(rt::Touch::Phase::Moved, 1);
  engine.runFrame(kFrame);
  // 75 is cut to 60 before the frame's easing, which gives 59.83; easing straight from 75 would
  // give 74.58.
  EXPECT_NEAR(main->fieldOfView, 60 + (50 - 60) * kFrame, 1e-4);
}

TEST_F(Orbit, LiftedFingerSettlesOnTheSlowIdleOrbitAndTheWideView) {
  // The view's gap of 10 shrinks by a factor of 59/60 a frame: 300 frames leave about 0.065, just
  // inside the 50.1 below. The 600 frames after the finger lifts leave about 0.0004 on the way
  // back to 60.
  for (int i = 0; i < 300; ++i) {
    finger(rt::Touch::Phase::Moved, 2);
    engine.runFrame(kFrame);
  }
  EXPECT_LT(main->fieldOfView, 50.1);
  rt::Input::setTouches({});
  for (int i = 0; i < 600; ++i) engine.runFrame(kFrame);
  EXPECT_NEAR(orbit->spinRate(), 0.1, 1e-4);
  EXPECT_NEAR(frameTurn(), 0.1, 1e-3);
  EXPECT_NEAR(main->fieldOfView, 60, 1e-3);
}

TEST_F(Orbit, AtTimeScaleZeroTheEasingStopsButTheOrbitKeepsTurning) {
  for (int i = 0; i < 30; ++i) {
    finger(rt::Touch::Phase::Moved, 2);
    engine.runFrame(kFrame);
  }
  const float spin = orbit->spinRate();
  const float fov = main->fieldOfView;
  ASSERT_GT(spin, 1);
  rt::Time::setTimeScale(0);
  rt::Input::setTouches({});
  // The spin is in degrees per frame and turns the rig unscaled by time, while the easing goes by
  // the scaled frame time, here 0. Lifting the finger therefore does not slow the orbit.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(frameTurn(), spin, 1e-2);
  EXPECT_FLOAT_EQ(orbit->spinRate(), spin);
  EXPECT_FLOAT_EQ(main->fieldOfView, fov);
}

}  // namespace
