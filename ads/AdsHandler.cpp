#include "ads/AdsHandler.h"

#include "ads/Admob_LogHelper.h"
#include "ads/LoadingAds.h"
#include "platform/ads/atomic_codec.h"
#include "platform/core/log.h"

void AdsHandler::ShowInt(AfterLoading afterLoading, bool IsTimeScaled) {
  rt::GameObject* overlay = Loading.get();
  if (!overlay) return;
  auto* loading = overlay->getComponent<LoadingAds>();
  if (!loading) return;
  loading->IsTimeScaled = IsTimeScaled;
  LoadingAds::Notify = std::move(afterLoading);
  // Already showing: the new callback is used, the sequence is not restarted.
  overlay->setActive(true);
}

namespace {

// The framework reports no event of its own when a reward is granted; the funnel report counts
// this one, sent as the reward reaches the screen that asked for it.
AdsHandler::RewardUserDelegate reported(AdsHandler::RewardUserDelegate reward, const char* event) {
  return [reward = std::move(reward), event] {
    Admob_LogHelper::LogGAEvent(event);
    if (reward) reward();
  };
}

}  // namespace

void AdsHandler::ShowRewardedAdsBoth(RewardUserDelegate _delegate) {
  if (a == 0) {
    ShowRewardedVideo(reported(std::move(_delegate), "Reward_Granted_rAd"));
    a = 1;
  } else {
    ShowRewardedInterstitialAd(reported(std::move(_delegate), "Reward_Granted_riAd"));
    a = 0;
  }
}

void AdsHandler::ShowRewardVideo() {
  ShowRewardedAdsBoth(bindCall(this, &AdsHandler::GiveReward));
}

// Not behind the framework's debug switch: this line is how a tester sees a reward arrive.
void AdsHandler::GiveReward() {
  rt::Log::debug("RewardGiven");
}

RT_REFLECT(AdsHandler, rt::Component) {
  t.field("EnableTestModeAds", &AdsHandler::EnableTestModeAds);
  t.field("TwoBanners", &AdsHandler::TwoBanners);
  t.field("DisableDebugLogs", &AdsHandler::DisableDebugLogs);
  t.field("Loading", &AdsHandler::Loading);
  t.staticField("rAdStatus", &AdsHandler::rAdStatus);
  t.staticField("riAdStatus", &AdsHandler::riAdStatus);
  t.staticField("iAdStatus", &AdsHandler::iAdStatus);
  t.staticField("smallBannerStatus", &AdsHandler::smallBannerStatus);
  t.staticField("small2ndBannerStatus", &AdsHandler::small2ndBannerStatus);
  t.staticField("mediumBannerStatus", &AdsHandler::mediumBannerStatus);
  t.op("ShowRewardVideo", &AdsHandler::ShowRewardVideo);
  t.op("GiveReward", &AdsHandler::GiveReward);
  t.op("ShowInterstitialAd", &AdsHandler::ShowInterstitialAd);
  t.op("LoadInterstitialAd", &AdsHandler::LoadInterstitialAd);
  t.op("Show_SmallBanner1", &AdsHandler::Show_SmallBanner1);
  t.op("Hide_SmallBanner1Event", &AdsHandler::Hide_SmallBanner1Event);
  t.op("Show_SmallBanner2", &AdsHandler::Show_SmallBanner2);
  t.op("Hide_SmallBanner2Event", &AdsHandler::Hide_SmallBanner2Event);
  t.op("LoadMediumBanner", &AdsHandler::LoadMediumBanner);
  t.op("HideMediumBannerEvent", &AdsHandler::HideMediumBannerEvent);
  t.op("LoadRewardedVideo", &AdsHandler::LoadRewardedVideo);
  t.op("LoadRewardedInterstitial", &AdsHandler::LoadRewardedInterstitial);
}
