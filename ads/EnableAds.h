// Carried by scenes with its timer setting; nothing reads the timer.
#pragma once

#include "platform/core/engine.h"

class EnableAds : public rt::Component {
 public:
  float CPAdsEnableTimer = 0;
};
