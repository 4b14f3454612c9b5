// The interstitial waterfall: the primary high-tier unit first; the fallback placement after a
// primary interstitial fails to open; back to the primary network once the fallback ad has shown
// or failed to, or a primary interstitial records an impression or closes.
#include "ads/Admob_LogHelper.h"
#include "ads/Logging.h"
#include "ads/VexaAdmobAdsManager.h"

using rt::ads::AdNetworks;

bool VexaAdmobAdsManager::IsInterstitialAdReady() {
  auto ad = Interstitial_High_Ecpm.load();
  return ad && ad->canShowAd();
}

void VexaAdmobAdsManager::LoadInterstitialAd() {
  if (!isAdmobInitialized || IsInterstitialAdReady() || iAdStatus == AdsLoadingStatus::Loading)
    return;
  if (!networkReachable()) return;
  if (Interstitial_HighEcpm) {
    Int_Vantor.add({self(), &VexaAdmobAdsManager::LoadInterstitialAd});
    Admob_LogHelper::LogSender(AdmobEvents::LoadInterstitial_High_Ecpm);
    const rt::ads::AdRequest request;
    iAdStatus = AdsLoadingStatus::Loading;
    AdNetworks::primary().loadInterstitial(
        ids().Intersitial, request,
        [h = self(), main = rt::callingThread()](std::shared_ptr<rt::ads::InterstitialAd> ad,
                                                 const std::optional<rt::ads::AdError>& error) {
          onMainThread(main, h,
                       [ad, error](VexaAdmobAdsManager& m) { m.onInterstitialLoaded(ad, error); });
        });
  } else if (VantorAds) {
    Admob_LogHelper::LogGAEvent("Load_Vantor_Int");
    AdNetworks::fallback().load(ids().Vantor_Interstitial_ID, this);
  }
}

// A load that brought no ad records NoInventory, so that the next request from a scene is not
// refused as if a load were still running; the slot stays on the primary network.
void VexaAdmobAdsManager::onInterstitialLoaded(const std::shared_ptr<rt::ads::InterstitialAd>& ad,
                                               const std::optional<rt::ads::AdError>& error) {
  if (error) {
    Admob_LogHelper::LogGAEvent("Interstitial ad failed to load an ad with error : " +
                                error->toString());
    iAdStatus = AdsLoadingStatus::NoInventory;
    return;
  }
  if (!ad) {
    Admob_LogHelper::LogGAEvent(
        "Unexpected error: Interstitial load event fired with null ad and null error.");
    iAdStatus = AdsLoadingStatus::NoInventory;
    return;
  }
  Admob_LogHelper::LogGAEvent("Interstitial ad loaded with response : " +
                              responseText(ad->responseInfo()));
  Interstitial_High_Ecpm.store(ad);
  attachInterstitialHandlers(ad);
}

void VexaAdmobAdsManager::attachInterstitialHandlers(
    const std::shared_ptr<rt::ads::InterstitialAd>& ad) {
  const InterstitialVantor entry{self(), &VexaAdmobAdsManager::LoadInterstitialAd};
  ad->onAdPaid([](const rt::ads::AdValue& value) {
    Admob_LogHelper::LogGAEvent(paidText("Interstitial ad paid ", value));
  });
  ad->onAdImpressionRecorded([h = self(), entry] {
    Admob_LogHelper::LogGAEvent("Interstitial ad recorded an impression.");
    queued(h, [entry](VexaAdmobAdsManager&) {
      if (!Interstitial_HighEcpm) return;
      iAdStatus = AdsLoadingStatus::Loaded;
      Admob_LogHelper::LogSender(AdmobEvents::Interstitial_Loaded_High_Ecpm);
      Int_Vantor.remove(entry);
      Interstitial_HighEcpm = true;
    });
  });
  ad->onAdClicked([] { Admob_LogHelper::LogGAEvent("Interstitial ad was clicked."); });
  ad->onAdFullScreenContentOpened([h = self(), entry] {
    Admob_LogHelper::LogGAEvent("Interstitial ad full screen content opened.");
    queued(h, [entry](VexaAdmobAdsManager&) {
      iAdStatus = AdsLoadingStatus::NotLoaded;
      if (!Interstitial_HighEcpm) return;
      Admob_LogHelper::LogSender(AdmobEvents::Interstitial_Displayed_High_Ecpm);
      Int_Vantor.remove(entry);
    });
  });
  // The closed ad is the one destroyed and let go. A newer ad loaded while this one was on screen
  // (a scene may ask for the next interstitial during the show) stays where it is.
  ad->onAdFullScreenContentClosed([h = self(), entry, weak = std::weak_ptr(ad)] {
    Admob_LogHelper::LogGAEvent("Interstitial ad full screen content closed.");
    queued(h, [entry, weak](VexaAdmobAdsManager& m) {
      Admob_LogHelper::LogSender(AdmobEvents::Interstitial_Closed_High_Ecpm);
      iAdStatus = AdsLoadingStatus::NotLoaded;
      if (!Interstitial_HighEcpm) return;
      if (auto closed = weak.lock()) {
        closed->destroy();
        auto held = closed;
        m.Interstitial_High_Ecpm.compareExchange(held, nullptr);
      }
      Int_Vantor.remove(entry);
      Interstitial_HighEcpm = true;
    });
  });
  ad->onAdFullScreenContentFailed([h = self()](const std::optional<rt::ads::AdError>& error) {
    Admob_LogHelper::LogGAEvent("Interstitial ad failed to open full screen content with error : " +
                                errorText(error));
    queued(h, [](VexaAdmobAdsManager&) {
      if (!Interstitial_HighEcpm) return;
      iAdStatus = AdsLoadingStatus::NoInventory;
      Admob_LogHelper::LogSender(AdmobEvents::Interstitial_NoInventory_High_Ecpm);
      VantorAds = true;
      Int_Vantor.invoke();
    });
  });
}

void VexaAdmobAdsManager::ShowInterstitialAd() {
  if (!isAdmobInitialized) return;
  if (Interstitial_HighEcpm) {
    auto ad = Interstitial_High_Ecpm.load();
    if (!ad || !ad->canShowAd()) return;
    Admob_LogHelper::LogSender(AdmobEvents::Interstitial_WillDisplay_High_Ecpm);
    ad->show();
  } else if (VantorAds) {
    // Asked whether or not the fallback ad has loaded: the network answers through its show
    // callbacks either way.
    Admob_LogHelper::LogGAEvent("vantor_interstitial_loaded");
    AdNetworks::fallback().show(ids().Vantor_Interstitial_ID, this);
  }
}
