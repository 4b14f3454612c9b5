#include "ads/PanelBanner.h"

#include "ads/AdsHandler.h"

// Each call looks the handler up again, as every scene ad call does.
void PanelBanner::onEnable() {
  if (AdsHandler* h = findAdsHandler()) h->Show_SmallBanner1();
  if (AdsHandler* h = findAdsHandler()) h->Show_SmallBanner2();
}

void PanelBanner::onDisable() {
  if (AdsHandler* h = findAdsHandler()) h->Hide_SmallBanner1Event();
  if (AdsHandler* h = findAdsHandler()) h->Hide_SmallBanner2Event();
}

void LevelAds::start() {
  if (AdsHandler* h = findAdsHandler()) h->LoadInterstitialAd();
}

RT_REFLECT(PanelBanner, rt::Component) {}
RT_REFLECT(LevelAds, rt::Component) {}
