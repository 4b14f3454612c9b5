// The rewarded video (primary high-tier unit, then the fallback placement after a primary ad
// fails to open) and the rewarded interstitial (one primary unit, no fallback). Grants: the
// primary video when it opens, the fallback video when it completes, the rewarded interstitial
// when it closes; each calls the stored reward callback once, on the main thread.
#include <cstdio>

#include "ads/Admob_LogHelper.h"
#include "ads/Logging.h"
#include "ads/VexaAdmobAdsManager.h"

using rt::ads::AdNetworks;

namespace {

// A reward amount as the network's own text form gives it: 10, 2.5.
std::string amountText(double amount) {
  // Fifteen significant digits without trailing zeros: 2.50 gives "2.5", 10.0 gives "10". The
  // longest such text, with sign, point and a three-digit exponent, is 22 characters, so 32 bytes
  // hold it.
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", amount);
  return text;
}

}  // namespace

// ---- Rewarded video ----

bool VexaAdmobAdsManager::IsRewardedAdReady() {
  // The slot is read once into a local, so the null test and canShowAd ask the same ad even if
  // another is stored in between.
  auto ad = rewardBasedVideo.load();
  return ad && ad->canShowAd();
}

void VexaAdmobAdsManager::LoadRewardedVideo() {
  if (!isAdmobInitialized || IsRewardedAdReady() || rAdStatus == AdsLoadingStatus::Loading) return;
  if (!networkReachable()) return;
  if (RewardVideo_High_Ecpm) {
    // Registers this loader so that the failed-to-open handler can run it again through
    // RewardVideo_Vantor.invoke(). The impression, opened and closed handlers take the entry out.
    RewardVideo_Vantor.add({self(), &VexaAdmobAdsManager::LoadRewardedVideo});
    Admob_LogHelper::LogSender(AdmobEvents::LoadRewardedVideo_High_Ecpm);
    const rt::ads::AdRequest request;
    // Set before the request goes out: if the answer came within the call, setting it afterwards
    // would overwrite NoInventory with Loading, and later requests would be refused.
    rAdStatus = AdsLoadingStatus::Loading;
    AdNetworks::primary().loadRewarded(
        ids().RewardedVideo, request,
        [h = self(), main = rt::callingThread()](std::shared_ptr<rt::ads::RewardedAd> ad,
                                                 const std::optional<rt::ads::AdError>& error) {
          onMainThread(main, h,
                       [ad, error](VexaAdmobAdsManager& m) { m.onRewardedLoaded(ad, error); });
        });
  } else if (VantorRewarded) {
    // Nobody listens to this load: the slot learns of the fallback ad only when it is shown.
    AdNetworks::fallback().load(ids().Vantor_RewardedVideo);
  }
}

// As for the interstitial, a load that brought no ad records NoInventory, so that the next
// request is not refused.
void VexaAdmobAdsManager::onRewardedLoaded(const std::shared_ptr<rt::ads::RewardedAd>& ad,
                                           const std::optional<rt::ads::AdError>& error) {
  // The error is tested first, so an ad that arrived together with an error would not be stored.
  if (error) {
    Logging::Log("Rewarded ad failed to load an ad with error : " + error->toString());
    rAdStatus = AdsLoadingStatus::NoInventory;
    return;
  }
  if (!ad) {
    Logging::Log("Unexpected error: Rewarded load event fired with null ad and null error.");
    rAdStatus = AdsLoadingStatus::NoInventory;
    return;
  }
  Logging::Log("Rewarded ad loaded with response : " + responseText(ad->responseInfo()));
  // rAdStatus is left at Loading here; the handlers attached next move it on once the ad is shown
  // or fails to open.
  rewardBasedVideo.store(ad);
  attachRewardedHandlers(*ad);
}

// The handlers capture the manager's handle and the list entry but not the ad, so the ad does not
// keep itself alive through its own callbacks. Those that change state do so inside queued, and
// they read RewardVideo_High_Ecpm when that work runs, not when the event fired.
void VexaAdmobAdsManager::attachRewardedHandlers(rt::ads::RewardedAd& ad) {
  // Must be the same pair that LoadRewardedVideo adds, or the removals below would not match it.
  const RewardVideoVantor entry{self(), &VexaAdmobAdsManager::LoadRewardedVideo};
  ad.onAdPaid([](const rt::ads::AdValue&) {});
  ad.onAdImpressionRecorded([h = self(), entry] {
    Logging::Log("Rewarded ad recorded an impression.");
    queued(h, [entry](VexaAdmobAdsManager&) {
      if (!RewardVideo_High_Ecpm) return;
      RewardVideo_Vantor.remove(entry);
      // Loaded is recorded at the impression, not when the ad arrives, and so is the Loaded event
      // sent below. The loader refuses on Loading alone, so Loaded here and NotLoaded on opening
      // both let a later request through.
      rAdStatus = AdsLoadingStatus::Loaded;
      VantorRewarded = false;
      Admob_LogHelper::LogSender(AdmobEvents::RewardedVideo_Loaded_High_Ecpm);
    });
  });
  ad.onAdClicked([] { Logging::Log("Rewarded ad was clicked."); });
  // The primary video pays when it opens, not when it is watched to the end.
  ad.onAdFullScreenContentOpened([h = self(), entry] {
    Logging::Log("Rewarded ad full screen content opened.");
    queued(h, [entry](VexaAdmobAdsManager&) {
      if (!RewardVideo_High_Ecpm) return;
      RewardVideo_Vantor.remove(entry);
      rAdStatus = AdsLoadingStatus::NotLoaded;
      grantReward();
      Admob_LogHelper::LogSender(AdmobEvents::RewardedVideo_Displayed_High_Ecpm);
    });
  });
  ad.onAdFullScreenContentClosed([h = self(), entry] {
    Logging::Log("Rewarded ad full screen content closed.");
    queued(h, [entry](VexaAdmobAdsManager& m) {
      if (!RewardVideo_High_Ecpm) return;
      RewardVideo_Vantor.remove(entry);
      rAdStatus = AdsLoadingStatus::NotLoaded;
      Logging::Log("Vexa >> Admob:rad:Closed_H_Ecpm");
      Admob_LogHelper::LogSender(AdmobEvents::RewardedVideo_Closed_High_Ecpm);
      // Comes last because a load that goes ahead adds the entry again and sets rAdStatus to
      // Loading; the removal and the NotLoaded above would undo both if they ran after it.
      m.LoadRewardedVideo();
    });
  });
  ad.onAdFullScreenContentFailed([h = self()](const std::optional<rt::ads::AdError>& error) {
    Logging::Log("Rewarded ad failed to open full screen content with error : " + errorText(error));
    queued(h, [](VexaAdmobAdsManager&) {
      if (!RewardVideo_High_Ecpm) return;
      // An ad that failed to open may still have the status Loading from its request. Both this
      // and VantorRewarded are set before invoke, because the loader it runs reads them: with
      // Loading left in place it would return at its first check.
      rAdStatus = AdsLoadingStatus::NoInventory;
      Admob_LogHelper::LogSender(AdmobEvents::RewardedVideo_NoInventory_High_Ecpm);
      VantorRewarded = true;
      RewardVideo_Vantor.invoke();
    });
  });
}

// The callback is stored before the ad is checked, so a request that finds no ad ready still
// replaces the callback stored earlier. NotifyReward is shared with ShowRewardedInterstitialAd:
// the latest request of either kind supplies the callback for the next grant. With neither network
// flag set, the delegate is dropped.
void VexaAdmobAdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
  auto reward = std::make_shared<const RewardUserDelegate>(std::move(_delegate));
  if (RewardVideo_High_Ecpm) {
    NotifyReward.store(reward);
    Admob_LogHelper::LogSender(AdmobEvents::ShowRewardedVideo_High_Ecpm);
    auto ad = rewardBasedVideo.load();
    if (!ad || !ad->canShowAd()) return;
    Admob_LogHelper::LogSender(AdmobEvents::RewardedVideo_WillDisplay_High_Ecpm);
    // This report is logged and grants nothing; the opened handler has that task.
    ad->show([](const rt::ads::Reward& r) {
      Logging::Log("Rewarded ad granted a reward: " + amountText(r.amount) + " " + r.type);
    });
  } else if (VantorRewarded) {
    NotifyReward.store(reward);
    AdNetworks::fallback().show(ids().Vantor_RewardedVideo, this);
  }
}

// ---- Rewarded interstitial ----

bool VexaAdmobAdsManager::IsRewardedInterstitialAdReady() {
  // Both tests are needed: a closed ad stays in the slot until the next load replaces it, and the
  // flag lowered on closing is what marks it as used.
  return rewardedInterstitialAd.load() && rewardedInterstitialHighECPMLoaded;
}

void VexaAdmobAdsManager::LoadRewardedInterstitial() {
  if (!isAdmobInitialized || IsRewardedInterstitialAdReady() ||
      riAdStatus == AdsLoadingStatus::Loading || !networkReachable())
    return;
  Admob_LogHelper::LogSender(AdmobEvents::LoadRewardedInterstitialAd_H_ECPM);
  const rt::ads::AdRequest request;
  riAdStatus = AdsLoadingStatus::Loading;
  AdNetworks::primary().loadRewardedInterstitial(
      ids().RewardedInt, request,
      [h = self(), main = rt::callingThread()](std::shared_ptr<rt::ads::RewardedInterstitialAd> ad,
                                               const std::optional<rt::ads::AdError>& error) {
        onMainThread(main, h, [ad, error](VexaAdmobAdsManager& m) {
          m.onRewardedInterstitialLoaded(ad, error);
        });
      });
}

// A load that brought no ad records NoInventory, so that the next request goes ahead.
void VexaAdmobAdsManager::onRewardedInterstitialLoaded(
    const std::shared_ptr<rt::ads::RewardedInterstitialAd>& ad,
    const std::optional<rt::ads::AdError>& error) {
  if (error) {
    Logging::Log("Rewarded interstitial ad failed to load an ad with error : " + error->toString());
    riAdStatus = AdsLoadingStatus::NoInventory;
    return;
  }
  if (!ad) {
    Logging::Log(
        "Unexpected error: Rewarded interstitial load event fired with null ad and null error.");
    riAdStatus = AdsLoadingStatus::NoInventory;
    return;
  }
  Logging::Log("Rewarded interstitial ad loaded with response : " +
               responseText(ad->responseInfo()));
  rewardedInterstitialAd.store(ad);
  // Raised after the store, since with the flag up first the previous, already closed ad would
  // briefly count as ready.
  rewardedInterstitialHighECPMLoaded = true;
  attachRewardedInterstitialHandlers(*ad);
}

void VexaAdmobAdsManager::attachRewardedInterstitialHandlers(rt::ads::RewardedInterstitialAd& ad) {
  ad.onAdPaid([](const rt::ads::AdValue&) {});
  ad.onAdImpressionRecorded(
      [] { Logging::Log("Rewarded interstitial ad recorded an impression."); });
  ad.onAdClicked([] { Logging::Log("Rewarded interstitial ad was clicked."); });
  ad.onAdFullScreenContentOpened([h = self()] {
    Logging::Log("Rewarded interstitial ad has presented.");
    queued(h, [](VexaAdmobAdsManager&) {
      // The ready flag stays up during the show, so a load requested while the ad is on screen is
      // still refused; closing lowers it.
      riAdStatus = AdsLoadingStatus::NotLoaded;
      Admob_LogHelper::LogSender(AdmobEvents::RewardedInterstitialAdDisplayed_H_ECPM);
    });
  });
  // Pays on closing, whether or not the network reported the reward as earned.
  ad.onAdFullScreenContentClosed([h = self()] {
    Logging::Log("Rewarded interstitial ad has dismissed presentation.");
    queued(h, [](VexaAdmobAdsManager& m) {
      // The flag and the status are both reset before the reload below, which would otherwise
      // return at its first check.
      m.rewardedInterstitialHighECPMLoaded = false;
      riAdStatus = AdsLoadingStatus::NotLoaded;
      Admob_LogHelper::LogSender(AdmobEvents::RewardedInterstitialAdClosed_H_ECPM);
      // The callback runs before the reload. If it starts a load itself, riAdStatus is already
      // Loading and the call below returns without a second request.
      grantReward();
      m.LoadRewardedInterstitial();
    });
  });
  // The ad stays stored and ready: the next show request tries it again.
  ad.onAdFullScreenContentFailed([h = self()](const std::optional<rt::ads::AdError>&) {
    queued(h, [](VexaAdmobAdsManager&) {
      riAdStatus = AdsLoadingStatus::NotLoaded;
      Logging::Log("Admob:riad:FailedToShow:HCPM");
    });
  });
}

void VexaAdmobAdsManager::ShowRewardedInterstitialAd(RewardUserDelegate _delegate) {
  NotifyReward.store(std::make_shared<const RewardUserDelegate>(std::move(_delegate)));
  Admob_LogHelper::LogSender(AdmobEvents::ShowRewardedInterstitialAd_H_ECPM);
  auto ad = rewardedInterstitialAd.load();
  if (!ad || !rewardedInterstitialHighECPMLoaded) return;
  ad->show([h = self(), main = rt::callingThread()](const rt::ads::Reward& reward) {
    onMainThread(main, h, [reward](VexaAdmobAdsManager& m) { m.userEarnedRewardCallback(reward); });
  });
}

// Left empty because the closed handler grants the reward; granting here as well would call
// grantReward twice for one show.
void VexaAdmobAdsManager::userEarnedRewardCallback(const rt::ads::Reward&) {}
