// The contact handler on every car model: a crash into a hurdle slows the game down, widens the
// chase camera's view and fails the level a moment later.
#pragma once

#include "platform/core/engine.h"

class PlayerDetection : public rt::Component {
 public:
  static constexpr float kCrashTimeScale = 0.3f;
  static constexpr float kCrashFov = 100;  // a wide, fixed view of the crash
  static constexpr double kCrashSeconds = 1.0;
  static constexpr float kDrivingMinFov = 50;
  static constexpr float kDrivingMaxFov = 70;
  static constexpr double kCompleteSeconds = 2.5;

  // The handler of the current car; a revived car's handler takes over in its start step.
  static inline rt::Handle<PlayerDetection> instance;

  rt::Handle<rt::GameObject> cam;          // the chase camera's object, found at a crash
  rt::Handle<rt::GameObject> nosParticle;  // this car's boost effect, switched by the boost

  void start() override;
  void onCollisionEnter(const rt::Collision& collision) override;
  void onTriggerEnter(rt::Collider& other) override;

  bool isCompleted() const { return completed; }

  // Started by a hurdle crash: 1 s of game time, then the failed panel.
  rt::Routine LevelFailed();
  // The delayed completion, for scenes that end a route by name: 2.5 s, then the complete panel.
  rt::Routine LevelComplete();

 private:
  bool completed = false;  // entered a "LevelComplete" volume; nothing reads it yet

  void setCameraView(float minFov, float maxFov);
};
