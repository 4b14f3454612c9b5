// An ad handler for tests: writes every request into `calls` and keeps the reward callbacks it is
// handed, so a test decides whether (and when) a video pays out.
#pragma once

#include <string>
#include <vector>

#include "ads/AdsHandler.h"

// Stands in for the ad network without showing anything: each overridden call leaves its name in
// `calls`, in the order made, and readiness questions are answered with false. Both kinds of
// rewarded ad put their callback into the same `rewards` queue, which payReward empties from the
// front, one callback per call.
class RecordingAds : public AdsHandler {
 public:
  std::vector<std::string> calls;
  std::vector<RewardUserDelegate> rewards;

  // The reward of the oldest video not yet paid, as the manager would grant it.
  void payReward() {
    // With no video waiting this does nothing, so a surplus call is harmless.
    if (rewards.empty()) return;
    // Taken out of the queue before it runs, because the callback may ask for another video and so
    // append to `rewards` while it is running.
    auto reward = rewards.front();
    rewards.erase(rewards.begin());
    reward();
  }
  size_t count(const std::string& call) const {
    // Compares whole entries; each match adds 1. "ShowMediumBanner" alone finds nothing, since
    // that entry also carries its position.
    size_t n = 0;
    for (auto& c : calls) n += c == call;
    return n;
  }

  bool IsInterstitialAdReady() override {
    note("IsInterstitialAdReady");
    return false;
  }
  void ShowInterstitialAd() override { note("ShowInterstitialAd"); }
  void LoadInterstitialAd() override { note("LoadInterstitialAd"); }
  bool IsSmallFirstBannerReady() override {
    note("IsSmallFirstBannerReady");
    return false;
  }
  void Load_SmallBanner1() override { note("Load_SmallBanner1"); }
  void Show_SmallBanner1() override { note("Show_SmallBanner1"); }
  void Hide_SmallBanner1Event() override { note("Hide_SmallBanner1Event"); }
  bool IsSecondBannerReady() override {
    note("IsSecondBannerReady");
    return false;
  }
  void Load_SmallBanner2() override { note("Load_SmallBanner2"); }
  void Show_SmallBanner2() override { note("Show_SmallBanner2"); }
  void Hide_SmallBanner2Event() override { note("Hide_SmallBanner2Event"); }
  bool IsMediumBannerReady() override {
    note("IsMediumBannerReady");
    return false;
  }
  void LoadMediumBanner() override { note("LoadMediumBanner"); }
  void ShowMediumBanner(BannerPosition pos) override {
    // The position is written as its number, so a value of 1 gives "ShowMediumBanner 1".
    note("ShowMediumBanner " + std::to_string(static_cast<int>(pos)));
  }
  void HideMediumBannerEvent() override { note("HideMediumBannerEvent"); }
  bool IsRewardedAdReady() override {
    note("IsRewardedAdReady");
    return false;
  }
  void LoadRewardedVideo() override { note("LoadRewardedVideo"); }
  void ShowRewardedVideo(RewardUserDelegate d) override {
    note("ShowRewardedVideo");
    rewards.push_back(std::move(d));
  }
  void LoadRewardedInterstitial() override { note("LoadRewardedInterstitial"); }
  void ShowRewardedInterstitialAd(RewardUserDelegate d) override {
    note("ShowRewardedInterstitialAd");
    // Queued behind earlier videos of either kind.
    rewards.push_back(std::move(d));
  }
  bool IsRewardedInterstitialAdReady() override {
    note("IsRewardedInterstitialAdReady");
    return false;
  }

 private:
  void note(std::string call) { calls.push_back(std::move(call)); }
};
