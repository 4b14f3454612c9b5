/*
 * When the player's car leaves, reads the flags that UTurnStart wrote into the shared group,
 * clears the one that is set and shows the matching alert. With both flags false, an exit changes
 * nothing.
 */
#include "rules/UTurnEnd.h"

#include "platform/bodies/bodies.h"
#include "util/sceneRefs.h"

void UTurnEnd::start() {
  sceneRefs::reportMissing(*this, {{"_uTurnManager", static_cast<bool>(_uTurnManager)}});
}

void UTurnEnd::onTriggerExit(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  UTurnManager* group = _uTurnManager.get();
  if (!group) return;
  if (group->notUturn) {
    group->notUturn = false;
    sceneRefs::setShown(group->uTurnBreak, true);
  } else if (group->uTurn) {
    group->uTurn = false;
    sceneRefs::setShown(group->uTurnFollow, true);
    if (UTurnManager* paired = group->_otherUturn.get()) paired->gameObject().setActive(false);
    sceneRefs::setShown(group->arrow2nd, false);
  }
}

RT_REFLECT(UTurnEnd, rt::Component) {
  t.field("_uTurnManager", &UTurnEnd::_uTurnManager);
}
