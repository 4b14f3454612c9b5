#include "ads/AdCallingFn.h"

#include "ads/AdsHandler.h"

namespace {
constexpr double kReloadAfterShow = 0.5;
}

void AdCallingFn::start() {
  LoadInterstitial();
  SmartBanners();
}

void AdCallingFn::LoadInterstitial() {
  if (AdsHandler* h = findAdsHandler()) h->LoadInterstitialAd();
}

// Each call finds the handler again: one that is gone between the two is not called.
void AdCallingFn::SmartBanners() {
  if (AdsHandler* h = findAdsHandler()) h->Show_SmallBanner1();
  if (AdsHandler* h = findAdsHandler()) h->Show_SmallBanner2();
}

// The reload is asked for even when no handler was there to show anything.
void AdCallingFn::ShowInterstitial() {
  if (AdsHandler* h = findAdsHandler()) h->ShowInterstitialAd();
  invoke("LoadInterstitial", kReloadAfterShow);
}

void AdCallingFn::HideBanner() {
  if (AdsHandler* h = findAdsHandler()) h->ShowMediumBanner(BannerPosition::BottomLeft);
  if (AdsHandler* h = findAdsHandler()) h->Hide_SmallBanner1Event();
}

RT_REFLECT(AdCallingFn, rt::Component) {
  t.op("LoadInterstitial", &AdCallingFn::LoadInterstitial);
  t.op("SmartBanners", &AdCallingFn::SmartBanners);
  t.op("ShowInterstitial", &AdCallingFn::ShowInterstitial);
  t.op("HideBanner", &AdCallingFn::HideBanner);
}
