/*
 * Asks for an interstitial and the small banners at scene start, then requests a new interstitial
 * after each show, looking the handler up again for each call.
 */
#include "ads/AdsCalling.h"

#include "ads/AdsHandler.h"

namespace {
constexpr double kReloadDelay = 0.5;
}

void AdsCalling::start() {
  LoadInterstitial();
  ShowSmartBanners();
}

// The reload is scheduled even when no handler was found.
void AdsCalling::ShowInterstitial() {
  if (AdsHandler* h = findAdsHandler()) h->ShowInterstitialAd();
  // Survives the button's panel being hidden right after the tap, as a delayed call would.
  startRoutine(reloadLater(), {.survivesHide = true});
}

void AdsCalling::LoadInterstitial() {
  if (AdsHandler* h = findAdsHandler()) h->LoadInterstitialAd();
}

void AdsCalling::ShowSmartBanners() {
  if (AdsHandler* h = findAdsHandler()) h->Show_SmallBanner1();
  if (AdsHandler* h = findAdsHandler()) h->Show_SmallBanner2();
}

// The handler is looked up after the wait, so one that appeared meanwhile is used.
rt::Routine AdsCalling::reloadLater() {
  co_await rt::wait(kReloadDelay);
  LoadInterstitial();
}

RT_REFLECT(AdsCalling, rt::Component) {
  t.op("ShowInterstitial", &AdsCalling::ShowInterstitial);
}
