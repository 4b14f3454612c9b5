// The vehicle package: a drivable car on the physics layer's raycast vehicle, its pedals, the
// mobile control mode shared by all cars, the chase camera and the dashboard marker.
//
// Input, for a car driven by the player: the "throttle" and "brake" buttons (or the on-screen
// GasPedal), "handbrake", and steering from the axis the mobile control mode picks:
//   mode 0 (touch screen) the "touchSteer" axis (left/right buttons), mode 1 (gyro) the "tilt"
//   axis, mode 2 (steering wheel) the "wheel" axis; the keyboard's "steer" axis always adds.
// Braking while (nearly) stopped drives backwards. A car whose engine is off, or that may not be
// controlled, gets no throttle and rolls to a halt on its brakes being released.
//
// The car is tuned for a learner, whoever drives it (player or code): the wheels turn towards
// the asked-for steering over a fraction of a second and come back to centre by themselves, the
// lock is cut at speed so that full lock never asks the tyres for more than they hold, the
// engine pulls hard from rest but its power runs out towards the top speed, a closed throttle
// brakes a little, and reverse is slow.
#pragma once

#include <algorithm>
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
  float maxSteerAngle = 35;  // degrees, at standstill
  float motorForce = 4000;   // N at full throttle from rest
  float brakeForce = 10000;  // N at full brake
  float maxSpeedKmh = 150;
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 30;
  float tyreGrip = 1.6f;  // friction coefficient of the tyres
  // The engine's power: above motorForce x speed the pull falls as 1 / speed. 0: no limit.
  float enginePowerKw = 110;
  float engineBrakeForce = 900;  // N while rolling with the throttle closed
  float reverseMaxKmh = 20;
  // Seconds the wheels take from centre to full lock, and from full lock back to centre.
  float steerInSeconds = 0.3f;
  float steerOutSeconds = 0.2f;
  // At speed the lock is cut to what turns the car with this sideways pull (m/s²). 0: no cut.
  float steerGripAccel = 7;
  // While boosting: this share more pull and power, and this much more top speed.
  float boostShare = 0.3f;
  float boostExtraKmh = 15;

  // What the car is asked to do this step (player input lands here too).
  float throttleInput = 0;  // -1..1
  float brakeInput = 0;     // 0..1
  float steerInput = 0;     // -1..1, positive turns right
  bool handbrakeInput = false;
  bool boostInput = false;  // the boost is burning (set by the boost button's script)
  // Code's steering goes to the wheels at once (a driver in code steers smoothly by itself);
  // true puts it through the same ramp as the player's keys.
  bool rampCodeSteering = false;

  // The lock, in degrees, that full steering gives at the car's speed now.
  float steerLimitDeg() const;
  // The steering the wheels are at now, -1..1 of maxSteerAngle (after the ramp and the cut).
  float appliedSteer() const {
    return steerNow_ * steerLimitDeg() / std::max(1e-3f, maxSteerAngle);
  }
  // Where the ramp has the wheels now, -1..1, before the cut at speed.
  float rampedSteer() const { return steerNow_; }
  // The pull the engine gives at full throttle at `kmh` (N), boost included when asked.
  float driveForceAt(float kmh, bool boosting) const;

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
  float steerNow_ = 0;      // the ramped steering, -1..1 before the cut at speed
  float wheelbase_ = 2.6f;  // front to rear axle, from the wheels
  void build();
  void readPlayerInput();
};

// "The first car of the scene" as the game means it: the first live player-driven car in creation
// order, or, when no car is player-driven, the first live car. A race opponent placed in the scene
// before the player's car is spawned is therefore never taken for the player's.
CarController* findPlayerCar();

// Follows the player's car. Four views, cycled by the "cameraView" button (the V key): chase,
// close chase, hood and high. The chase views ride on a spring behind the car that pulls back
// with speed and aim ahead of it along its travel; the spring holds the camera's place relative
// to the car, so the car never runs away from it however fast it goes. A ray from the car to the
// camera keeps walls between them out: the camera comes in front of the wall. The view widens
// with speed between the two fields of view. Switching the component off leaves the camera where
// it is.
class ChaseCamera : public Component {
 public:
  enum View { Chase = 0, CloseChase = 1, Hood = 2, High = 3, ViewCount = 4 };

  Handle<GameObject> target;  // empty: the first live player-driven car
  float distance = 6.5f;      // behind the car at rest (chase view)
  float height = 2.4f;
  float lookHeight = 1.0f;
  float smoothing = 6;  // the spring's rate, per second
  float thirdPersonMinFov = 50;
  float thirdPersonMaxFov = 70;
  float fovFullSpeedKmh = 120;
  float distancePerKmh = 0.025f;    // pulled back this far per km/h
  float lookAheadSeconds = 0.4f;    // aims where the car will be this much later ...
  float maxLookAhead = 10;          // ... but no further ahead than this (m)
  Vec3 hoodOffset{0, 1.42f, 0.4f};  // the hood view's eye, in the car's frame
  int view = Chase;
  bool cycleViews = true;  // false: the "cameraView" button leaves this camera alone

  void nextView();
  void onEnable() override;
  void update() override;
  void lateUpdate() override;

 private:
  bool placed_ = false;
  Vec3 offset_;  // camera minus car, on the spring
  Vec3 offsetVel_;
  Vec3 aheadNow_;  // the smoothed look-ahead
};

// The dashboard (speedometer) of the HUD: it knows the player's car, which the race start looks
// up through it.
class Dashboard : public Component {
 public:
  // The first live player-driven car, or null.
  CarController* playerCar() const;
};

}  // namespace rt
