/*
 * Shows the level's light on screen while the player's car is in the plane and, on leaving,
 * compares trafficMode with the two judged colours. The light and the alerts belong to the
 * gamePlayManager, which is looked up anew on each event; without one, an error is logged and only
 * active is kept up to date. The verdict also stays in the manager's trafficLight flag: false
 * after red, true after green.
 */
#include "rules/checkTrafficLight.h"

#include "level/gamePlayManager.h"
#include "platform/bodies/bodies.h"
#include "platform/core/log.h"
#include "util/sceneRefs.h"

namespace {

gamePlayManager* conductFor(const rt::Component& plane) {
  gamePlayManager* conduct = gamePlayManager::instance.get();
  if (!conduct)
    rt::Log::error(plane.gameObject().path() +
                   ": checkTrafficLight needs a gamePlayManager in the level for its light and "
                   "alerts");
  return conduct;
}

void showLightOnScreen(gamePlayManager& conduct, bool shown) {
  if (rt::Component* ui = conduct.trafficLightUI.get()) ui->gameObject().setActive(shown);
}

}  // namespace

void checkTrafficLight::onTriggerEnter(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (gamePlayManager* conduct = conductFor(*this)) showLightOnScreen(*conduct, true);
  active = true;
}

void checkTrafficLight::onTriggerExit(rt::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  gamePlayManager* conduct = conductFor(*this);
  if (conduct) showLightOnScreen(*conduct, false);
  // Cleared before the early return, so the flag is right even in a level without a
  // gamePlayManager.
  active = false;
  if (!conduct) return;
  if (trafficMode == kRed) {
    sceneRefs::setShown(conduct->signalBreakFine, true);
    conduct->trafficLight = false;
  } else if (trafficMode == kGreen) {
    sceneRefs::setShown(conduct->signalFollowReward, true);
    conduct->trafficLight = true;
  }
}

RT_REFLECT(checkTrafficLight, rt::Component) {
  t.field("trafficMode", &checkTrafficLight::trafficMode);
  t.field("active", &checkTrafficLight::active);
}
