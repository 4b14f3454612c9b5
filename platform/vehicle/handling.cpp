/*
 * Measures a car template by driving it through four tests: acceleration and top speed, reverse,
 * braking, and turning at full lock. Each test builds its own road, so no speed, position or input
 * carries over from the one before. Inputs are set directly on the car, then the engine is stepped
 * and the speed or position read back.
 */
#include "platform/vehicle/handling.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/systems.h"
#include "platform/vehicle/vehicle.h"

namespace rt {

namespace {

constexpr double kStep = 0.02;

// A car on a ground plane, engine running, settled on its springs.
class TestRoad {
 public:
  explicit TestRoad(const std::string& carTemplate) {
    std::string scene = R"({"objects": [{"name": "Ground", "scripts": [{"class": "PlaneCollider"}]},
        {"name": "Car", "template": ")" +
                        carTemplate + R"("}]})";
    // On a failed load, or a scene with no car, car_ stays null; callers must check car() before
    // using position().
    if (!engine_.loadSceneText(scene, "handling road")) return;
    car_ = engine_.findFirst<CarController>();
    if (!car_) return;
    // Otherwise the car would overwrite the test's inputs with the player's on each fixed step.
    car_->playerControlled = false;
    car_->startEngine();
    run(1.0);
  }
  CarController* car() const { return car_; }
  void run(double seconds) {
    // The small margin absorbs rounding in the summed t, so one second is 50 frames and not 51.
    for (double t = 0; t < seconds - 1e-9; t += kStep) engine_.runFrame(kStep);
  }
  Vec3 position() const { return car_->transform().position(); }

 private:
  // Must be declared before systems_, which is built from it and destroyed first.
  Engine engine_;
  EngineSystems systems_{engine_};
  CarController* car_ = nullptr;
};

}  // namespace

HandlingFigures measureHandling(const std::string& carTemplate) {
  HandlingFigures f;
  {
    TestRoad road(carTemplate);
    CarController* car = road.car();
    if (!car) return f;
    car->throttleInput = 1;
    for (double t = 0; t < 60; t += kStep) {
      road.run(kStep);
      float kmh = car->forwardSpeedKmh();
      // The step has already run, so the time is that of its end: a speed reached in the first
      // step counts as 0.02 s.
      if (f.to50 < 0 && kmh >= 50) f.to50 = static_cast<float>(t + kStep);
      if (f.to100 < 0 && kmh >= 100) f.to100 = static_cast<float>(t + kStep);
      f.topKmh = std::max(f.topKmh, kmh);
    }
    car->boostInput = true;
    // Goes on from the speed the minute of full throttle reached; the figure is the speed at the
    // end, not the peak.
    road.run(30);
    f.boostTopKmh = car->forwardSpeedKmh();
  }
  {
    TestRoad road(carTemplate);
    CarController* car = road.car();
    car->throttleInput = -1;
    for (double t = 0; t < 10; t += kStep) {
      road.run(kStep);
      f.reverseKmh = std::max(f.reverseKmh, -car->forwardSpeedKmh());
    }
  }
  {
    TestRoad road(carTemplate);
    CarController* car = road.car();
    car->throttleInput = 1;
    for (double t = 0; t < 30 && car->forwardSpeedKmh() < 50; t += kStep) road.run(kStep);
    car->throttleInput = 0;
    car->brakeInput = 1;
    Vec3 from = road.position();
    for (double t = 0; t < 20 && car->speed() > 0.1f; t += kStep) road.run(kStep);
    Vec3 d = road.position() - from;
    // Distance over the ground only; movement on the springs is left out.
    f.stop50 = std::sqrt(d.x * d.x + d.z * d.z);
  }
  {
    // Creep up to walking pace, then hold full lock for two circles and a bit.
    TestRoad road(carTemplate);
    CarController* car = road.car();
    car->steerInput = 1;
    float minX = 1e9f, maxX = -1e9f;
    for (double t = 0; t < 40; t += kStep) {
      car->throttleInput = car->forwardSpeedKmh() < 8 ? 0.4f : 0.0f;
      road.run(kStep);
      // The first seconds are skipped, while the car is still gathering speed and not yet on its
      // steady circle.
      if (t > 4) {
        minX = std::min(minX, road.position().x);
        maxX = std::max(maxX, road.position().x);
      }
    }
    // A circle's extent along one axis is its diameter, so x alone is enough.
    f.turningCircle = maxX - minX;
  }
  f.ok = true;
  return f;
}

}  // namespace rt
