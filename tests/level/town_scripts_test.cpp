// The town's own scripts: the HUD's speed read-out and the rival's route driver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "level/RouteDriver.h"
#include "platform/bodies/bodies.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/vehicle.h"

namespace {

// Runs the speed read-out and the route driver inside a working engine. Each test hands its
// objects as JSON text to load, which sets them beside a ground plane, then steps frames and reads
// back labels, speeds, positions or the captured log. Because scenes are plain text, a case can
// leave out a part, such as a label or a waypoint, and check the error it causes. A test has to
// load before it looks anything up, since find and speedOf work on the loaded scene.
class TownScripts : public ::testing::Test {
 protected:
  // The argument is the inside of a JSON array: one or more objects parted by commas, with no
  // brackets and no comma at the end. It is pasted after the ground's own comma, so empty text
  // would leave invalid JSON.
  bool load(const std::string& objects) {
    return engine.loadSceneText(R"({"objects": [
        {"name": "Ground", "scripts": [{"class": "PlaneCollider"}]}, )" +
                                    objects + "]}",
                                "town scripts");
  }
  // Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
  // A miss names the path in the failure but still returns null to the caller.
  rt::GameObject* find(const char* path) {
    rt::GameObject* o = engine.find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  float speedOf(const char* path) { return find(path)->getComponent<rt::CarController>()->speed(); }

  // Declared ahead of the engine, so it is built first and destroyed last and covers the engine's
  // whole lifetime. The systems hold to the same rule: they take the engine by reference and must
  // follow it.
  rt::LogCapture logs;
  rt::Engine engine;
  rt::EngineSystems systems{engine};
};

TEST_F(TownScripts, SpeedReadoutShowsThePlayersCarInWholeKilometresPerHour) {
  ASSERT_TRUE(load(R"(
      {"name": "Rival", "template": "TownRival", "position": [6, 0, 0]},
      {"name": "Car", "template": "Car0"},
      {"name": "Own", "scripts": [{"class": "Label"}, {"class": "SpeedReadout"}]},
      {"name": "Other", "scripts": [{"class": "SpeedReadout", "label": "Target", "unit": ""}]},
      {"name": "Target", "scripts": [{"class": "Label", "text": "-"}]})"));
  engine.runFrame(1.0 / 60);
  EXPECT_EQ(find("Own")->getComponent<rt::Label>()->text, "0 km/h");
  auto* car = find("Car")->getComponent<rt::CarController>();
  car->startEngine();
  // The rival, first in the scene, drives off more gently; the read-out follows the player's car.
  auto* rival = find("Rival")->getComponent<rt::CarController>();
  // The rival is driven by setting its fields directly, while the player's car gets its throttle
  // through the held input.
  rival->engineRunning = true;
  rival->throttleInput = 0.3f;
  rt::Input::setHeld("throttle", true);
  engine.runFor(1.5, 0.02);
  rt::Input::setHeld("throttle", false);
  engine.runFrame(0.02);
  long want = std::lround(car->speed());
  // Rules out an empty pass: with a car at rest the starting text would already match. The next
  // check needs the two rounded speeds to differ, or the label could not show which car it
  // follows.
  ASSERT_GT(want, 5);
  EXPECT_NE(want, std::lround(speedOf("Rival")));
  EXPECT_EQ(find("Own")->getComponent<rt::Label>()->text, std::to_string(want) + " km/h");
  EXPECT_EQ(find("Target")->getComponent<rt::Label>()->text, std::to_string(want));
}

TEST_F(TownScripts, SpeedReadoutWithoutALabelSaysSo) {
  ASSERT_TRUE(load(R"({"name": "Bare", "scripts": [{"class": "SpeedReadout"}]})"));
  engine.runFrame(1.0 / 60);
  EXPECT_TRUE(logs.contains("Bare: SpeedReadout has no label", rt::LogLevel::Error));
}

// A rival on a course with a right-angle bend: straight north, then east.
constexpr const char* kCourse = R"(
    {"name": "Rival", "template": "TownRival", "scripts": [{"class": "RouteDriver",
      "waypoints": ["W0", "W1", "W2"], "cruiseKmh": 45, "cornerKmh": 12}]},
    {"name": "W0", "position": [0, 0, 30]},
    {"name": "W1", "position": [0, 0, 70]},
    {"name": "W2", "position": [40, 0, 70]})";

TEST_F(TownScripts, RouteDriverFollowsItsWaypointsAndStopsAfterTheLast) {
  ASSERT_TRUE(load(kCourse));
  rt::GameObject* rival = find("Rival");
  auto* driver = rival->getComponent<RouteDriver>();
  // The huge start value means that a car which never reaches the bend fails the check below 20
  // instead of passing unmeasured.
  float fastest = 0, atBend = 1e9f;
  // 50 frames a second for 40 seconds, stepped singly so that the top speed and the speed at the
  // bend can be sampled on the way.
  for (int i = 0; i < 50 * 40; ++i) {
    engine.runFrame(0.02);
    rt::Vec3 p = rival->transform().position();
    fastest = std::max(fastest, speedOf("Rival"));
    // A box around W1, z from 66 to 74. The limit on x keeps out the rest of the eastward leg,
    // which also runs at z 70 and ends in a stop that would pass for slowing at the bend.
    if (std::fabs(p.z - 70) < 4 && p.x < 4) atBend = std::min(atBend, speedOf("Rival"));
  }
  // One past the last index of the three waypoints, which marks the route as finished.
  EXPECT_EQ(driver->next(), 3);
  EXPECT_LT(rt::distance(rival->transform().position(), {40, 0, 70}), 8.0f);
  EXPECT_LT(speedOf("Rival"), 1.0f) << "stops after the last waypoint";
  EXPECT_GT(fastest, 40.0f);
  EXPECT_LT(fastest, 50.0f);
  EXPECT_LT(atBend, 20.0f) << "slows for the bend";
  EXPECT_TRUE(rival->getComponent<rt::CarController>()->engineRunning);
}

TEST_F(TownScripts, RouteDriverWaitsWhileItsCarIsHeld) {
  ASSERT_TRUE(load(kCourse));
  rt::GameObject* rival = find("Rival");
  engine.runFrame(0.02);
  auto* body = rival->getComponent<rt::Rigidbody>();
  // Heavy drag stands in for a held car: it may creep less than half a unit in three seconds.
  // Lowering the drag must be enough for it to set off, with no call to the driver.
  body->setDrag(10);
  engine.runFor(3, 0.02);
  EXPECT_LT(rival->transform().position().z, 0.5f);
  body->setDrag(0.05f);
  engine.runFor(3, 0.02);
  EXPECT_GT(rival->transform().position().z, 10.0f);
}

TEST_F(TownScripts, RouteDriverReportsWhatItCannotDrive) {
  struct Case {
    const char* objects;
    const char* error;
  };
  const Case cases[] = {
      {R"({"name": "Walker", "scripts": [{"class": "RouteDriver", "waypoints": ["W"]}]},
          {"name": "W"})",
       "Walker: RouteDriver needs a CarController"},
      {R"({"name": "Mine", "template": "Car0", "scripts": [{"class": "RouteDriver"}]})",
       "Mine: RouteDriver drives a car that the player controls too"},
      {R"({"name": "Idle", "template": "TownRival", "scripts": [{"class": "RouteDriver"}]})",
       "Idle: RouteDriver has no waypoints"},
      {R"({"name": "Gap", "template": "TownRival", "scripts": [{"class": "RouteDriver",
          "waypoints": ["W", null]}]}, {"name": "W", "position": [0, 0, 3]})",
       "Gap: RouteDriver.waypoints[1] is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Clearing here keeps one case's messages out of the next case's count.
    logs.clear();
    ASSERT_TRUE(load(c.objects));
    engine.runFor(2, 0.02);
    // Exactly one message after 100 frames shows that the fault is reported once and not on every
    // frame.
    EXPECT_EQ(logs.count(c.error, rt::LogLevel::Error), 1u);
  }
}

}  // namespace
