/*
 * Starts a timed routine on each enable; when the wait ends, the routine deactivates its own
 * object.
 */
#include "data/autoDisable.h"

void autoDisable::onEnable() {
  startRoutine(hideLater());
}

rt::Routine autoDisable::hideLater() {
  co_await rt::wait(kShownSeconds);
  gameObject().setActive(false);
}

RT_REFLECT(autoDisable, rt::Component) {
  t.field("cashUpdate", &autoDisable::cashUpdate);
  t.field("add", &autoDisable::add);
  t.field("subtract", &autoDisable::subtract);
}
