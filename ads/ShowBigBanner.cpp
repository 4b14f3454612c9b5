/*
 * Turns the object's enable and disable into paired banner calls on the ads handler, each skipped
 * when no handler is found.
 */
#include "ads/ShowBigBanner.h"

#include "ads/AdsHandler.h"

void ShowBigBanner::onEnable() {
  if (AdsHandler* h = findAdsHandler()) h->Hide_SmallBanner1Event();
  if (AdsHandler* h = findAdsHandler()) h->ShowMediumBanner(BannerPosition::BottomLeft);
}

void ShowBigBanner::onDisable() {
  if (AdsHandler* h = findAdsHandler()) h->HideMediumBannerEvent();
  if (AdsHandler* h = findAdsHandler()) h->Show_SmallBanner1();
}

RT_REFLECT(ShowBigBanner, rt::Component) {}
