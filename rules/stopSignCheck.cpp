/*
 * Judges a stop line from the trigger callbacks of the player's car. Each stay report reads the
 * speed through playerCar and adds to a running count while the car is slow; the report that
 * reaches kReportsToStop shows signFollow. The exit looks at that same count to choose whether
 * signNotFollow appears.
 */
#include "rules/stopSignCheck.h"

#include "platform/bodies/bodies.h"
#include "platform/core/log.h"
#include "rules/playerCar.h"
#include "util/sceneRefs.h"

void stopSignCheck::start() {
  sceneRefs::reportMissing(*this, {{"stopSignIcon", static_cast<bool>(stopSignIcon)},
                                   {"signFollow", static_cast<bool>(signFollow)},
                                   {"signNotFollow", static_cast<bool>(signNotFollow)}});
  // noLeftSign is used only with noLeftTurn set, so it may stay empty otherwise.
  if (noLeftTurn) sceneRefs::reportMissing(*this, {{"noLeftSign", static_cast<bool>(noLeftSign)}});
}

void stopSignCheck::onTriggerStay(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  sceneRefs::setShown(stopSignIcon, true);
  if (rt::CarController* car = playerCar::active()) {
    if (car->speed() <= kStoppedKmh) {
      ++count;
      // From zero, slow reports 1 to 49 only raise the count; the 50th accepts the stop, and
      // oneTime keeps later ones from showing signFollow again.
      if (count >= kReportsToStop && !oneTime) {
        sceneRefs::setShown(stopSignIcon, false);
        sceneRefs::setShown(signFollow, true);
        oneTime = true;
      }
    }
  } else if (!reportedNoCar_) {
    // Without the car's speed nothing counts as stopping; say so once, not fifty times a second.
    reportedNoCar_ = true;
    rt::Log::error(gameObject().path() +
                   ": stopSignCheck cannot read the car's speed (no gamePlayManager or no car)");
  }
  if (noLeftTurn) sceneRefs::setShown(noLeftSign, true);
}

void stopSignCheck::onTriggerExit(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  // With 30 slow reports from one visit and 20 from the next, the second exit finds 50 and shows
  // no alert.
  if (count < kReportsToStop) {
    sceneRefs::setShown(stopSignIcon, false);
    sceneRefs::setShown(signNotFollow, true);
  }
  sceneRefs::setShown(stopSignIcon, false);
  if (noLeftTurn) sceneRefs::setShown(noLeftSign, false);
}

RT_REFLECT(stopSignCheck, rt::Component) {
  t.field("count", &stopSignCheck::count);
  t.field("stopSignIcon", &stopSignCheck::stopSignIcon);
  t.field("signFollow", &stopSignCheck::signFollow);
  t.field("signNotFollow", &stopSignCheck::signNotFollow);
  t.field("noLeftTurn", &stopSignCheck::noLeftTurn);
  t.field("noLeftSign", &stopSignCheck::noLeftSign);
  t.readOnly("oneTime", &stopSignCheck::accepted);
}
