/*
 * Shows the violation sign on the first stay report from the player's car.
 */
#include "rules/noLeftTurnSign.h"

#include "platform/bodies/bodies.h"
#include "util/sceneRefs.h"

void noLeftTurnSign::start() {
  sceneRefs::reportMissing(*this, {{"signNotFollow", static_cast<bool>(signNotFollow)}});
}

void noLeftTurnSign::onTriggerStay(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player") || oneTime) return;
  sceneRefs::setShown(signNotFollow, true);
  oneTime = true;
}

RT_REFLECT(noLeftTurnSign, rt::Component) {
  t.field("signNotFollow", &noLeftTurnSign::signNotFollow);
  // Bound to the getter, so the private flag can be seen but not set.
  t.readOnly("oneTime", &noLeftTurnSign::fined);
}
