// Like AdCallingFn, with only the interstitial show bound to buttons.
#pragma once

#include "platform/core/engine.h"

class AdsCalling : public rt::Component {
 public:
  void start() override;
  // Shows the interstitial, and asks for the next one 0.5 s of game time later.
  void ShowInterstitial();

 private:
  void LoadInterstitial();
  void ShowSmartBanners();
  rt::Routine reloadLater();
};
