// The mediation manager: the one real AdsHandler. It serves interstitials, two small banner slots,
// a medium rectangle, rewarded videos and rewarded interstitials from the primary network's
// eCPM-tiered units, falls back to the second network when a primary interstitial or rewarded
// video fails to show, and reports every step to analytics (Admob_LogHelper).
//
// Threads. Scenes call it on the main thread. The primary network's initialisation and load
// results and all fallback callbacks run their work on whatever thread delivers them; handlers on
// primary ad objects log at once and queue their state changes on the primary network's
// main-thread queue. That queue is the engine's own: the network's runOnMainThread hands actions
// to it, and the engine runs them once per frame, in order, before the per-frame calls. Hence
// every shared field is atomic, the ad objects and the reward callback sit in AtomicShared slots,
// and the reload lists are replaced by compare-and-swap.
//
// The implementation is split by flow: start-up here (VexaAdmobAdsManager.cpp), the interstitial
// waterfall, the banners and the rewarded ads in the files named after them.
#pragma once

#include <thread>

#include <atomic>
#include <memory>
#include <string>

#include "ads/AdsHandler.h"
#include "ads/ReloadList.h"
#include "ads/TierFlag.h"
#include "ads/VexaADMobID.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/atomic_shared.h"
#include "platform/ads/fallback_ad_network.h"
#include "platform/ads/primary_ad_network.h"
#include "platform/core/timed_worker.h"

class VexaAdmobAdsManager;

// A reload-list entry: one load operation of one manager. Equal entries have the same manager
// and the same operation; an entry whose manager is gone does nothing.
template <class Tag>
struct ManagerLoad {
  rt::Handle<VexaAdmobAdsManager> target;
  void (VexaAdmobAdsManager::*operation)() = nullptr;
  void operator()() const;
  bool operator==(const ManagerLoad& other) const {
    return target == other.target && operation == other.operation;
  }
};

class VexaAdmobAdsManager : public AdsHandler,
                            public rt::ads::FallbackInitListener,
                            public rt::ads::FallbackLoadListener,
                            public rt::ads::FallbackShowListener {
 public:
  // Each reload list has its own entry type, so one list can never take another slot's load.
  using InterstitialVantor = ManagerLoad<struct InterstitialVantorTag>;
  using SmallFirstBannerLow = ManagerLoad<struct SmallFirstBannerLowTag>;
  using SmallBannr2ndLowEcmp = ManagerLoad<struct SmallBannr2ndLowEcmpTag>;
  using MediumBannerLowECPM = ManagerLoad<struct MediumBannerLowECPMTag>;
  using RewardVideoVantor = ManagerLoad<struct RewardVideoVantorTag>;
  using BannerSlot = rt::AtomicShared<rt::ads::BannerView>;

  // ---- Editor settings ----
  BannerPosition banner1 = BannerPosition::Top;
  BannerPosition banner2 = BannerPosition::Bottom;
  VexaADMobID AndroidAdmob_Ads_ID;  // release builds
  VexaADMobID IosAndroid_Ads_ID;    // kept for the scenes that carry it; never selected
  VexaADMobID TestAdmob_Ads_ID;     // test builds (EnableTestModeAds)

  // ---- Run-time state ----
  // The chosen record itself, not a copy: set when the object wakes.
  VexaADMobID* ADMOB_ID = &AndroidAdmob_Ads_ID;
  std::atomic<bool> isAdmobInitialized{false};
  rt::AtomicShared<rt::ads::InterstitialAd> Interstitial_High_Ecpm;
  BannerSlot SmallBanner_L_Low_ECPM, SmallBanner_L_Medium_Ecpm;
  BannerSlot SmallBanner_R_Low_ECPM, SmallBanner_R_Medium_Ecpm;
  BannerSlot MediumBannerMediumEcpm, MediumBannerLowEcpm;
  rt::AtomicShared<rt::ads::RewardedAd> rewardBasedVideo;
  rt::AtomicShared<rt::ads::RewardedInterstitialAd> rewardedInterstitialAd;
  std::atomic<bool> rewardedInterstitialHighECPMLoaded{false};

  // ---- Shared by the whole run ----
  static inline std::atomic<bool> isSmallBannerLoadedFirst{false};
  static inline std::atomic<bool> isSmallBannerLoadedSecond{false};
  static inline std::atomic<bool> isMediumBannerLoaded{false};
  static inline ReloadList<InterstitialVantor> Int_Vantor;
  static inline TierFlag::Pair InterstitialSlot{true};
  static inline TierFlag Interstitial_HighEcpm{InterstitialSlot, true};
  static inline TierFlag VantorAds{InterstitialSlot, false};
  static inline ReloadList<SmallFirstBannerLow> First_Small_Banner_Low_Ecpm;
  static inline TierFlag::Pair FirstBannerTier{true};
  static inline TierFlag FirstBanner_Medium_Ecpm{FirstBannerTier, true};
  static inline TierFlag FirstBanner_Low_Ecpm{FirstBannerTier, false};
  static inline ReloadList<SmallBannr2ndLowEcmp> Second_Small_banner_Low_Ecpm;
  static inline TierFlag::Pair SecondBannerTier{true};
  static inline TierFlag SecondBanner_Medium_Ecpm{SecondBannerTier, true};
  static inline TierFlag SecondBanner_Low_Ecpm{SecondBannerTier, false};
  // The framework's debug-log switch: true silences Logging::Log.
  static inline std::atomic<bool> Logs{false};
  static inline ReloadList<MediumBannerLowECPM> MediumbannerLowEcpm;
  static inline TierFlag::Pair MediumBannerTier{true};
  static inline TierFlag MediumBanner_Medium_Ecpm{MediumBannerTier, true};
  static inline TierFlag MediumBanner_Low_Ecpm{MediumBannerTier, false};
  // The reward callback of the last rewarded show request; never cleared.
  static inline rt::AtomicShared<const RewardUserDelegate> NotifyReward;
  static inline ReloadList<RewardVideoVantor> RewardVideo_Vantor;
  static inline TierFlag::Pair RewardVideoSlot{true};
  static inline TierFlag RewardVideo_High_Ecpm{RewardVideoSlot, true};
  static inline TierFlag VantorRewarded{RewardVideoSlot, false};

  // Puts every shared field back to its start value, as at the start of the app. The game never
  // calls it; each test case is a new run.
  static void ResetRunState();

  // ---- AdsHandler ----
  bool IsInterstitialAdReady() override;
  void ShowInterstitialAd() override;
  void LoadInterstitialAd() override;
  bool IsSmallFirstBannerReady() override;
  void Load_SmallBanner1() override;
  void Show_SmallBanner1() override;
  void Hide_SmallBanner1Event() override;
  bool IsSecondBannerReady() override;
  void Load_SmallBanner2() override;
  void Show_SmallBanner2() override;
  void Hide_SmallBanner2Event() override;
  bool IsMediumBannerReady() override;
  void LoadMediumBanner() override;
  void ShowMediumBanner(BannerPosition pos) override;
  void HideMediumBannerEvent() override;
  bool IsRewardedAdReady() override;
  void LoadRewardedVideo() override;
  void ShowRewardedVideo(RewardUserDelegate _delegate) override;
  void LoadRewardedInterstitial() override;
  void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) override;
  bool IsRewardedInterstitialAdReady() override;

  // ---- Fallback network listener ----
  void onInitializationComplete() override;
  void onInitializationFailed(rt::ads::FallbackInitError error,
                              const std::string& message) override;
  void onAdLoaded(const std::string& placementId) override;
  void onAdFailedToLoad(const std::string& placementId, rt::ads::FallbackLoadError error,
                        const std::string& message) override;
  void onShowFailure(const std::string& placementId, rt::ads::FallbackShowError error,
                     const std::string& message) override;
  void onShowStart(const std::string& placementId) override;
  void onShowClick(const std::string& placementId) override;
  void onShowComplete(const std::string& placementId,
                      rt::ads::FallbackCompletionState state) override;

  // ---- Start-up ----
  void InitAdmob();
  void InitializeAds();
  // Decides from one ready adapter's class name whether ads may load.
  void MediationAdapterConsent(std::string AdapterClassname);
  // The same as Show_SmallBanner1.
  void ShowBanner();
  // The earned-reward callback of a shown rewarded interstitial: its grant comes when it closes.
  void userEarnedRewardCallback(const rt::ads::Reward& reward);

  // ADMOB_ID as scene files and scenarios see it: the chosen record, read and written in place.
  VexaADMobID activeIds() const { return *ADMOB_ID; }
  void setActiveIds(VexaADMobID ids) { *ADMOB_ID = std::move(ids); }

  void awake() override;
  void start() override;

 private:
  template <class Entry>
  struct SmallSlot;
  SmallSlot<SmallFirstBannerLow> firstSlot();
  SmallSlot<SmallBannr2ndLowEcmp> secondSlot();
  template <class F>
  void withSmallSlot(int index, F&& f);
  template <class Entry>
  void loadSmall(const SmallSlot<Entry>& slot);
  template <class Entry>
  void attachSmallHandlers(const SmallSlot<Entry>& slot, rt::ads::BannerView& view, bool medium);
  template <class Entry>
  void smallLoaded(const SmallSlot<Entry>& slot, bool medium);
  template <class Entry>
  void smallFailed(const SmallSlot<Entry>& slot, bool medium);
  template <class Entry>
  void showSmall(const SmallSlot<Entry>& slot);
  template <class Entry>
  void hideSmall(const SmallSlot<Entry>& slot);
  void attachMediumHandlers(rt::ads::BannerView& view, bool mediumTier);
  void mediumLoaded(bool mediumTier);
  void mediumFailed(bool mediumTier);

  void onPrimaryInitialized(const rt::ads::AdapterStatusMap& adapters);
  void onInterstitialLoaded(const std::shared_ptr<rt::ads::InterstitialAd>& ad,
                            const std::optional<rt::ads::AdError>& error);
  void attachInterstitialHandlers(const std::shared_ptr<rt::ads::InterstitialAd>& ad);
  void onRewardedLoaded(const std::shared_ptr<rt::ads::RewardedAd>& ad,
                        const std::optional<rt::ads::AdError>& error);
  void attachRewardedHandlers(rt::ads::RewardedAd& ad);
  void onRewardedInterstitialLoaded(const std::shared_ptr<rt::ads::RewardedInterstitialAd>& ad,
                                    const std::optional<rt::ads::AdError>& error);
  void attachRewardedInterstitialHandlers(rt::ads::RewardedInterstitialAd& ad);

  // Queues `work` (taking the manager) on the primary network's main-thread queue; it runs only
  // if the manager still exists then. Handlers hold the manager by handle and call this, never
  // `this`, so a handler that outlives its manager stays harmless.
  template <class Work>
  static void queued(rt::Handle<VexaAdmobAdsManager> manager, Work work) {
    rt::ads::AdNetworks::primary().runOnMainThread([manager, work = std::move(work)] {
      if (VexaAdmobAdsManager* m = manager.get()) work(*m);
    });
  }
  // For answers that a network may give on the main thread itself, inside the call that asked
  // (the simulated networks do): runs `work` at once there, and queues it from any other thread.
  // `mainThread` is taken by value when the callback is made, so the manager is never read off
  // the main thread.
  template <class Work>
  static void onMainThread(std::thread::id mainThread, rt::Handle<VexaAdmobAdsManager> manager,
                           Work work) {
    if (rt::callingThread() != mainThread) return queued(std::move(manager), std::move(work));
    if (VexaAdmobAdsManager* m = manager.get()) work(*m);
  }
  // Calls the stored reward callback, if one is stored. Main thread.
  static void grantReward();
  // A load goes ahead only while the device reaches a network by carrier data or local network.
  static bool networkReachable();
  static std::string errorText(const std::optional<rt::ads::AdError>& error);
  static std::string responseText(const std::optional<std::string>& response);
  // "{prefix}{amount} {currency}." as the paid handlers report it.
  static std::string paidText(const char* prefix, const rt::ads::AdValue& value);
  const VexaADMobID& ids() const { return *ADMOB_ID; }
  rt::Handle<VexaAdmobAdsManager> self() { return rt::Handle<VexaAdmobAdsManager>(this); }
};

template <class Tag>
void ManagerLoad<Tag>::operator()() const {
  if (VexaAdmobAdsManager* m = target.get()) (m->*operation)();
}
