// Asks the ad handler to pre-load an interstitial each time its panel opens.
#pragma once

#include "platform/core/engine.h"

class onenable : public rt::Component {
 public:
  void onEnable() override;
};
