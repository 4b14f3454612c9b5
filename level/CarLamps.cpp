/*
 * Turns driving state that others own into lamps, HUD colours and a dial. Every update reads the
 * car's pedals and speed, or the flags of gamePlayManager, afresh and keeps nothing between
 * frames. The car's lamps all go through one helper that switches whole objects on and off, while
 * the HUD parts change only their own image.
 */
#include "level/CarLamps.h"

#include <cmath>

#include "level/gamePlayManager.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/vehicle.h"

namespace {

// Empty handles are skipped, and setActive is called only on a change, not every frame.
void showAll(const std::vector<rt::Handle<rt::GameObject>>& lamps, bool shown) {
  for (const auto& h : lamps)
    if (rt::GameObject* o = h.get(); o && o->activeSelf() != shown) o->setActive(shown);
}

}  // namespace

bool CarLamps::blinkLit(double time) {
  // With a period of 0.7, time 0.3 is lit, 0.5 is dark, and 0.75 wraps to 0.05 and is lit again.
  return std::fmod(time, kBlinkPeriod) < kBlinkPeriod / 2;
}

void CarLamps::update() {
  const rt::CarController* car = gameObject().getComponent<rt::CarController>();
  bool braking = false, reversing = false;
  if (car) {
    braking = car->brakeInput >= kBrakeShownFrom;
    reversing = car->throttleInput < 0 || car->forwardSpeedKmh() < kReverseShownBelowKmh;
  }
  showAll(brake, braking);
  showAll(reverse, reversing);
  // Only the player's car answers to the indicator buttons.
  const gamePlayManager* driver = gamePlayManager::instance.get();
  // The test of `car` matters: without it, a missing car would equal an empty activePlayer.
  const bool mine = driver && car && driver->activePlayer.get() == car;
  const bool lit = blinkLit(rt::Time::time());
  showAll(left, mine && driver->leftIndicatorOn && lit);
  showAll(right, mine && driver->rightIndicatorOn && lit);
}

void CarLamps::onDisable() {
  // A disabled component gets no more updates, so lamps left lit would stay lit.
  for (auto* lamps : {&brake, &reverse, &left, &right}) showAll(*lamps, false);
}

void HudLamp::update() {
  rt::Image* image = gameObject().getComponent<rt::Image>();
  const gamePlayManager* driver = gamePlayManager::instance.get();
  if (!image || !driver) return;
  // An unknown `shows` text stays false and gives the off colour.
  bool on = false;
  if (shows == "belt")
    // Once judged, the manager keeps what it judged in `seatBelt` and clears `wearSeatBelt`.
    on = driver->wearSeatBelt || (driver->oneTimeSeatBelt && driver->seatBelt);
  else if (shows == "left")
    on = driver->leftIndicatorOn;
  else if (shows == "right")
    on = driver->rightIndicatorOn;
  image->color = on ? onColor : offColor;
}

void SpeedDial::update() {
  rt::FillImage* dial = gameObject().getComponent<rt::FillImage>();
  if (!dial) return;
  const rt::CarController* car = rt::findPlayerCar();
  // A speed of 80 fills half the dial.
  dial->setFillAmount(car ? car->speed() / kFullKmh : 0.0f);
}

RT_REFLECT(CarLamps, rt::Component) {
  t.field("brake", &CarLamps::brake);
  t.field("reverse", &CarLamps::reverse);
  t.field("left", &CarLamps::left);
  t.field("right", &CarLamps::right);
}

RT_REFLECT(HudLamp, rt::Component) {
  t.field("shows", &HudLamp::shows);
  t.field("onColor", &HudLamp::onColor);
  t.field("offColor", &HudLamp::offColor);
}

RT_REFLECT(SpeedDial, rt::Component) {}
