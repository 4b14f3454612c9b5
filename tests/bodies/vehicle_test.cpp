// The vehicle package and the traffic-light cycler as the game uses them.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/traffic/traffic_lights.h"
#include "platform/vehicle/vehicle.h"

namespace rt {
namespace {

// Puts a car on a flat plane and lets the tests judge it by how far it moves along z and x. The
// systems are built from the engine, so the engine must be declared first. Held inputs are static
// state, hence the reset before each scene.
class Vehicles : public ::testing::Test {
 protected:
  Engine engine;
  EngineSystems systems{engine};
  CarController* car = nullptr;

  void SetUp() override {
    Input::reset();
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Ground", "scripts": [{"class": "PlaneCollider"}]},
        {"name": "Car", "template": "Car0"}]})",
                                     "flat road"));
    car = engine.findFirst<CarController>();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use car without
    // checking it again.
    ASSERT_NE(car, nullptr);
    engine.runFor(1.0, 0.02);  // settle on the springs
  }
  float z() const { return car->transform().position().z; }
};

// The throttle stays held throughout and one condition changes at a time: engine off, then engine
// on without control, then both granted. Only the last may move the car.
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
  // Metres over the 0.2 s window give m/s, and 3.6 turns that into km/h: 2 m would be 10 m/s, or
  // 36 km/h. The car may still be gaining speed after the reading, so a tenth of the measured
  // value plus 1 km/h is allowed.
  float measured = (z() - before) / 0.2f * 3.6f;
  EXPECT_NEAR(reads, measured, measured * 0.1f + 1);
  EXPECT_GT(reads, 20.0f);
}

TEST_F(Vehicles, SteeringModePicksTheSteeringInput) {
  car->startEngine();
  Input::setHeld("throttle", true);
  MobileControls::setMode(1);  // gyro: only the tilt axis (and the keyboard) steer
  // The wheel is held at full from here on, so a car that stays within 0.3 of x = 0 shows that
  // mode 1 ignores it.
  Input::setAxis("wheel", 1);
  engine.runFor(3.0, 0.02);
  EXPECT_NEAR(car->transform().position().x, 0.0f, 0.3f);
  Input::setAxis("tilt", 1);
  engine.runFor(2.0, 0.02);
  EXPECT_GT(car->transform().position().x, 1.0f) << "positive steering turns towards +x";
  // The mode is set through a static call and outlives this test's engine, so it is put back to 2
  // here.
  MobileControls::setMode(2);
}

// Both cycles last 8 + 2 + 8 = 18 s. A is green up to 8 s, yellow up to 10 s and red up to 18 s,
// and B begins 10 s in, at the start of its red.
TEST(TrafficLights, LampsCycleInGameTimeWithTheirOwnPhase) {
  Engine engine;
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "G"}, {"name": "Y"}, {"name": "R"}, {"name": "G2"}, {"name": "Y2"}, {"name": "R2"},
      {"name": "A", "scripts": [{"class": "TrafficLightCycler", "steps": [
          {"lamp": "G", "duration": 8}, {"lamp": "Y", "duration": 2}, {"lamp": "R", "duration": 8}]}]},
      {"name": "B", "scripts": [{"class": "TrafficLightCycler", "phase": 10, "steps": [
          {"lamp": "G2", "duration": 8}, {"lamp": "Y2", "duration": 2}, {"lamp": "R2", "duration": 8}]}]}]})",
                                   "junction"));
  // The letters of all lit lamps are joined, so two lamps on at once or none at all also fail the
  // comparison. They go by argument position: G2 reads as G.
  auto lit = [&](const char* a, const char* b, const char* c) {
    return std::string(engine.find(a)->activeSelf() ? "G" : "") +
           (engine.find(b)->activeSelf() ? "Y" : "") + (engine.find(c)->activeSelf() ? "R" : "");
  };
  engine.runFrame(0.02);
  EXPECT_EQ(lit("G", "Y", "R"), "G");
  EXPECT_EQ(lit("G2", "Y2", "R2"), "R") << "10 s into its cycle";
  engine.runFor(8.0, 0.02);
  EXPECT_EQ(lit("G", "Y", "R"), "Y");
  engine.runFor(2.0, 0.02);
  EXPECT_EQ(lit("G", "Y", "R"), "R");
  Time::setTimeScale(0);
  // Without the pause, 30 s would take A from 10.02 s to 40.02 s, which is 4.02 s into its third
  // cycle and green, so staying red proves the stop.
  engine.runFor(30.0, 0.1);
  EXPECT_EQ(lit("G", "Y", "R"), "R") << "stands still at time scale 0";
  Time::setTimeScale(1);
  // From 10.02 s these 8 s lead to 18.02 s, just past the wrap back to green.
  engine.runFor(8.0, 0.02);
  EXPECT_EQ(lit("G", "Y", "R"), "G");
}

}  // namespace
}  // namespace rt
