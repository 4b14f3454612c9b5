// Switches on a promotion object from a button or a scene event.
#pragma once

#include <vector>

#include "platform/core/engine.h"

class CrossPromotion : public rt::Component {
 public:
  // Only the first is ever shown; the rest are there for designers to swap in.
  std::vector<rt::Handle<rt::GameObject>> AdsArray;

  void CallCrossPromoAd();
};
