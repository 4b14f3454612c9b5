// The examiner's hands and feet: from the line to follow and the speed wanted now, the throttle,
// brake and steering of one physics step. It follows the line by pure pursuit (aiming at a point
// a speed-dependent distance ahead on it), turns round by reversing when the line leads back past
// the car, and backs off when the car is stuck against something.
#pragma once

#include "examiner/Footprint.h"

namespace exam {

struct CarState {
  rt::Vec3 position;  // on the ground
  rt::Vec3 forward;   // unit, horizontal
  rt::Vec3 right;     // unit, horizontal
  float kmh = 0;      // signed: negative while reversing
  float halfLength = 2.1f, halfWidth = 0.9f;
  Footprint box;  // what the car covers
};

struct Controls {
  float throttle = 0;  // -1..1; negative drives backwards
  float brake = 0;     // 0..1
  float steer = 0;     // -1..1; positive turns right
};

class Pilot {
 public:
  float wheelbase = 2.65f;  // metres
  float maxSteerDeg = 35;
  // Seconds of travel added to the point aimed at: a driver whose hands are late looks further
  // ahead to turn in on time.
  float leadSeconds = 0;

  // One step of `dt` seconds: follow `path` (which starts at the car) at up to `wantKmh`;
  // 0 brings the car to a stop and holds it there.
  // With `keepSpeed` a sharp bend is taken at the speed asked for.
  Controls step(const CarState& car, const Path& path, float wantKmh, float dt,
                bool keepSpeed = false);

  bool manoeuvring() const { return mode_ != Mode::Forward; }
  // The speed the last step drove for, after its own slowing for a sharp bend.
  float lastWantKmh() const { return lastWant_; }
  int backOffs() const { return backOffs_; }
  int turnArounds() const { return turnArounds_; }

 private:
  enum class Mode { Forward, TurnAround, BackOff };
  Mode mode_ = Mode::Forward;
  float modeTime_ = 0;
  float stuckTime_ = 0;
  float turnSign_ = 1;
  float lastSteer_ = 0;
  float lastWant_ = 0;
  int backOffs_ = 0, turnArounds_ = 0;

  void enter(Mode mode);
  Controls forward(const CarState& car, float bearing, float lookahead, float wantKmh, float dt,
                   bool keepSpeed);
};

// The bearing of `target` from the car, in degrees: 0 straight ahead, positive to the right.
float bearingDeg(const CarState& car, rt::Vec3 target);

}  // namespace exam
