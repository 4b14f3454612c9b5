/*
 * Keeps the driver's state and shows the matching alerts. Starting publishes the instance and
 * applies the stored steering mode; after that each frame finds the player's car if there is none
 * yet and passes its speed to the belt judgement, which happens once. The operations registered at
 * the end change the belt, indicators and steering from outside. The belt and indicator checks
 * both show their outcome through showAlert().
 */
#include "level/gamePlayManager.h"

#include <string>

#include "data/PrefKeys.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"

void gamePlayManager::start() {
  instance = this;
  applyStoredSteering();
}

void gamePlayManager::applyStoredSteering() {
  // With nothing stored, steering is the default, and steeringActive() stores it, so the next
  // start finds a value.
  if (!rt::Prefs::hasKey(PrefKeys::Controller)) {
    steeringActive();
    return;
  }
  std::string mode = rt::Prefs::getString(PrefKeys::Controller);
  if (mode == kSteering)
    steeringActive();
  else if (mode == kLeftRight)
    leftRightActive();
  else if (mode == kTilt)
    TiltActive();
  else
    rt::Log::error("\"Controller\" holds \"" + mode +
                   "\", not Steering, LeftRight or Tilt; the steering mode stays as it is");
}

void gamePlayManager::update() {
  if (!activePlayer) activePlayer = rt::findPlayerCar();
  if (rt::CarController* car = activePlayer.get()) judgeSeatBelt(car->speed());
}

void gamePlayManager::judgeSeatBelt(float speedKmh) {
  // A speed of exactly 20 is not judged yet, 20.1 is. The negated comparison also turns away a NaN
  // speed, which a plain <= test would let through to the judgement.
  if (oneTimeSeatBelt || !(speedKmh > kSeatBeltJudgedAboveKmh)) return;
  showAlert(_rewardAlerts.seatBelt, wearSeatBelt, "seatBelt");
  // Copied before the belt is unfastened in the next step; in the other order the record would
  // always be false.
  seatBelt = wearSeatBelt;
  wearSeatBelt = false;
  // Set even when the alert was missing, so that error is logged once and not every frame.
  oneTimeSeatBelt = true;
}

void gamePlayManager::showAlert(const std::vector<rt::Handle<rt::GameObject>>& pair, bool reward,
                                const char* what) {
  // Entry 0 of a pair is the reward and entry 1 the fine; a list too short for the index is
  // treated like an empty handle.
  size_t index = reward ? 0 : 1;
  rt::GameObject* alert = index < pair.size() ? pair[index].get() : nullptr;
  if (!alert) {
    rt::Log::error("gamePlayManager \"" + gameObject().path() + "\" has no _rewardAlerts." + what +
                   "[" + std::to_string(index) + "] to show");
    return;
  }
  alert->setActive(true);
}

void gamePlayManager::seatBeltDone() {
  wearSeatBelt = true;
}

void gamePlayManager::leftIndicatorActive() {
  // The counter decides, not leftIndicatorOn. After left, right, left the counter has gone 1, 1,
  // 0, so the last press leaves both indicators off.
  bool on = leftCount == 0;
  leftIndicatorOn = on;
  rightIndicatorOn = false;
  leftCount = on ? 1 : 0;
  indicator = on;
}

void gamePlayManager::rightIndicatorActive() {
  // Only this button's own counter moves: a press here that put the left one out leaves the
  // left counter as it was.
  leftIndicatorOn = false;
  rightIndicatorOn = rightCount == 0;
  rightCount = rightIndicatorOn ? 1 : 0;
}

void gamePlayManager::checkIndicator() {
  // The left indicator alone decides: on shows the reward, off the fine, whatever the right one
  // does.
  showAlert(_rewardAlerts.indicators, leftIndicatorOn, "indicators");
}

void gamePlayManager::leftRightTutorialClose(rt::GameObject* panel) {
  // Comes before the panel check, so a call without a panel still returns the game to normal
  // speed.
  rt::Time::setTimeScale(1);
  if (panel) panel->setActive(false);
}

void gamePlayManager::steeringActive() {
  // The controls take a number and the preference a word: 2 is Steering, 0 LeftRight and 1 Tilt.
  // applyStoredSteering() maps the word back, so each pair must stay matched.
  rt::MobileControls::setMode(2);
  rt::Prefs::setString(PrefKeys::Controller, kSteering);
}

void gamePlayManager::leftRightActive() {
  rt::MobileControls::setMode(0);
  rt::Prefs::setString(PrefKeys::Controller, kLeftRight);
}

void gamePlayManager::TiltActive() {
  rt::MobileControls::setMode(1);
  rt::Prefs::setString(PrefKeys::Controller, kTilt);
}

RT_REFLECT(gamePlayManager, rt::Component) {
  t.staticField("instance", &gamePlayManager::instance);
  t.field("activePlayer", &gamePlayManager::activePlayer);
  t.field("_rewardAlerts", &gamePlayManager::_rewardAlerts);
  t.field("wearSeatBelt", &gamePlayManager::wearSeatBelt);
  t.field("oneTimeSeatBelt", &gamePlayManager::oneTimeSeatBelt);
  t.field("leftIndicatorOn", &gamePlayManager::leftIndicatorOn);
  t.field("rightIndicatorOn", &gamePlayManager::rightIndicatorOn);
  t.field("seatBelt", &gamePlayManager::seatBelt);
  t.field("indicator", &gamePlayManager::indicator);
  t.field("stop", &gamePlayManager::stop);
  t.field("trafficLight", &gamePlayManager::trafficLight);
  t.field("trafficLightUI", &gamePlayManager::trafficLightUI);
  t.field("signalFollowReward", &gamePlayManager::signalFollowReward);
  t.field("signalBreakFine", &gamePlayManager::signalBreakFine);
  t.readOnly("leftCount", &gamePlayManager::leftToggles);
  t.readOnly("rightCount", &gamePlayManager::rightToggles);
  t.op("seatBeltDone", &gamePlayManager::seatBeltDone);
  t.op("leftIndicatorActive", &gamePlayManager::leftIndicatorActive);
  t.op("rightIndicatorActive", &gamePlayManager::rightIndicatorActive);
  t.op("checkIndicator", &gamePlayManager::checkIndicator);
  t.op("leftRightTutorialClose", &gamePlayManager::leftRightTutorialClose);
  t.op("steeringActive", &gamePlayManager::steeringActive);
  t.op("leftRightActive", &gamePlayManager::leftRightActive);
  t.op("TiltActive", &gamePlayManager::TiltActive);
}
