/*
 * Passes one lamp's colour to the check plane and, while that plane is active, to the on-screen
 * light. onEnable writes the mode and tint once per switch-on; mirrorToScreen runs there and again
 * on every update, reaching the screen through trafficLightUIManager::instance.
 */
#include "rules/trafficLightAlert.h"

#include "platform/core/log.h"
#include "platform/core/look.h"
#include "rules/checkTrafficLight.h"
#include "rules/trafficLightUIManager.h"
#include "util/sceneRefs.h"

void trafficLightAlert::start() {
  if (!plane)
    sceneRefs::reportMissing(*this, {{"plane", false}});
  else if (!check())
    rt::Log::error(gameObject().path() + ": trafficLightAlert.plane \"" + plane->path() +
                   "\" has no checkTrafficLight");
}

// Looked up afresh on each call; null covers both an empty plane and one without the component.
checkTrafficLight* trafficLightAlert::check() const {
  rt::GameObject* p = plane.get();
  return p ? p->getComponent<checkTrafficLight>() : nullptr;
}

void trafficLightAlert::onEnable() {
  if (checkTrafficLight* c = check()) c->trafficMode = trafficMode;
  if (rt::GameObject* p = plane.get())
    if (auto* look = p->getComponent<rt::Renderer>()) look->color = _color;
  mirrorToScreen();
}

// Repeated each frame because the plane can become active, or the screen light be published, after
// this lamp was switched on.
void trafficLightAlert::update() {
  mirrorToScreen();
}

void trafficLightAlert::mirrorToScreen() const {
  checkTrafficLight* c = check();
  trafficLightUIManager* ui = trafficLightUIManager::instance.get();
  if (!c || !c->active || !ui) return;
  using sceneRefs::setShown;
  // One lamp is shown and the other two hidden; a mode matching none of the three leaves the
  // screen as it was.
  if (trafficMode == checkTrafficLight::kRed) {
    setShown(ui->greenLight, false);
    setShown(ui->yellowLight, false);
    setShown(ui->redLight, true);
  } else if (trafficMode == checkTrafficLight::kYellow) {
    setShown(ui->greenLight, false);
    setShown(ui->yellowLight, true);
    setShown(ui->redLight, false);
  } else if (trafficMode == checkTrafficLight::kGreen) {
    setShown(ui->redLight, false);
    setShown(ui->yellowLight, false);
    setShown(ui->greenLight, true);
  }
}

RT_REFLECT(trafficLightAlert, rt::Component) {
  t.field("trafficMode", &trafficLightAlert::trafficMode);
  t.field("plane", &trafficLightAlert::plane);
  t.field("_color", &trafficLightAlert::_color);
}
