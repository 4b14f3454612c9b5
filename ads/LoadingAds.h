// The loading overlay shown around an interstitial: waits a moment, asks for the interstitial,
// then hands control back through the shared Notify callback and closes.
#pragma once

#include "ads/AdsHandler.h"

class LoadingAds : public rt::Component {
 public:
  rt::Handle<AdsHandler> handler;
  bool IsTimeScaled = false;
  // One callback for every overlay; each ShowInt replaces it and it stays set after use.
  static inline AdsHandler::AfterLoading Notify;

  void onEnable() override;
  void onDisable() override;

  // The three timed steps, scheduled by name in game time.
  void showInterstitialStep();
  void notifyStep();
  void closeStep();
};
