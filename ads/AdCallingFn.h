// Asks for an interstitial and both small banners when its scene starts; its operations are bound
// to buttons.
#pragma once

#include "platform/core/engine.h"

class AdCallingFn : public rt::Component {
 public:
  void start() override;

  void LoadInterstitial();
  void SmartBanners();
  // Shows the interstitial, and asks for the next one 0.5 s of game time later.
  void ShowInterstitial();
  // Swaps small banner 1 for the medium rectangle at bottom-left.
  void HideBanner();
};
