// The one ad interface every scene calls. The mediation manager is its only real implementation;
// scenes find it with findAdsHandler() at the moment of each call and skip the call when there
// is none, so a scene without ads simply shows none.
#pragma once

#include <atomic>
#include <functional>

#include "ads/AdsLoadingStatus.h"
#include "platform/core/engine.h"

class AdsHandler : public rt::Component {
 public:
  // Both callbacks are bound to one operation of one object when made (see bindCall); a
  // callback whose object is gone does nothing.
  using RewardUserDelegate = std::function<void()>;
  using AfterLoading = std::function<void()>;

  // Editor settings.
  bool EnableTestModeAds = false;
  bool TwoBanners = false;
  bool DisableDebugLogs = true;
  rt::Handle<rt::GameObject> Loading;  // the loading overlay, carrying a LoadingAds

  // Shared by all handlers; written by the manager, possibly from network threads.
  static inline std::atomic<AdsLoadingStatus> rAdStatus{AdsLoadingStatus::NotLoaded};
  static inline std::atomic<AdsLoadingStatus> riAdStatus{AdsLoadingStatus::NotLoaded};
  static inline std::atomic<AdsLoadingStatus> iAdStatus{AdsLoadingStatus::NotLoaded};
  static inline std::atomic<AdsLoadingStatus> smallBannerStatus{AdsLoadingStatus::NotLoaded};
  static inline std::atomic<AdsLoadingStatus> small2ndBannerStatus{AdsLoadingStatus::NotLoaded};
  static inline std::atomic<AdsLoadingStatus> mediumBannerStatus{AdsLoadingStatus::NotLoaded};

  virtual bool IsInterstitialAdReady() = 0;
  virtual void ShowInterstitialAd() = 0;
  virtual void LoadInterstitialAd() = 0;
  virtual bool IsSmallFirstBannerReady() = 0;
  virtual void Load_SmallBanner1() = 0;
  virtual void Show_SmallBanner1() = 0;
  virtual void Hide_SmallBanner1Event() = 0;
  virtual bool IsSecondBannerReady() = 0;
  virtual void Load_SmallBanner2() = 0;
  virtual void Show_SmallBanner2() = 0;
  virtual void Hide_SmallBanner2Event() = 0;
  virtual bool IsMediumBannerReady() = 0;
  virtual void LoadMediumBanner() = 0;
  virtual void ShowMediumBanner(BannerPosition pos) = 0;
  virtual void HideMediumBannerEvent() = 0;
  virtual bool IsRewardedAdReady() = 0;
  virtual void LoadRewardedVideo() = 0;
  virtual void ShowRewardedVideo(RewardUserDelegate _delegate) = 0;
  virtual void LoadRewardedInterstitial() = 0;
  virtual void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) = 0;
  virtual bool IsRewardedInterstitialAdReady() = 0;

  // Shows the loading overlay, which shows an interstitial and then calls `afterLoading`.
  void ShowInt(AfterLoading afterLoading, bool IsTimeScaled);
  // A rewarded video on odd requests of the run, a rewarded interstitial on even ones.
  void ShowRewardedAdsBoth(RewardUserDelegate _delegate);
  void ShowRewardVideo();
  void GiveReward();

  // Which kind the next ShowRewardedAdsBoth asks for: 0 video, 1 rewarded interstitial.
  int alternation() const { return a; }

 private:
  int a = 0;
};

// The first ad handler of the loaded scenes, or null: looked up at the moment of each call.
inline AdsHandler* findAdsHandler() {
  return rt::findFirst<AdsHandler>();
}

// A callback bound to one operation of one script; it does nothing once the script is gone.
template <class T>
std::function<void()> bindCall(T* target, void (T::*operation)()) {
  rt::Handle<T> h(target);
  return [h, operation] {
    if (T* t = h.get()) (t->*operation)();
  };
}
