/*
 * Swaps the banners through the ads handler on enable, skipping each call when there is none.
 */
#include "ads/ShowBigBannerLoading.h"

#include "ads/AdsHandler.h"

void ShowBigBannerLoading::onEnable() {
  if (AdsHandler* h = findAdsHandler()) h->Hide_SmallBanner1Event();
  if (AdsHandler* h = findAdsHandler()) h->ShowMediumBanner(BannerPosition::BottomLeft);
}

// Hides the rectangle only; small banner 1 is not asked for again.
void ShowBigBannerLoading::HideBigBanner() {
  if (AdsHandler* h = findAdsHandler()) h->HideMediumBannerEvent();
}

RT_REFLECT(ShowBigBannerLoading, rt::Component) {
  t.op("HideBigBanner", &ShowBigBannerLoading::HideBigBanner);
}
