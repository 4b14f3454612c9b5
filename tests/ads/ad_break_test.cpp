// Interstitials at the breaks between levels: the cap's decision, and the break that puts the
// ad behind the loading overlay before the loading screen starts.
#include <gtest/gtest.h>

#include <memory>

#include "ads/AdBreak.h"
#include "ads/InterstitialCap.h"
#include "ads/LoadingAds.h"
#include "data/PrefKeys.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"

namespace {

TEST(InterstitialPacing, LevelsSecondsAndTheFirstRunsQuietMinute) {
  const InterstitialPacing pacing{2, 75, 60};
  struct Case {
    int levels;
    double now;
    std::optional<double> last;
    bool firstRun;
    bool allowed;
  };
  const Case cases[] = {
      {1, 300, std::nullopt, false, false},  // one level is not enough
      {2, 300, std::nullopt, false, true},   // the first ad of a later run
      {2, 30, std::nullopt, false, true},    // a later run has no quiet minute
      {2, 59.9, std::nullopt, true, false},  // the first minute of the first run
      {5, 60, std::nullopt, true, true},     // ... and just after it
      {3, 174.9, 100.0, false, false},       // under 75 s since the last one
      {3, 175, 100.0, false, true},
      {1, 1000, 100.0, false, false},  // long ago, but only one level since
  };
  for (const Case& c : cases)
    EXPECT_EQ(pacing.allows(c.levels, c.now, c.last, c.firstRun), c.allowed)
        << c.levels << " levels at " << c.now << " s, first run " << c.firstRun;
}

// A handler that only answers the interstitial calls; the rest of the interface stays quiet.
class InterstitialHandler : public AdsHandler {
 public:
  bool ready = true;
  int shows = 0;

  bool IsInterstitialAdReady() override { return ready; }
  void ShowInterstitialAd() override { ++shows; }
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
  bool IsRewardedAdReady() override { return false; }
  void LoadRewardedVideo() override {}
  void ShowRewardedVideo(RewardUserDelegate) override {}
  void LoadRewardedInterstitial() override {}
  void ShowRewardedInterstitialAd(RewardUserDelegate) override {}
  bool IsRewardedInterstitialAdReady() override { return false; }
};

// A level's break: the handler with its overlay, the cap, and a loading screen for `then`.
class AdBreakTest : public ::testing::Test {
 protected:
  AdBreakTest() {
    rt::Prefs::use(store.get());
    rt::Prefs::setInt(PrefKeys::AdsRunBefore, 1);  // not a first run unless a test says so
    handler = engine.createObject("Ads")->addComponent<InterstitialHandler>();
    rt::GameObject* overlay = engine.createObject("Loading");
    overlay->setActive(false);
    overlay->addComponent<LoadingAds>()->handler = handler;
    handler->Loading = overlay;
    cap = engine.createObject("Cap")->addComponent<InterstitialCap>();
    cap->levelsPerAd = 2;
    cap->secondsBetween = 60;
    screen = engine.createObject("LoadingNext");
    screen->setActive(false);
    breakOf = engine.createObject("Next")->addComponent<AdBreak>();
    rt::Action showScreen;
    showScreen.target = screen;
    showScreen.opName = "SetActive";
    showScreen.arg = rt::Value(true);
    breakOf->then = {showScreen};
    engine.runFrame(1.0 / 60);  // starts
  }
  ~AdBreakTest() override {
    LoadingAds::Notify = nullptr;
    InterstitialCap::instance = nullptr;
    rt::Prefs::use(nullptr);
  }

  // The player presses Next behind a paused end panel; the screen is hidden again for the next
  // break.
  void breakAndWait(double seconds) {
    screen->setActive(false);
    rt::Time::setTimeScale(0);
    breakOf->Show();
    engine.runFor(seconds, 0.01);
  }

  std::unique_ptr<rt::PrefStore> store = rt::makeMemoryStore();
  rt::Engine engine;
  InterstitialHandler* handler = nullptr;
  InterstitialCap* cap = nullptr;
  rt::GameObject* screen = nullptr;
  AdBreak* breakOf = nullptr;
};

TEST_F(AdBreakTest, EverySecondLevelTheAdComesFirstAndTheLoadingScreenAfterIt) {
  breakAndWait(0);
  EXPECT_TRUE(screen->activeSelf()) << "the first level goes straight on";
  EXPECT_FALSE(handler->Loading->activeSelf());

  breakAndWait(0.25);
  EXPECT_EQ(handler->shows, 1) << "the overlay asks for the ad 0.2 s in, even from a pause";
  EXPECT_FALSE(screen->activeSelf()) << "the loading screen waits behind the overlay";
  engine.runFor(0.1, 0.01);
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_FALSE(handler->Loading->activeSelf());
  EXPECT_EQ(cap->levelsSinceAd(), 0);
}

TEST_F(AdBreakTest, TooSoonAfterTheLastAdTheLevelsWaitForTheClock) {
  breakAndWait(0);
  breakAndWait(1);
  ASSERT_EQ(handler->shows, 1);
  breakAndWait(1);
  breakAndWait(1);  // two levels, but only seconds since the last ad
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_EQ(handler->shows, 1);
  engine.runFor(60, 0.05);
  breakAndWait(1);
  EXPECT_EQ(handler->shows, 2);
}

TEST_F(AdBreakTest, WithNothingToShowTheBreakIsNotSpentAndTheNextLevelTriesAgain) {
  handler->ready = false;
  breakAndWait(0);
  breakAndWait(0);
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_FALSE(handler->Loading->activeSelf());
  handler->ready = true;
  breakAndWait(1);
  EXPECT_EQ(handler->shows, 1);
  EXPECT_TRUE(screen->activeSelf());
}

TEST_F(AdBreakTest, TheFirstRunKeepsItsFirstMinuteFree) {
  InterstitialCap::instance = nullptr;
  rt::Prefs::deleteKey(PrefKeys::AdsRunBefore);
  auto* fresh = engine.createObject("FreshCap")->addComponent<InterstitialCap>();
  fresh->levelsPerAd = 1;
  engine.runFrame(1.0 / 60);
  ASSERT_TRUE(fresh->firstRun());
  EXPECT_TRUE(rt::Prefs::hasKey(PrefKeys::AdsRunBefore)) << "the next launch is not a first run";
  breakAndWait(1);
  EXPECT_EQ(handler->shows, 0);
  EXPECT_TRUE(screen->activeSelf());
  engine.runFor(60, 0.05);
  breakAndWait(1);
  EXPECT_EQ(handler->shows, 1);
}

}  // namespace
