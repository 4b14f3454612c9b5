/*
 * Forwards each enable to LoadInterstitialAd, when an ad handler is found.
 */
#include "ads/onenable.h"

#include "ads/AdsHandler.h"

void onenable::onEnable() {
  if (AdsHandler* ads = findAdsHandler()) ads->LoadInterstitialAd();
}

RT_REFLECT(onenable, rt::Component) {}
