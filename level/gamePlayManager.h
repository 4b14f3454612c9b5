// The driver's conduct in a level: seat belt, indicators and the steering mode the player chose,
// with the reward and fine alerts the rule checks show. One per gameplay scene; the rule checks
// read and write it through `instance`.
#pragma once

#include <string_view>

#include "level/rewardsAlert.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle.h"

class gamePlayManager : public rt::Component {
 public:
  static constexpr float kSeatBeltJudgedAboveKmh = 20.0f;
  // "Controller" values: the in-level steering choice.
  static constexpr std::string_view kSteering = "Steering";
  static constexpr std::string_view kLeftRight = "LeftRight";
  static constexpr std::string_view kTilt = "Tilt";

  static inline rt::Handle<gamePlayManager> instance;  // set in the start step

  rt::Handle<rt::CarController> activePlayer;  // the player's car; looked up while missing
  rewardsAlert _rewardAlerts;
  bool wearSeatBelt = false;     // the belt is fastened now
  bool oneTimeSeatBelt = false;  // the belt has been judged in this level
  bool leftIndicatorOn = false;
  bool rightIndicatorOn = false;
  // Conduct records, written by the checks; nothing reads them back.
  bool seatBelt = false;      // fastened at the judgement
  bool indicator = false;     // the left indicator after its last toggle
  bool stop = false;          // stop-sign approach
  bool trafficLight = false;  // true after a green light, false after a red one
  // The on-screen traffic light: the trafficLightUIManager on its object. Typed as a plain
  // component so this header needs nothing from the traffic-light checks; showing and hiding
  // go through its object, anything else through a cast to trafficLightUIManager.
  rt::Handle<rt::Component> trafficLightUI;
  rt::Handle<rt::GameObject> signalFollowReward;  // passed on green
  rt::Handle<rt::GameObject> signalBreakFine;     // passed on red

  void start() override;
  void update() override;

  void seatBeltDone();
  void leftIndicatorActive();
  void rightIndicatorActive();
  void checkIndicator();
  void leftRightTutorialClose(rt::GameObject* panel);
  void steeringActive();
  void leftRightActive();
  void TiltActive();

  // One frame of the seat-belt judgement for the active car at this speed; update() feeds it
  // the car's speed once a car is found. Public so a test can hold a car at an exact speed.
  void judgeSeatBelt(float speedKmh);

  int leftToggles() const { return leftCount; }
  int rightToggles() const { return rightCount; }

 private:
  int leftCount = 0;   // 0 or 1: the left button's own toggle
  int rightCount = 0;  // 0 or 1: the right button's own toggle

  void applyStoredSteering();
  void showAlert(const std::vector<rt::Handle<rt::GameObject>>& pair, bool reward,
                 const char* what);
};
