// The showroom-style orbit: one finger dragging sideways spins the object around a vehicle, with
// the view narrowing while the finger works; without a finger it drifts back to a slow idle orbit
// and a wide view. The spin rate is degrees per frame, so the idle orbit follows the frame rate.
#pragma once

#include "platform/core/engine.h"

class weaponRotate : public rt::Component {
 public:
  static constexpr float kMaxFingerStep = 2;  // pixels per frame that still add spin
  static constexpr float kIdleShare = 0.02f;  // idle spin as a share of the gain
  static constexpr float kSpinEasing = 3;     // per second
  static constexpr float kNarrowFov = 50;     // degrees, while a finger drags
  static constexpr float kWideFov = 60;       // degrees, while no finger drags

  float cameraRotateSpeed = 5;             // degrees per frame for each pixel of finger movement
  rt::Handle<rt::GameObject> vehicleRoot;  // the orbited point is its position

  void start() override;
  void update() override;

  float spinRate() const { return x; }

 private:
  float x = 0;  // degrees per frame

  void easeSpin(float target, float t) { x = x + (target - x) * t; }
};
