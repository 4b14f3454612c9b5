/*
 * Passes button calls on to the ad handler and shows the reward object when a rewarded ad pays.
 * Each call looks the handler up afresh and does nothing when none is found.
 */
#include "ads/showAD.h"

#include "ads/AdsHandler.h"

void showAD::showBanner() {
  if (AdsHandler* h = findAdsHandler()) h->Show_SmallBanner1();
  if (AdsHandler* h = findAdsHandler()) h->Show_SmallBanner2();
}

void showAD::loadInter() {
  if (AdsHandler* h = findAdsHandler()) h->LoadInterstitialAd();
}

void showAD::showInt() {
  if (AdsHandler* h = findAdsHandler()) h->ShowInterstitialAd();
}

// Hands rewardDone over as the callback, so the reward object stays untouched until the handler
// calls it.
void showAD::showReward() {
  if (AdsHandler* h = findAdsHandler()) h->ShowRewardedAdsBoth(bindCall(this, &showAD::rewardDone));
}

void showAD::rewardDone() {
  if (rt::GameObject* r = reward.get()) r->setActive(true);
}

void showAD::bigBanner() {
  if (AdsHandler* h = findAdsHandler()) h->ShowMediumBanner(BannerPosition::Center);
}

RT_REFLECT(showAD, rt::Component) {
  t.field("reward", &showAD::reward);
  t.op("showBanner", &showAD::showBanner);
  t.op("loadInter", &showAD::loadInter);
  t.op("showInt", &showAD::showInt);
  t.op("showReward", &showAD::showReward);
  t.op("rewardDone", &showAD::rewardDone);
  t.op("bigBanner", &showAD::bigBanner);
}
