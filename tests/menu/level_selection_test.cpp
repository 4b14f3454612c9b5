// What the level-selection scenario cannot see: the buttons' scale over time, the scene the start
// button loads, and the ad requests of the panel.
#include <gtest/gtest.h>

#include "data/GamePlayDataManager.h"
#include "data/PrefKeys.h"
#include "menu/LevelManager.h"
#include "menu/LevelSelectionAnimation.h"
#include "menu/recording_ads.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"
#include "platform/tween/scale_tween.h"

namespace {

rt::EngineOptions levelScenes() {
  rt::EngineOptions o;
  o.assetDir = std::filesystem::path(__FILE__).parent_path();  // scenes/T1_L*.json
  return o;
}

class LevelSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::Prefs::deleteAll();
    rt::Time::setTimeScale(1);
  }
  rt::Engine engine{levelScenes()};
};

float scaleOf(rt::GameObject* o) {
  return o->transform().localScale().x;
}

TEST_F(LevelSelection, ButtonsPopInHalfASecondApart) {
  rt::GameObject* grid = engine.createObject("Levels");
  grid->setActive(false);
  rt::GameObject* b[3];
  for (int i = 0; i < 3; ++i) b[i] = engine.createObject("Level" + std::to_string(i), grid);
  grid->addComponent<LevelSelectionAnimation>();
  grid->setActive(true);

  const double dt = 0.01;
  engine.runFrame(dt);
  for (auto* button : b) EXPECT_EQ(button->transform().localScale(), rt::Vec3::zero());
  // Just before each next button starts: the ones before it have grown, the rest wait.
  struct Sample {
    double t;  // since the start step
    float scale[3];
  } samples[] = {
      {0.49, {0, 0, 0}}, {0.99, {0.8f, 0, 0}}, {1.49, {0.8f, 0.8f, 0}}, {1.99, {0.8f, 0.8f, 0.8f}}};
  int frames = 0;  // since the start step's frame
  for (const auto& s : samples) {
    for (; frames * dt < s.t - 1e-6; ++frames) engine.runFrame(dt);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(scaleOf(b[i]), s.scale[i], 0.01f) << "button " << i << " at " << s.t << " s";
  }
  // Half-way through its growth a button is part of the way there, eased out.
  rt::GameObject* late = engine.createObject("Late");
  rt::ScaleTween::scaleTo(*late, rt::Vec3::one(), 1.0f);
  late->transform().setLocalScale(rt::Vec3::zero());
  engine.runFor(0.5, dt);
  EXPECT_GT(scaleOf(late), 0.5f);
  EXPECT_LT(scaleOf(late), 1.0f);
}

TEST_F(LevelSelection, AnimationWithoutButtonsDoesNothing) {
  rt::GameObject* grid = engine.createObject("Levels");
  grid->addComponent<LevelSelectionAnimation>();
  engine.runFor(2.0);
  EXPECT_EQ(grid->transform().localScale(), rt::Vec3::one());
}

TEST_F(LevelSelection, StartButtonLoadsTheSelectedLevel) {
  rt::GameObject* panel = engine.createObject("Panel");
  panel->addComponent<GamePlayDataManager>();
  auto* levels = panel->addComponent<LevelManager>();
  engine.runFrame(0.02);
  levels->onLevelSelect(0);
  levels->gotoGameplay();
  engine.runFrame(0.02);
  EXPECT_EQ(engine.activeScene(), "T1_L0");

  rt::Prefs::setInt(PrefKeys::LevelSelected, 5);
  engine.createObject("Panel")->addComponent<LevelManager>()->gotoGameplay();
  engine.runFrame(0.02);
  EXPECT_EQ(engine.activeScene(), "T1_L5");
}

// A handler that pays the reward before its show call returns.
class PaysAtOnce : public RecordingAds {
 public:
  void ShowRewardedVideo(RewardUserDelegate d) override {
    RecordingAds::ShowRewardedVideo(d);
    d();
  }
};

TEST_F(LevelSelection, PanelPreloadsAnInterstitialAndUnlocksTheLevelItWasAskedFor) {
  auto* ads = engine.createObject("Ads")->addComponent<PaysAtOnce>();
  rt::GameObject* panel = engine.createObject("Panel");
  panel->addComponent<GamePlayDataManager>();
  auto* levels = panel->addComponent<LevelManager>();
  EXPECT_EQ(ads->count("LoadInterstitialAd"), 1u);
  rt::GameObject* overlay = engine.createObject("VideoLock5");
  levels->VideoLocked.resize(6);
  levels->VideoLocked[5] = overlay;
  engine.runFrame(0.02);

  rt::LogCapture log;
  levels->WatchLevelUnlock(5);
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::indexed(PrefKeys::UnlockedLevelPrefix, 5)), 1);
  EXPECT_FALSE(overlay->activeSelf());
  // Levels without a button or lock image in the lists are reported, not fatal.
  EXPECT_TRUE(log.contains("LevelBtn has no entry for level 5", rt::LogLevel::Error));
  panel->setActive(false);
  panel->setActive(true);
  EXPECT_EQ(ads->count("LoadInterstitialAd"), 2u);
}

TEST_F(LevelSelection, GlowIndexOutsideTheListIsReported) {
  rt::GameObject* glow = engine.createObject("Glow0");
  auto* levels = engine.createObject("Panel")->addComponent<LevelManager>();
  levels->glowImages = {glow};
  rt::LogCapture log;
  levels->loadGlow(3);
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_TRUE(log.contains("glowImages has no entry for level 3", rt::LogLevel::Error));
}

}  // namespace
