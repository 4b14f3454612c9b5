// A test course for the rule volumes: a level's conduct holder, and a player's car that floats
// (no gravity, no drag, no ground) so that it holds exactly the speed a test gives it. Tests put
// the car into and out of volumes directly; one frame of 0.02 s is one physics step and so one
// stay report.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "level/gamePlayManager.h"
#include "platform/bodies/bodies.h"
#include "platform/core/log.h"
#include "platform/core/systems.h"
#include "platform/core/time.h"
#include "platform/vehicle/vehicle.h"

class RuleCourse : public ::testing::Test {
 protected:
  // `objects` are more scene objects, as the JSON of a scene file's list (without brackets).
  void build(const std::string& objects) {
    rt::Time::setTimeScale(1);
    std::string scene = R"({"objects": [
      {"name": "Conduct", "scripts": [{"class": "gamePlayManager", "_rewardAlerts": {
        "seatBelt": ["Alerts/BeltOn", "Alerts/BeltOff"],
        "indicators": ["Alerts/IndicatorOn", "Alerts/IndicatorOff"]}}]},
      {"name": "Alerts", "children": [
        {"name": "BeltOn", "active": false}, {"name": "BeltOff", "active": false},
        {"name": "IndicatorOn", "active": false}, {"name": "IndicatorOff", "active": false}]},
      {"name": "Car", "tag": "Player", "position": [0, 0, -100], "scripts": [
        {"class": "Rigidbody", "mass": 1200, "useGravity": false, "canSleep": false,
         "lockRotation": 7},
        {"class": "BoxCollider", "center": [0, 0.75, 0], "size": [1.8, 0.9, 4.2], "layers": 2},
        {"class": "CarController", "playerControlled": false, "wheels": [
          {"wheel": "Car/WheelL", "steered": true}, {"wheel": "Car/WheelR", "driven": true}]}],
       "children": [{"name": "WheelL", "position": [-0.85, 0.35, 1.3]},
                    {"name": "WheelR", "position": [0.85, 0.35, -1.3]}]})";
    if (!objects.empty()) scene += ",\n" + objects;
    scene += "]}";
    ASSERT_TRUE(engine.loadSceneText(scene, "rule course"));
    car = engine.find("Car");
    body = car->getComponent<rt::Rigidbody>();
    controller = car->getComponent<rt::CarController>();
    steps(2);
    ASSERT_EQ(gamePlayManager::instance->activePlayer.get(), controller);
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(rt::Time::kFixedStep);
  }
  // Puts the car at a point of the road (x 0, y 0) moving forwards at exactly `kmh`, as the
  // vehicle package reports it.
  void placeAt(float z, float kmh) {
    car->transform().setPosition({0, 0, z});
    body->setVelocity({0, 0, velocityFor(kmh)});
  }
  // Outside every volume of the course, standing.
  void leave() { placeAt(-100, 0); }
  // The speed the car reports now, to check the course did what it says.
  float reportedKmh() const { return controller->speed(); }

  bool shown(const char* path) {
    rt::GameObject* o = engine.find(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->activeSelf();
  }
  void hide(const char* path) { engine.find(path)->setActive(false); }
  template <class T>
  T* script(const char* path) {
    return engine.find(path)->getComponent<T>();
  }

  rt::LogCapture logs;
  rt::Engine engine;
  rt::EngineSystems systems{engine};
  rt::GameObject* car = nullptr;
  rt::Rigidbody* body = nullptr;
  rt::CarController* controller = nullptr;

 private:
  // The package reports velocity · forward × 3.6 in floats; find the velocity whose report is
  // exactly the asked speed, so that "at most 5 km/h" is tested on 5 itself.
  static float velocityFor(float kmh) {
    float v = kmh / 3.6f;
    for (int i = 0; i < 8 && v * 3.6f != kmh; ++i)
      v = std::nextafter(v, v * 3.6f < kmh ? 1e9f : -1e9f);
    return v;
  }
};
