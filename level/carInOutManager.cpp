/*
 * Advances the view counter on a click and hides the listed objects in view 1.
 */
#include "level/carInOutManager.h"

void carInOutManager::onButtonClick() {
  // From 3, or from a value outside the range, it returns to 0.
  count = count >= 0 && count < kViews - 1 ? count + 1 : 0;
  allcheck(count != 1);
}

void carInOutManager::allcheck(bool shown) {
  for (auto& o : objectFalse)
    if (rt::GameObject* object = o.get()) object->setActive(shown);
}

RT_REFLECT(carInOutManager, rt::Component) {
  t.field("count", &carInOutManager::count);
  t.field("objectFalse", &carInOutManager::objectFalse);
  t.op("onButtonClick", &carInOutManager::onButtonClick);
  t.op("allcheck", &carInOutManager::allcheck);
}
