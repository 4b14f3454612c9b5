/*
 * Moves the route on when the player's car enters: hides thisObject, shows nextObject and copies
 * stopSign into the gamePlayManager.
 */
#include "rules/stopSignHandler.h"

#include "level/gamePlayManager.h"
#include "platform/bodies/bodies.h"
#include "util/sceneRefs.h"

void stopSignHandler::start() {
  sceneRefs::reportMissing(*this, {{"thisObject", static_cast<bool>(thisObject)}});
  // The icon is required only where a stop sign follows.
  if (stopSign)
    sceneRefs::reportMissing(*this, {{"stopSignIcon", static_cast<bool>(stopSignIcon)}});
}

void stopSignHandler::onTriggerEnter(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player") || completed) return;
  if (stopSign) sceneRefs::setShown(stopSignIcon, true);
  sceneRefs::setShown(thisObject, false);
  sceneRefs::setShown(nextObject, true);
  // Written for false as well, so a volume without a stop sign clears the value left by an earlier
  // one.
  if (gamePlayManager* conduct = gamePlayManager::instance.get()) conduct->stop = stopSign;
}

RT_REFLECT(stopSignHandler, rt::Component) {
  t.field("thisObject", &stopSignHandler::thisObject);
  t.field("nextObject", &stopSignHandler::nextObject);
  t.field("stopSign", &stopSignHandler::stopSign);
  t.field("stopSignIcon", &stopSignHandler::stopSignIcon);
  t.field("completed", &stopSignHandler::completed);
}
