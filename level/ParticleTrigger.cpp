#include "level/ParticleTrigger.h"

#include "platform/bodies/bodies.h"
#include "platform/core/log.h"

void ParticleTrigger::onTriggerEnter(rt::Collider& other) {
  rt::Rigidbody* body = other.attachedRigidbody();
  const rt::GameObject& entering = body ? body->gameObject() : other.gameObject();
  if (!entering.compareTag("Player")) return;
  rt::GameObject& self = gameObject();
  if (self.childCount() < 3) {
    rt::Log::error("pass-through effect \"" + self.path() + "\" needs three children, has " +
                   std::to_string(self.childCount()));
    return;
  }
  self.child(2)->setActive(false);
  // Shown afresh on every entry, so a burst plays again for a car that comes back through.
  self.child(0)->setActive(false);
  self.child(0)->setActive(true);
}

RT_REFLECT(ParticleTrigger, rt::Component) {}
