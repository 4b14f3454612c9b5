/*
 * Schedules `delay` by name on showing and cancels it on hiding, so both strings must match.
 */
#include "util/autoEnableFalse.h"

void autoEnableFalse::onEnable() {
  invoke("delay", kShownSeconds);
}

void autoEnableFalse::onDisable() {
  cancelInvoke("delay");
}

void autoEnableFalse::delay() {
  gameObject().setActive(false);
}

RT_REFLECT(autoEnableFalse, rt::Component) {
  t.op("delay", &autoEnableFalse::delay);
}
