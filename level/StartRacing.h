// The start and finish line of a race level. It holds both cars with a high drag through a
// three-two-one-go countdown in game time, then hands the player the controls; at the line it
// brakes the cars by who crossed ("Player" the player's car, "Player1" the opponent) and, two
// seconds after the first crossing, presents the result: a win completes the level through the
// level controller (and so pays), a loss shows the loss panel.
#pragma once

#include "platform/core/engine.h"

class StartRacing : public rt::Component {
 public:
  static constexpr float kHeldDrag = 10;            // held at the start, braked at the line
  static constexpr float kOpponentBrakedDrag = 30;  // the beaten opponent stops hard
  static constexpr float kDrivingDrag = 0.05f;      // the same as the level's brake release
  static constexpr double kCountdownStep = 1;       // seconds of game time per countdown step
  static constexpr double kResultDelay = 2;         // seconds of game time after the crossing

  rt::Handle<rt::GameObject> three, Two, One, Go;
  rt::Handle<rt::GameObject> winPanel, LossPanel;
  rt::Handle<rt::GameObject> FireParticle;
  rt::Handle<rt::GameObject> Controls;
  rt::Handle<rt::GameObject> Camera;  // the start camera, shown during the countdown
  // A pause button of its own for the countdown, while the driving controls (and their pause
  // button) are hidden.
  rt::Handle<rt::GameObject> PauseControl;
  rt::Handle<rt::GameObject> Player;   // found through the dashboard when the race object wakes
  rt::Handle<rt::GameObject> Player2;  // the opponent

  void awake() override;
  void start() override;
  void onTriggerEnter(rt::Collider& other) override;

  bool finished() const { return finished_; }

 private:
  // The first car over the line decides the race; later crossings only brake.
  bool finished_ = false;

  rt::Routine countdown();
  rt::Routine winDelay();
  rt::Routine lossDelay();
  void releaseCars();
  void holdPlayer();
};
