/*
 * Activates the object behind the first handle of AdsArray; an empty list is passed over silently,
 * while a handle that no longer resolves is logged.
 */
#include "promo/CrossPromotion.h"

#include "platform/core/log.h"

void CrossPromotion::CallCrossPromoAd() {
  if (AdsArray.empty()) return;
  if (rt::GameObject* first = AdsArray.front().get())
    first->setActive(true);
  else
    rt::Log::error("CrossPromotion on \"" + gameObject().path() + "\": AdsArray[0] is gone");
}

RT_REFLECT(CrossPromotion, rt::Component) {
  t.field("AdsArray", &CrossPromotion::AdsArray);
  t.op("CallCrossPromoAd", &CrossPromotion::CallCrossPromoAd);
}
