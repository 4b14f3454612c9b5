/*
 * Hands the route from thisObject to nextObject when the player's car enters, unless completed is
 * set.
 */
#include "rules/trafficLightHandling.h"

#include "platform/bodies/bodies.h"
#include "util/sceneRefs.h"

void trafficLightHandling::start() {
  // Only thisObject is required; an empty nextObject goes unreported.
  sceneRefs::reportMissing(*this, {{"thisObject", static_cast<bool>(thisObject)}});
}

void trafficLightHandling::onTriggerEnter(rt::Collider& other) {
  // This code reads completed but does not set it.
  if (!other.gameObject().compareTag("Player") || completed) return;
  sceneRefs::setShown(thisObject, false);
  sceneRefs::setShown(nextObject, true);
}

RT_REFLECT(trafficLightHandling, rt::Component) {
  t.field("thisObject", &trafficLightHandling::thisObject);
  t.field("nextObject", &trafficLightHandling::nextObject);
  t.field("completed", &trafficLightHandling::completed);
}
