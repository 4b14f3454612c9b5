/*
 * Checks the two alert handles on start; the paired group and the second arrow are left out of the
 * check because a group may do without them.
 */
#include "rules/UTurnManager.h"

#include "util/sceneRefs.h"

void UTurnManager::start() {
  sceneRefs::reportMissing(*this, {{"uTurnFollow", static_cast<bool>(uTurnFollow)},
                                   {"uTurnBreak", static_cast<bool>(uTurnBreak)}});
}

RT_REFLECT(UTurnManager, rt::Component) {
  t.field("notUturn", &UTurnManager::notUturn);
  t.field("uTurn", &UTurnManager::uTurn);
  t.field("uTurnFollow", &UTurnManager::uTurnFollow);
  t.field("uTurnBreak", &UTurnManager::uTurnBreak);
  t.field("_otherUturn", &UTurnManager::_otherUturn);
  t.field("arrow2nd", &UTurnManager::arrow2nd);
}
