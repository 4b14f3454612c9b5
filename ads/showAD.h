// Ad requests for buttons; a granted reward shows the `reward` object.
#pragma once

#include "platform/core/engine.h"

class showAD : public rt::Component {
 public:
  rt::Handle<rt::GameObject> reward;  // shown when a rewarded ad pays

  void showBanner();
  void loadInter();
  void showInt();
  void showReward();
  void rewardDone();
  void bigBanner();
};
