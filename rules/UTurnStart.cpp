/*
 * Writes the kind of this entry into the shared group for UTurnEnd to judge later, and ties the
 * sign to the car's presence.
 */
#include "rules/UTurnStart.h"

#include "platform/bodies/bodies.h"
#include "util/sceneRefs.h"

void UTurnStart::start() {
  sceneRefs::reportMissing(*this, {{"_uTurnManager", static_cast<bool>(_uTurnManager)},
                                   {"sign", static_cast<bool>(sign)}});
}

void UTurnStart::onTriggerEnter(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (UTurnManager* group = _uTurnManager.get()) {
    // Both flags are written together, so a new entry replaces the earlier one and exactly one is
    // true afterwards.
    group->notUturn = !uTurn;
    group->uTurn = uTurn;
  }
  sceneRefs::setShown(sign, true);
}

void UTurnStart::onTriggerExit(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  sceneRefs::setShown(sign, false);
}

RT_REFLECT(UTurnStart, rt::Component) {
  t.field("_uTurnManager", &UTurnStart::_uTurnManager);
  t.field("uTurn", &UTurnStart::uTurn);
  t.field("sign", &UTurnStart::sign);
}
