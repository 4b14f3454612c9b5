/*
 * Judges a yield sign while the player's car is inside the volume. Each stay report shows the icon
 * and compares the speed with kYieldKmh; the first at or under it shows signFollow and sets
 * oneTime, which makes both callbacks return early. An exit before that shows signNotFollow
 * instead.
 */
#include "rules/yieldSignCheck.h"

#include "platform/bodies/bodies.h"
#include "platform/core/log.h"
#include "rules/playerCar.h"
#include "util/sceneRefs.h"

void yieldSignCheck::start() {
  sceneRefs::reportMissing(*this, {{"yieldSignIcon", static_cast<bool>(yieldSignIcon)},
                                   {"signFollow", static_cast<bool>(signFollow)},
                                   {"signNotFollow", static_cast<bool>(signNotFollow)}});
}

void yieldSignCheck::onTriggerStay(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player") || oneTime) return;
  sceneRefs::setShown(yieldSignIcon, true);
  rt::CarController* car = playerCar::active();
  if (!car) {
    // Stay reports keep coming while the car is inside, so the flag holds the error to one line.
    if (!reportedNoCar_)
      rt::Log::error(gameObject().path() +
                     ": yieldSignCheck cannot read the car's speed (no gamePlayManager or no car)");
    reportedNoCar_ = true;
    return;
  }
  // The limit is inclusive: 25 counts as followed, 25.1 does not.
  if (car->speed() <= kYieldKmh) {
    sceneRefs::setShown(yieldSignIcon, false);
    sceneRefs::setShown(signFollow, true);
    oneTime = true;
  }
}

void yieldSignCheck::onTriggerExit(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player") || oneTime) return;
  sceneRefs::setShown(yieldSignIcon, false);
  sceneRefs::setShown(signNotFollow, true);
}

RT_REFLECT(yieldSignCheck, rt::Component) {
  t.field("yieldSignIcon", &yieldSignCheck::yieldSignIcon);
  t.field("signFollow", &yieldSignCheck::signFollow);
  t.field("signNotFollow", &yieldSignCheck::signNotFollow);
  t.readOnly("oneTime", &yieldSignCheck::judged);
}
