// The simulated ad network and consent service on a clock of the test's own, with helpers that
// bring a full-screen ad, a banner or the consent form on screen, as the game's ad code would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/ads/simulated/simulated_ad_network.h"
#include "platform/consent/simulated/simulated_consent_service.h"
#include "platform/core/main_thread_queue.h"

namespace rt::desktop::test {

inline ads::SimulatedAdSettings stageAdSettings() {
  ads::SimulatedAdSettings s;
  s.initSeconds = 0.1;
  s.fullScreenSeconds = 0;  // only the player closes the ads here
  s.rewardSeconds = 3;
  s.defaults = {1.0, 0.1, 0.0, true};
  return s;
}

inline consent::SimulatedConsentSettings stageConsentSettings() {
  consent::SimulatedConsentSettings s;
  s.latency = 0.1;
  s.title = "Your privacy";
  s.message = "A test of the consent form.";
  return s;
}

struct AdStage {
  MainThreadQueue queue;
  ads::SimulatedAdNetwork network{stageAdSettings(), queue};
  consent::SimulatedConsentService consent{stageConsentSettings()};
  double now = 0;
  std::shared_ptr<ads::InterstitialAd> interstitial;
  std::shared_ptr<ads::RewardedAd> rewarded;
  std::shared_ptr<ads::BannerView> banner;
  std::shared_ptr<consent::ConsentForm> form;
  int rewards = 0;
  bool dismissed = false;

  AdStage() {
    consent.setAnsweredByPlayer(true);
    network.primary().initialize([](const ads::AdapterStatusMap&) {});
  }
  // Plays one frame of a window test and returns the engine's real time; without one, the clocks
  // step by 0.05 s.
  std::function<double()> step;

  // Moves both clocks on by `seconds`.
  void advance(double seconds) {
    const double end = now + seconds;
    while (now + 1e-9 < end) {
      now = step ? step() : now + 0.05;
      network.advanceTo(now);
      consent.advanceTo(now);
    }
  }
  void showInterstitial() {
    network.primary().loadInterstitial(
        "test/interstitial", {},
        [this](std::shared_ptr<ads::InterstitialAd> ad, const std::optional<ads::AdError>&) {
          interstitial = ad;
        });
    advance(0.3);
    ASSERT_TRUE(interstitial);
    interstitial->show();
    advance(0.05);
    ASSERT_TRUE(network.screen().fullScreen);
  }
  void showRewarded() {
    network.primary().loadRewarded("test/rewarded", {},
                                   [this](std::shared_ptr<ads::RewardedAd> ad,
                                          const std::optional<ads::AdError>&) { rewarded = ad; });
    advance(0.3);
    ASSERT_TRUE(rewarded);
    rewarded->show([this](const ads::Reward&) { ++rewards; });
    advance(0.05);
    ASSERT_TRUE(network.screen().fullScreen);
  }
  void showBanner(ads::AdSize size, ads::AdPosition position) {
    banner = network.primary().createBanner("test/banner", size, position);
    ASSERT_TRUE(banner);
    banner->loadAd({});
    advance(0.3);
    ASSERT_FALSE(banner->show());
    advance(0.05);
    ASSERT_FALSE(network.screen().banners.empty());
  }
  void showConsentForm() {
    consent.requestConsentInfoUpdate({}, [](const std::optional<consent::ConsentError>&) {});
    advance(0.3);
    consent.loadConsentForm([this](std::shared_ptr<consent::ConsentForm> f,
                                   const std::optional<consent::ConsentError>&) { form = f; });
    advance(0.3);
    ASSERT_TRUE(form);
    form->show([this](const std::optional<consent::ConsentError>&) { dismissed = true; });
    advance(0.05);
    ASSERT_TRUE(consent.form().shown);
  }
};

}  // namespace rt::desktop::test
