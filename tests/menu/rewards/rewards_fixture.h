// What the reward-screen tests share: a fresh store, a wall clock that stands still until told,
// an engine that can be restarted like the app, and an ad handler whose videos pay only when the
// test says so.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsHandler.h"
#include "platform/clock/wall_clock.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"

// Records which kind of rewarded ad was asked for and holds each reward until payReward().
class VideoAds : public AdsHandler {
 public:
  std::vector<std::string> shown;
  std::vector<RewardUserDelegate> unpaid;

  void payReward() {
    ASSERT_FALSE(unpaid.empty()) << "no video is waiting to pay";
    auto reward = unpaid.front();
    unpaid.erase(unpaid.begin());
    reward();
  }

  void ShowRewardedVideo(RewardUserDelegate d) override {
    shown.push_back("video");
    unpaid.push_back(std::move(d));
  }
  void ShowRewardedInterstitialAd(RewardUserDelegate d) override {
    shown.push_back("interstitial");
    unpaid.push_back(std::move(d));
  }
  bool IsInterstitialAdReady() override { return false; }
  void ShowInterstitialAd() override {}
  void LoadInterstitialAd() override {}
  bool IsSmallFirstBannerReady() override { return false; }
  void Load_SmallBanner1() override {}
  void Show_SmallBanner1() override {}
  void Hide_SmallBanner1Event() override {}
  bool IsSecondBannerReady() override { return false; }
  void Load_SmallBanner2() override {}
  void Show_SmallBanner2() override {}
  void Hide_SmallBanner2Event() override {}
  bool IsMediumBannerReady() override { return false; }
  void LoadMediumBanner() override {}
  void ShowMediumBanner(BannerPosition) override {}
  void HideMediumBannerEvent() override {}
  bool IsRewardedAdReady() override { return true; }
  void LoadRewardedVideo() override {}
  void LoadRewardedInterstitial() override {}
  bool IsRewardedInterstitialAdReady() override { return true; }
};

class RewardsTest : public ::testing::Test {
 protected:
  // The brief's example moment: 05:34:08.1234567 on 23 December 2026, one hour east of UTC.
  static rt::DateTime startMoment() {
    return rt::makeDateTime(2026, 12, 23, 5, 34, 8, 1'234'567, std::chrono::hours{1});
  }

  void SetUp() override {
    rt::Prefs::deleteAll();
    rt::Assets::reload();
    rt::Time::setTimeScale(1);
  }

  // Quits and starts again: every object goes, only the store and the clock remain.
  void restartApp() {
    engine.reset();
    engine = std::make_unique<rt::Engine>();
  }

  static std::filesystem::path scene(const char* file) {
    return std::filesystem::path(__FILE__).parent_path() / "scenes" / file;
  }
  [[nodiscard]] bool loadScene(const char* file) { return engine->loadSceneFile(scene(file)); }

  rt::GameObject* find(const std::string& path) {
    rt::GameObject* o = engine->find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool shown(const std::string& path) {
    rt::GameObject* o = find(path);
    return o && o->activeInHierarchy();
  }
  std::string text(const std::string& path) {
    rt::GameObject* o = find(path);
    rt::Label* l = o ? o->getComponent<rt::Label>() : nullptr;
    EXPECT_NE(l, nullptr) << path << " has no label";
    return l ? l->text : std::string();
  }
  // A player's tap: false when the button is hidden or switched off.
  bool tap(const std::string& path) {
    rt::GameObject* o = find(path);
    rt::Button* b = o ? o->getComponent<rt::Button>() : nullptr;
    return b && b->click();
  }
  VideoAds* addAds() { return engine->createObject("Ads")->addComponent<VideoAds>(); }

  rt::FakeWallClock clock{startMoment()};
  std::unique_ptr<rt::Engine> engine = std::make_unique<rt::Engine>();
};
