// Start-up of the mediation manager, the fallback network's callbacks, and what every flow shares.
#include "ads/VexaAdmobAdsManager.h"

#include "ads/Admob_LogHelper.h"
#include "ads/Logging.h"
#include "platform/ads/atomic_codec.h"
#include "platform/core/app.h"
#include "platform/core/log.h"

using rt::ads::AdNetworks;

void VexaAdmobAdsManager::ResetRunState() {
  isSmallBannerLoadedFirst = false;
  isSmallBannerLoadedSecond = false;
  isMediumBannerLoaded = false;
  Int_Vantor.clear();
  Interstitial_HighEcpm = true;
  First_Small_Banner_Low_Ecpm.clear();
  FirstBanner_Medium_Ecpm = true;
  Second_Small_banner_Low_Ecpm.clear();
  SecondBanner_Medium_Ecpm = true;
  Logs = false;
  MediumbannerLowEcpm.clear();
  MediumBanner_Medium_Ecpm = true;
  NotifyReward.store(nullptr);
  RewardVideo_Vantor.clear();
  RewardVideo_High_Ecpm = true;
  for (auto* status : {&rAdStatus, &riAdStatus, &iAdStatus, &smallBannerStatus,
                       &small2ndBannerStatus, &mediumBannerStatus})
    status->store(AdsLoadingStatus::NotLoaded);
}

// ---- Start-up ----

void VexaAdmobAdsManager::awake() {
  rt::App::get().setSleepTimeout(-1);  // ads play in every scene; the screen must never dim
  rt::engine().keepAcrossLoads(&gameObject());
  Logs = DisableDebugLogs;
  ADMOB_ID = EnableTestModeAds ? &TestAdmob_Ads_ID : &AndroidAdmob_Ads_ID;
}

void VexaAdmobAdsManager::start() {
  InitAdmob();
  InitializeAds();
}

void VexaAdmobAdsManager::InitAdmob() {
  Admob_LogHelper::LogSender(AdmobEvents::Initializing);
  AdNetworks::primary().initialize([h = self(), main = rt::callingThread()](
                                       const rt::ads::AdapterStatusMap& adapters) {
    onMainThread(main, h, [adapters](VexaAdmobAdsManager& m) { m.onPrimaryInitialized(adapters); });
  });
}

void VexaAdmobAdsManager::InitializeAds() {
  AdNetworks::fallback().initialize(ids().VantorId, EnableTestModeAds, this);
}

void VexaAdmobAdsManager::onPrimaryInitialized(const rt::ads::AdapterStatusMap& adapters) {
  for (const auto& [className, state] : adapters) {
    if (state != rt::ads::AdapterState::Ready) continue;
    Admob_LogHelper::LogSender(AdmobEvents::Initialized);
    MediationAdapterConsent(className);
  }
}

// Either name opens the second phase. A name that holds both runs the first loads twice, which is
// harmless: each load refuses while its slot is loaded or loading, and the banners replace their
// objects.
void VexaAdmobAdsManager::MediationAdapterConsent(std::string AdapterClassname) {
  for (const char* marker : {"ExampleClass", "MobileAds"}) {
    if (AdapterClassname.find(marker) == std::string::npos) continue;
    isAdmobInitialized = true;
    Load_SmallBanner1();
    Load_SmallBanner2();
    LoadMediumBanner();
    LoadRewardedInterstitial();
    LoadRewardedVideo();
  }
}

void VexaAdmobAdsManager::onInitializationComplete() {
  Admob_LogHelper::LogGAEvent("vantor_advertisement_initialized_done");
}

void VexaAdmobAdsManager::onInitializationFailed(rt::ads::FallbackInitError error,
                                                 const std::string& message) {
  rt::Log::debug(std::string("vantor_advertisement_initialization_failed: ") +
                 rt::ads::name(error) + " - " + message);
}

// ---- Fallback network: the interstitial placement is tested first, then the rewarded one ----

void VexaAdmobAdsManager::onAdLoaded(const std::string& placementId) {
  rt::Log::debug("Enter1");
  if (placementId == ids().Vantor_Interstitial_ID) {
    iAdStatus = AdsLoadingStatus::Loaded;
    VantorAds = true;
  } else if (placementId == ids().Vantor_RewardedVideo) {
    rAdStatus = AdsLoadingStatus::Loaded;
    VantorRewarded = true;
  }
}

// A failed fallback load records NoInventory: the slot stays on the fallback network, and the
// next load request from a scene tries the placement again.
void VexaAdmobAdsManager::onAdFailedToLoad(const std::string& placementId,
                                           rt::ads::FallbackLoadError error,
                                           const std::string& message) {
  rt::Log::debug("Error loading Ad Unit: " + placementId + " - " + rt::ads::name(error) + " - " +
                 message);
  if (placementId == ids().Vantor_Interstitial_ID) {
    VantorAds = true;
    iAdStatus = AdsLoadingStatus::NoInventory;
  } else if (placementId == ids().Vantor_RewardedVideo) {
    VantorRewarded = true;
    rAdStatus = AdsLoadingStatus::NoInventory;
    rt::Log::debug("Ad_Failed");
  }
}

// A failed fallback show records NotLoaded: the slot is back on the primary network with nothing
// loaded there, and the next load request starts a primary load.
void VexaAdmobAdsManager::onShowFailure(const std::string& placementId,
                                        rt::ads::FallbackShowError error,
                                        const std::string& message) {
  rt::Log::debug("Error showing Ad Unit " + placementId + ": " + rt::ads::name(error) + " - " +
                 message);
  if (placementId == ids().Vantor_Interstitial_ID) {
    Interstitial_HighEcpm = true;
    iAdStatus = AdsLoadingStatus::NotLoaded;
  } else if (placementId == ids().Vantor_RewardedVideo) {
    RewardVideo_High_Ecpm = true;
    rAdStatus = AdsLoadingStatus::NotLoaded;
  }
}

void VexaAdmobAdsManager::onShowStart(const std::string&) {}

void VexaAdmobAdsManager::onShowClick(const std::string&) {}

// A skipped fallback interstitial counts as completed; a rewarded one pays only when completed.
// The reward itself is handed to the main thread: the callback belongs to a scene script, and the
// fallback network may call from its own thread.
void VexaAdmobAdsManager::onShowComplete(const std::string& placementId,
                                         rt::ads::FallbackCompletionState state) {
  if (placementId == ids().Vantor_Interstitial_ID) {
    iAdStatus = AdsLoadingStatus::NotLoaded;
    Interstitial_HighEcpm = true;
    rt::Log::debug("Ad_completed");
  } else if (placementId == ids().Vantor_RewardedVideo) {
    if (state != rt::ads::FallbackCompletionState::Completed) return;
    rt::Log::debug("Vantor Ads Rewarded Ad Completed");
    RewardVideo_High_Ecpm = true;
    if (auto reward = NotifyReward.load())
      AdNetworks::primary().runOnMainThread([reward] { (*reward)(); });
    rt::Log::debug("Ad_completed");
    AdNetworks::fallback().load(ids().Vantor_RewardedVideo, this);
  }
}

// ---- Shared by the flows ----

void VexaAdmobAdsManager::grantReward() {
  if (auto reward = NotifyReward.load()) (*reward)();
}

bool VexaAdmobAdsManager::networkReachable() {
  return rt::App::get().reachability() != rt::Reachability::NotReachable;
}

std::string VexaAdmobAdsManager::errorText(const std::optional<rt::ads::AdError>& error) {
  return error ? error->toString() : std::string();
}

std::string VexaAdmobAdsManager::responseText(const std::optional<std::string>& response) {
  return response.value_or(std::string());
}

std::string VexaAdmobAdsManager::paidText(const char* prefix, const rt::ads::AdValue& value) {
  return prefix + std::to_string(value.amount) + " " + value.currencyCode + ".";
}

RT_REFLECT(VexaAdmobAdsManager, AdsHandler) {
  using M = VexaAdmobAdsManager;
  t.field("banner1", &M::banner1);
  t.field("banner2", &M::banner2);
  t.field("AndroidAdmob_Ads_ID", &M::AndroidAdmob_Ads_ID);
  t.field("IosAndroid_Ads_ID", &M::IosAndroid_Ads_ID);
  t.field("TestAdmob_Ads_ID", &M::TestAdmob_Ads_ID);
  t.property("ADMOB_ID", &M::activeIds, &M::setActiveIds);
  t.field("isAdmobInitialized", &M::isAdmobInitialized);
  t.field("rewardedInterstitialHighECPMLoaded", &M::rewardedInterstitialHighECPMLoaded);
  t.staticField("isSmallBannerLoadedFirst", &M::isSmallBannerLoadedFirst);
  t.staticField("isSmallBannerLoadedSecond", &M::isSmallBannerLoadedSecond);
  t.staticField("isMediumBannerLoaded", &M::isMediumBannerLoaded);
  t.staticField("Interstitial_HighEcpm", &M::Interstitial_HighEcpm);
  t.staticField("VantorAds", &M::VantorAds);
  t.staticField("FirstBanner_Medium_Ecpm", &M::FirstBanner_Medium_Ecpm);
  t.staticField("FirstBanner_Low_Ecpm", &M::FirstBanner_Low_Ecpm);
  t.staticField("SecondBanner_Medium_Ecpm", &M::SecondBanner_Medium_Ecpm);
  t.staticField("SecondBanner_Low_Ecpm", &M::SecondBanner_Low_Ecpm);
  t.staticField("Logs", &M::Logs);
  t.staticField("MediumBanner_Medium_Ecpm", &M::MediumBanner_Medium_Ecpm);
  t.staticField("MediumBanner_Low_Ecpm", &M::MediumBanner_Low_Ecpm);
  t.staticField("RewardVideo_High_Ecpm", &M::RewardVideo_High_Ecpm);
  t.staticField("VantorRewarded", &M::VantorRewarded);
  t.op("InitAdmob", &M::InitAdmob);
  t.op("InitializeAds", &M::InitializeAds);
  t.op("MediationAdapterConsent", &M::MediationAdapterConsent);
  t.op("ShowBanner", &M::ShowBanner);
  t.op("Load_SmallBanner1", &M::Load_SmallBanner1);
  t.op("Load_SmallBanner2", &M::Load_SmallBanner2);
}
