// The parking judge on the player's car. Touching the bay's posts (tag "probe") is counted on
// screen, at most once every 2 s so that one scrape is one touch; the third touch makes that post
// blink (its own renderer, or the first one among its parts) and fails the level 2 s later. Driving
// into the bay (tag "finish") without having failed starts confetti and fireworks and completes the
// level 5 s later.
#pragma once

#include "platform/core/assets.h"
#include "platform/core/engine.h"

class carParking : public rt::Component {
 public:
  static constexpr int kTouchesToFail = 3;
  static constexpr double kTouchCoolDown = 2;  // seconds of game time
  static constexpr double kFailDelay = 2;
  static constexpr double kCompleteDelay = 5;
  static constexpr double kFirstBlink = 1;
  static constexpr double kBlinkPeriod = 0.5;

  int count = 0;                             // touches counted so far
  rt::Handle<rt::GameObject> collisionName;  // the post of the third touch, which blinks
  bool colorCondition = false;               // blinking is on
  bool repeatable = false;                   // true: `blink1` comes next, false: `blink`
  rt::MaterialRef blink;
  rt::MaterialRef blink1;

  void onCollisionEnter(const rt::Collision& collision) override;
  void onTriggerEnter(rt::Collider& other) override;

  void colorChanging();

  rt::Routine LevelFailPanel();
  rt::Routine LevelComplete();

  bool isCompleted() const { return completed; }
  bool isFailed() const { return failed; }

 private:
  // Reaching the bay happens once per car: a car that leaves the bay and comes back in before
  // the complete panel must not be paid twice.
  bool completed = false;
  bool failed = false;
  bool oneTime = false;  // a touch was counted less than kTouchCoolDown ago
  bool reportedNoRenderer_ = false;

  rt::Routine coolDown();
  void showCount();
};
