/*
 * Logs whatever enters the zone, then switches off the chase camera if it was the player.
 */
#include "level/levelFailed.h"

#include "platform/bodies/bodies.h"
#include "platform/core/log.h"
#include "platform/vehicle/vehicle.h"

void levelFailed::onTriggerEnter(rt::Collider& other) {
  rt::Rigidbody* body = other.attachedRigidbody();
  // The body is preferred over the collider, so a hit by a child part is judged by the tag of the
  // body's own object.
  const rt::GameObject& entering = body ? body->gameObject() : other.gameObject();
  rt::Log::error("fall-off zone \"" + gameObject().path() + "\" entered by a body tagged \"" +
                 entering.tag() + "\"");
  if (!entering.compareTag("Player")) return;
  if (auto* chase = rt::findFirst<rt::ChaseCamera>()) chase->setEnabled(false);
}

RT_REFLECT(levelFailed, rt::Component) {}
