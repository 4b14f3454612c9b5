#include "ads/LoadingAds.h"

void LoadingAds::onEnable() {
  invoke("showInterstitialStep", 0.2);
}

// A hidden overlay forgets its pending steps, so the next showing starts the sequence afresh.
void LoadingAds::onDisable() {
  cancelInvoke();
}

void LoadingAds::showInterstitialStep() {
  // Without a handler the overlay still closes and still calls back.
  if (AdsHandler* h = handler.get()) h->ShowInterstitialAd();
  invoke("notifyStep", 0.1);
}

void LoadingAds::notifyStep() {
  if (IsTimeScaled)
    gameObject().setActive(false);
  else
    invoke("closeStep", 0.1);
  if (Notify) Notify();
}

void LoadingAds::closeStep() {
  gameObject().setActive(false);
}

RT_REFLECT(LoadingAds, rt::Component) {
  t.field("handler", &LoadingAds::handler);
  t.field("IsTimeScaled", &LoadingAds::IsTimeScaled);
  t.op("showInterstitialStep", &LoadingAds::showInterstitialStep);
  t.op("notifyStep", &LoadingAds::notifyStep);
  t.op("closeStep", &LoadingAds::closeStep);
}
