/*
 * Keeps the first instance across scene loads and destroys the object of a later one. Each show
 * call turns both objects on, then starts a routine that waits and turns them off again.
 */
#include "ads/adsManager.h"

#include "platform/core/time.h"

namespace {
constexpr double kShowSeconds = 3;
}

void adsManager::start() {
  if (instance && instance.get() != this) {
    rt::destroy(&gameObject());
    return;
  }
  instance = this;
  rt::engine().keepAcrossLoads(&gameObject());
}

void adsManager::showAds() {
  setShown(true);
  startRoutine(hideLater(false), {.survivesHide = true});
}

void adsManager::showAds1() {
  setShown(true);
  // The wait in hideLater counts game time, so with the scale left at 0 the overlay would not go
  // away.
  rt::Time::setTimeScale(1);
  startRoutine(hideLater(true), {.survivesHide = true});
}

void adsManager::setShown(bool shown) {
  if (rt::GameObject* o = canvasObject.get()) o->setActive(shown);
  if (rt::GameObject* o = adsObject.get()) o->setActive(shown);
}

rt::Routine adsManager::hideLater(bool pauseAfter) {
  co_await rt::wait(kShowSeconds);
  setShown(false);
  if (pauseAfter) rt::Time::setTimeScale(0);
}

RT_REFLECT(adsManager, rt::Component) {
  t.staticField("instance", &adsManager::instance);
  t.field("canvasObject", &adsManager::canvasObject);
  t.field("adsObject", &adsManager::adsObject);
  t.op("showAds", &adsManager::showAds);
  t.op("showAds1", &adsManager::showAds1);
}
