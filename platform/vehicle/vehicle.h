// The vehicle package: a drivable car on the physics layer's raycast vehicle, its pedals, the
// mobile control mode shared by all cars, the chase camera and the dashboard marker.
//
// Input, for a car driven by the player: the "throttle" and "brake" buttons (or the on-screen
// GasPedal), "handbrake", and steering from the axis the mobile control mode picks:
//   mode 0 (touch screen) the "touchSteer" axis (left/right buttons), mode 1 (gyro) the "tilt"
//   axis, mode 2 (steering wheel) the "wheel" axis; the keyboard's "steer" axis always adds.
// Braking while (nearly) stopped drives backwards. A car whose engine is off, or that may not be
// controlled, gets no throttle and rolls to a halt on its brakes being released.
#pragma once

#include <vector>

#include "platform/bodies/bodies.h"
#include "platform/core/component.h"
#include "platform/physics/physics_world.h"

namespace rt {

// The control mode of the on-screen driving controls: 0 touch screen, 1 gyro, 2 steering wheel.
class MobileControls {
 public:
  static int mode() { return mode_; }
  static void setMode(int m);

 private:
  static inline int mode_ = 2;
};

// The on-screen gas pedal: while pressed, the player's car gets full throttle.
class GasPedal : public Component {
 public:
  bool pressed = false;
  void press() { pressed = true; }
  void release() { pressed = false; }
};

struct WheelSetup {
  Handle<GameObject> wheel;  // the wheel's object: its local position is the mount point
  float radius = 0.35f;
  bool steered = false;
  bool driven = false;
  bool handbrake = false;
};

class CarController : public Component {
 public:
  bool engineRunning = false;
  bool canControl = true;
  bool playerControlled = true;  // false: throttleInput / brakeInput / steerInput come from code
  std::vector<WheelSetup> wheels;
  float maxSteerAngle = 35;  // degrees
  float motorForce = 7000;   // N at full throttle
  float brakeForce = 14000;  // N at full brake
  float maxSpeedKmh = 140;
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 30;

  // What the car is asked to do this step (player input lands here too).
  float throttleInput = 0;  // -1..1
  float brakeInput = 0;     // 0..1
  float steerInput = 0;     // -1..1, positive turns right
  bool handbrakeInput = false;

  // Speed in km/h, forwards or backwards (never negative).
  float speed() const;
  // Signed: negative while reversing.
  float forwardSpeedKmh() const;

  void startEngine() { engineRunning = true; }
  void stopEngine() { engineRunning = false; }

  void start() override;
  void fixedUpdate() override;
  void lateUpdate() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  phys::VehicleId vehicle_;
  Handle<Rigidbody> body_;
  void build();
  void readPlayerInput();
};

// "The first car of the scene" as the game means it: the first live player-driven car in creation
// order, or, when no car is player-driven, the first live car. A race opponent placed in the scene
// before the player's car is spawned is therefore never taken for the player's.
CarController* findPlayerCar();

// Follows the player's car from behind; widens the view with speed between the two fields of
// view. Switching the component off leaves the camera where it is.
class ChaseCamera : public Component {
 public:
  Handle<GameObject> target;  // empty: the first live player-driven car
  float distance = 7;
  float height = 2.6f;
  float lookHeight = 1.0f;
  float smoothing = 6;  // per second
  float thirdPersonMinFov = 50;
  float thirdPersonMaxFov = 70;
  float fovFullSpeedKmh = 120;

  void lateUpdate() override;

 private:
  bool placed_ = false;
};

// The dashboard (speedometer) of the HUD: it knows the player's car, which the race start looks
// up through it.
class Dashboard : public Component {
 public:
  // The first live player-driven car, or null.
  CarController* playerCar() const;
};

}  // namespace rt
