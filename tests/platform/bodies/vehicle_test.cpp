// The vehicle package and the traffic-light cycler as the game uses them.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/traffic/traffic_lights.h"
#include "platform/vehicle/handling.h"
#include "platform/vehicle/vehicle.h"

namespace rt {
namespace {

// Gives each test a fresh engine with a flat plane and one Car0, already settled on its springs.
// Tests drive the car through the static Input, as a player would, run game time in 0.02 s frames
// and then read the car's position, speed or steering.
class Vehicles : public ::testing::Test {
 protected:
  Engine engine;
  // Declared after the engine it refers to, so it is destroyed before it.
  EngineSystems systems{engine};
  CarController* car = nullptr;

  void SetUp() override {
    // Input is static and outlives the engine, and some tests end with the throttle held or an
    // axis set. Without this reset the next car would start under those inputs.
    Input::reset();
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Ground", "scripts": [{"class": "PlaneCollider"}]},
        {"name": "Car", "template": "Car0"}]})",
                                     "flat road"));
    car = engine.findFirst<CarController>();
    ASSERT_NE(car, nullptr);
    engine.runFor(1.0, 0.02);  // settle on the springs
  }
  // Distance driven, as the car starts out facing +z and the test that reads this does not steer.
  float z() const { return car->transform().position().z; }
};

// The throttle stays held throughout, so each stretch differs only in what the car allows. Both
// standstill checks compare with the same z0, so creep over the whole 4 s has to stay within 5 cm.
TEST_F(Vehicles, EngineOffOrNoControlMeansNoDrivingUnderThrottle) {
  Input::setHeld("throttle", true);
  float z0 = z();
  engine.runFor(2.0, 0.02);
  EXPECT_NEAR(z(), z0, 0.05f) << "engine off";
  car->startEngine();
  car->canControl = false;
  engine.runFor(2.0, 0.02);
  EXPECT_NEAR(z(), z0, 0.05f) << "may not be controlled";
  car->canControl = true;
  engine.runFor(3.0, 0.02);
  EXPECT_GT(z(), z0 + 5);
  // Speed in km/h: the distance covered in one more second, as km/h, matches what it reads.
  float before = z();
  float reads = car->speed();
  engine.runFor(0.2, 0.02);
  // Metres over 0.2 s give m/s, and 3.6 turns that into km/h: 2 m is 10 m/s, or 36 km/h.
  float measured = (z() - before) / 0.2f * 3.6f;
  // The reading is from the start of the stretch and the measurement is its mean, with the car
  // still under throttle, hence the slack: at 36 km/h it is 4.6 km/h.
  EXPECT_NEAR(reads, measured, measured * 0.1f + 1);
  EXPECT_GT(reads, 20.0f);
}

TEST_F(Vehicles, SteeringModePicksTheSteeringInput) {
  car->startEngine();
  Input::setHeld("throttle", true);
  MobileControls::setMode(1);  // gyro: only the tilt axis (and the keyboard) steer
  Input::setAxis("wheel", 1);
  engine.runFor(3.0, 0.02);
  EXPECT_NEAR(car->transform().position().x, 0.0f, 0.3f);
  // The wheel axis is still at 1 and has moved the car less than 0.3 m sideways, so the turn that
  // follows comes from the tilt.
  Input::setAxis("tilt", 1);
  engine.runFor(2.0, 0.02);
  EXPECT_GT(car->transform().position().x, 1.0f) << "positive steering turns towards +x";
  // The mode is set by a static call, not on this fixture's car, so the test leaves 2 behind for
  // those that follow.
  MobileControls::setMode(2);
}

TEST_F(Vehicles, KeysTurnTheWheelsOverAFractionOfASecondAndTheyComeBackByThemselves) {
  car->startEngine();
  Input::setAxis("steer", 1);
  engine.runFor(0.06, 0.02);
  EXPECT_GT(car->appliedSteer(), 0.05f);
  EXPECT_LT(car->appliedSteer(), 0.4f) << "a key does not put the wheels on full lock at once";
  engine.runFor(0.4, 0.02);
  EXPECT_NEAR(car->appliedSteer(), 1.0f, 1e-3f) << "full lock well inside half a second";
  Input::setAxis("steer", 0);
  // The wheels are still off centre after 0.1 s and back by 0.3 s, which bounds the return from
  // both sides.
  engine.runFor(0.1, 0.02);
  EXPECT_GT(car->appliedSteer(), 0.2f);
  engine.runFor(0.2, 0.02);
  EXPECT_NEAR(car->appliedSteer(), 0.0f, 1e-3f) << "let go, the wheels centre themselves";
  Input::setAxis("steer", 0);
}

TEST_F(Vehicles, FullLockIsCutAtSpeedAndTheClosedThrottleBrakes) {
  car->startEngine();
  EXPECT_FLOAT_EQ(car->steerLimitDeg(), car->maxSteerAngle) << "standing: the whole lock";
  Input::setHeld("throttle", true);
  while (car->speed() < 80 && Time::time() < 60) engine.runFor(0.1, 0.02);
  // The loop also ends at 60 s of game time, and the checks below mean nothing for a car that
  // never got to 80.
  ASSERT_GE(car->speed(), 80.0f);
  EXPECT_LT(car->steerLimitDeg(), 8.0f) << "full lock at 80 km/h would spin the car";
  // Held at speed, full lock turns the car without it sliding round.
  Input::setAxis("steer", 1);
  engine.runFor(1.0, 0.02);
  // This speed is signed along the car's nose, so a car that had spun would read low or negative.
  EXPECT_GT(car->forwardSpeedKmh(), 60.0f) << "still rolling forwards, not spun";
  Input::setAxis("steer", 0);
  Input::setHeld("throttle", false);
  // Rolling with the throttle closed slows more than the air and the tyres alone do.
  engine.runFor(1.0, 0.02);
  // Read a second after the steering and throttle were let go, so that straightening up is not
  // counted as slowing.
  float rolling = car->speed();
  engine.runFor(2.0, 0.02);
  float inGear = rolling - car->speed();
  // With the engine stopped, the same 2 s measurement shows what the car loses without engine
  // braking.
  car->stopEngine();
  rolling = car->speed();
  engine.runFor(2.0, 0.02);
  float outOfGear = rolling - car->speed();
  EXPECT_GT(inGear, outOfGear * 1.5f);
}

TEST_F(Vehicles, ReverseIsSlowAndTheBoostIsABoundedExtra) {
  car->startEngine();
  Input::setHeld("brake", true);  // standing: the brake key drives backwards
  engine.runFor(8.0, 0.02);
  EXPECT_LT(car->forwardSpeedKmh(), -15.0f);
  EXPECT_GE(car->forwardSpeedKmh(), -car->reverseMaxKmh - 1);
  Input::setHeld("brake", false);
  // These ask for the force directly and drive nothing. If the plain force at 30 were 5000, the
  // boosted one would have to lie between 6000 and 8000.
  EXPECT_GT(car->driveForceAt(30, true), car->driveForceAt(30, false) * 1.2f);
  EXPECT_LT(car->driveForceAt(30, true), car->driveForceAt(30, false) * 1.6f);
  EXPECT_LT(car->driveForceAt(140, false), car->driveForceAt(20, false) * 0.8f)
      << "the engine's power runs out towards the top speed";
}

// The catalogue's cars: a school car each, and they differ as the showroom's bars say.
TEST(Handling, EveryCarIsALearnersCarAndFollowsItsRatings) {
  struct Rated {
    const char* model;
    float acceleration, handling, grip, topSpeed;
  };
  const Rated cars[] = {{"Car0", 6.0f, 7.0f, 6.5f, 5.5f}, {"Car1", 6.5f, 7.0f, 7.0f, 6.5f},
                        {"Car2", 7.0f, 5.5f, 7.5f, 6.5f}, {"Car3", 8.0f, 8.0f, 7.5f, 8.0f},
                        {"Car4", 7.5f, 6.5f, 8.5f, 7.5f}, {"Car5", 9.0f, 9.0f, 8.5f, 9.5f}};
  // Filled in the order of cars, so one index serves both. The ASSERT in the loop ends the test on
  // a failed measurement, so the comparisons below never meet a gap.
  std::vector<HandlingFigures> f;
  for (const Rated& c : cars) {
    SCOPED_TRACE(c.model);
    HandlingFigures h = measureHandling(c.model);
    ASSERT_TRUE(h.ok);
    // These bands hold for each car whatever its ratings; the pairwise checks further down order
    // the cars within them.
    EXPECT_GE(h.to50, 4.0f);
    EXPECT_LE(h.to50, 5.2f);
    EXPECT_GE(h.to100, 11.0f);
    EXPECT_LE(h.to100, 13.0f);
    EXPECT_GE(h.topKmh, 135.0f);
    EXPECT_LE(h.topKmh, 165.0f);
    EXPECT_GT(h.boostTopKmh, h.topKmh + 5);
    EXPECT_LE(h.boostTopKmh, h.topKmh + 20);
    EXPECT_LE(h.reverseKmh, 21.0f);
    EXPECT_LE(h.stop50, 13.0f) << "about three car lengths from 50 km/h";
    EXPECT_GE(h.stop50, 8.0f);
    EXPECT_GE(h.turningCircle, 8.0f);
    EXPECT_LE(h.turningCircle, 12.0f);
    f.push_back(h);
  }
  // A better bar never means a worse figure.
  const size_t n = f.size();
  // Goes through ordered pairs, so whichever car has the better bar gets its turn as a. Equal bars
  // ask for nothing: Car1 and Car2 both have 6.5 for top speed. Car2, lowest in handling at 5.5,
  // must have the widest turning circle of the six.
  for (size_t a = 0; a < n; ++a)
    for (size_t b = 0; b < n; ++b) {
      SCOPED_TRACE(std::string(cars[a].model) + " against " + cars[b].model);
      if (cars[a].acceleration > cars[b].acceleration) {
        EXPECT_LT(f[a].to100, f[b].to100);
      }
      if (cars[a].topSpeed > cars[b].topSpeed) {
        EXPECT_GT(f[a].topKmh, f[b].topKmh);
      }
      if (cars[a].grip > cars[b].grip) {
        EXPECT_LT(f[a].stop50, f[b].stop50);
      }
      if (cars[a].handling > cars[b].handling) {
        EXPECT_LT(f[a].turningCircle, f[b].turningCircle);
      }
    }
}

// One cycle is 8 + 2 + 8 = 18 s: green until 8, yellow until 10, red until 18. A phase of 10
// therefore starts the second set on red.
TEST(TrafficLights, LampsCycleInGameTimeWithTheirOwnPhase) {
  Engine engine;
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "G"}, {"name": "Y"}, {"name": "R"}, {"name": "G2"}, {"name": "Y2"}, {"name": "R2"},
      {"name": "A", "scripts": [{"class": "TrafficLightCycler", "steps": [
          {"lamp": "G", "duration": 8}, {"lamp": "Y", "duration": 2}, {"lamp": "R", "duration": 8}]}]},
      {"name": "B", "scripts": [{"class": "TrafficLightCycler", "phase": 10, "steps": [
          {"lamp": "G2", "duration": 8}, {"lamp": "Y2", "duration": 2}, {"lamp": "R2", "duration": 8}]}]}]})",
                                   "junction"));
  // Joins the letters of all lit lamps, so comparing with a single letter also checks that the
  // other two are off.
  auto lit = [&](const char* a, const char* b, const char* c) {
    return std::string(engine.find(a)->activeSelf() ? "G" : "") +
           (engine.find(b)->activeSelf() ? "Y" : "") + (engine.find(c)->activeSelf() ? "R" : "");
  };
  // This first short frame puts the later readings just past a change, at 8.02 s and 10.02 s,
  // instead of right on it.
  engine.runFrame(0.02);
  EXPECT_EQ(lit("G", "Y", "R"), "G");
  EXPECT_EQ(lit("G2", "Y2", "R2"), "R") << "10 s into its cycle";
  engine.runFor(8.0, 0.02);
  EXPECT_EQ(lit("G", "Y", "R"), "Y");
  engine.runFor(2.0, 0.02);
  EXPECT_EQ(lit("G", "Y", "R"), "R");
  Time::setTimeScale(0);
  // Had these 30 s counted, the cycle would stand at 40.02 s, which is 4.02 s into its third round
  // and green.
  engine.runFor(30.0, 0.1);
  EXPECT_EQ(lit("G", "Y", "R"), "R") << "stands still at time scale 0";
  Time::setTimeScale(1);
  // From 10.02 s this leads to 18.02 s, just past the wrap back to green.
  engine.runFor(8.0, 0.02);
  EXPECT_EQ(lit("G", "Y", "R"), "G");
}

}  // namespace
}  // namespace rt
