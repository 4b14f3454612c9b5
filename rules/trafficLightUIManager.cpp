/*
 * Publishes the on-screen light so that each trafficLightAlert can find its lamps, and reports
 * unassigned ones at start.
 */
#include "rules/trafficLightUIManager.h"

#include "util/sceneRefs.h"

void trafficLightUIManager::onEnable() {
  // Set on every enable, so the object enabled last is the one the alerts write to.
  instance = this;
}

void trafficLightUIManager::start() {
  sceneRefs::reportMissing(*this, {{"redLight", static_cast<bool>(redLight)},
                                   {"yellowLight", static_cast<bool>(yellowLight)},
                                   {"greenLight", static_cast<bool>(greenLight)}});
}

RT_REFLECT(trafficLightUIManager, rt::Component) {
  t.staticField("instance", &trafficLightUIManager::instance);
  t.field("redLight", &trafficLightUIManager::redLight);
  t.field("yellowLight", &trafficLightUIManager::yellowLight);
  t.field("greenLight", &trafficLightUIManager::greenLight);
}
