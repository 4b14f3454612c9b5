// Timed loading screens, the percentage loader, the asynchronous loader, the spinner screen and
// the splash, stepped in game time against small scenes of their own.
#include <gtest/gtest.h>

#include <memory>

#include "data/PrefKeys.h"
#include "loading/FakeLoadingScene.h"
#include "loading/FakeLoadingSceneHome.h"
#include "loading/FakeLoadingSceneNext.h"
#include "loading/FakeLoadingSceneRestart.h"
#include "loading/FakeLoadingScreen.h"
#include "loading/LoadScenes.h"
#include "loading/LoadingPercentage.h"
#include "loading/SplashPanel.h"
#include "loading/loadingScreen.h"
#include "menu/recording_ads.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/prefs.h"

namespace {

// Plays the loading screens in game time and checks the active scene, the bars and the ad calls
// just before and just after each deadline. The engine takes its scenes from the directory of this
// source file, and the fixture starts every test in "First". Most screens are built on a hidden
// object, given their fields and then activated, because being shown is what starts their clock.
// From there run advances in steps of 0.01 s, and successive runs add up.
rt::EngineOptions testScenes() {
  rt::EngineOptions o;
  o.assetDir = std::filesystem::path(__FILE__).parent_path();
  return o;
}

constexpr double kDt = 0.01;

class Loading : public ::testing::Test {
 protected:
  void SetUp() override {
    // Preferences and the time scale are static state that can outlast one test's engine, so both
    // are reset before the test body runs.
    rt::Prefs::deleteAll();
    ASSERT_TRUE(engine.loadSceneNow("First"));
    rt::Time::setTimeScale(1);
  }
  // A hidden screen object with a bar; shown by the test.
  template <class Screen>
  Screen* screen() {
    rt::GameObject* o = engine.createObject("Loading");
    // Hidden before the component is added, so the caller can still set fields such as sceneName
    // before the screen wakes. Any type with a filBar member fits the template.
    o->setActive(false);
    auto* s = o->addComponent<Screen>();
    s->filBar = o->addComponent<rt::FillImage>();
    return s;
  }
  void run(double seconds) { engine.runFor(seconds, kDt); }

  rt::Engine engine{testScenes()};
};

TEST_F(Loading, TimedScreenSwapsBannersAt4_25AndSwitchesAt5) {
  auto* ads = engine.createObject("Ads")->addComponent<RecordingAds>();
  auto* s = screen<FakeLoadingScene>();
  s->sceneName = "Target";
  s->gameObject().setActive(true);
  // No frame has run yet, so these two calls come from the activation itself, in this order.
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"ShowMediumBanner 4", "Hide_SmallBanner1Event"}));
  run(4.2);
  EXPECT_FALSE(s->medium);
  // The bar fills evenly over five seconds: 4.2 / 5 = 0.84.
  EXPECT_NEAR(s->filBar->fillAmount(), 0.84f, 0.005f);
  // Goes from 4.2 s to 4.3 s, across the banner swap at 4.25.
  run(0.1);
  EXPECT_TRUE(s->medium);
  EXPECT_EQ(ads->count("HideMediumBannerEvent"), 1u);
  EXPECT_EQ(ads->count("Show_SmallBanner1"), 1u);
  // The runs now total 4.95 s, just short of the switch; the next one ends at 5.05 s.
  run(0.65);
  EXPECT_EQ(engine.activeScene(), "First");
  run(0.1);
  EXPECT_EQ(engine.activeScene(), "Target");
}

TEST_F(Loading, EachVariantEndsInItsOwnScene) {
  struct Case {
    const char* name;
    // Returns the common base type, so one loop can drive all the variants, while each lambda
    // still sees its own type and sets sceneName where the variant has one.
    std::function<TimedLoadingScreen*()> make;
    const char* expected;
  } cases[] = {
      {"scene",
       [&] {
         auto* s = screen<FakeLoadingScene>();
         s->sceneName = "Target";
         return s;
       },
       "Target"},
      {"home",
       [&] {
         auto* s = screen<FakeLoadingSceneHome>();
         s->sceneName = "Home";
         return s;
       },
       "Home"},
      // The next-level button on level 4 has already raised "LevelSelected" to 5.
      {"next", [&] { return screen<FakeLoadingSceneNext>(); }, "T1_L5"},
      {"restart", [&] { return screen<FakeLoadingSceneRestart>(); }, "T1_L4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine.loadSceneNow("T1_L4"));
    // The preference says 5 while level 4 is active, which tells the last two variants apart:
    // "next" has to end in T1_L5 and "restart" in T1_L4.
    rt::Prefs::setInt(PrefKeys::LevelSelected, 5);
    TimedLoadingScreen* s = c.make();
    // The handle turns false once its object is gone. For "restart" the scene name is the same
    // before and after, so only this proves that a load took place.
    rt::Handle<rt::GameObject> first = engine.find("T1_L4Root");
    s->gameObject().setActive(true);
    run(5.1);
    EXPECT_EQ(engine.activeScene(), c.expected);
    EXPECT_FALSE(first) << "the scene was loaded anew";
  }
}

TEST_F(Loading, OnlyTheNamedSceneScreenHonoursAPause) {
  rt::Time::setTimeScale(0);
  auto* plain = screen<FakeLoadingScene>();
  plain->sceneName = "Target";
  plain->gameObject().setActive(true);
  // Four times the normal duration, yet with the time scale at 0 the bar must not move at all.
  run(20);
  EXPECT_FLOAT_EQ(plain->filBar->fillAmount(), 0.0f);
  EXPECT_EQ(engine.activeScene(), "First");

  auto* home = screen<FakeLoadingSceneHome>();
  home->sceneName = "Home";
  home->gameObject().setActive(true);
  // Checked before any frame: showing the home screen sets the time scale back to 1 by itself,
  // which is why 5.1 s is then enough.
  EXPECT_FLOAT_EQ(rt::Time::timeScale(), 1.0f);
  run(5.1);
  EXPECT_EQ(engine.activeScene(), "Home");
}

TEST_F(Loading, PanelRevealRunsInFullOnEveryShowing) {
  auto* ads = engine.createObject("Ads")->addComponent<RecordingAds>();
  rt::GameObject* panel = engine.createObject("Panel");
  panel->setActive(false);
  auto* s = screen<FakeLoadingScreen>();
  s->Screen = panel;
  // The second pass reuses the same screen, so it fails if the fill or the clock is carried over
  // from the first.
  for (int showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE(showing);
    panel->setActive(false);
    s->gameObject().setActive(true);
    EXPECT_FLOAT_EQ(s->filBar->fillAmount(), 0.0f);
    run(4.95);
    EXPECT_FALSE(panel->activeSelf());
    run(0.1);
    EXPECT_TRUE(panel->activeSelf());
    // The screen hides itself when done, so the next pass can activate it afresh.
    EXPECT_FALSE(s->gameObject().activeSelf());
    // The recorder is not cleared between passes; a total equal to the pass number means one
    // banner for each showing.
    EXPECT_EQ(ads->count("Show_SmallBanner1"), static_cast<size_t>(showing));
    EXPECT_FALSE(s->oneTime);
  }
}

TEST_F(Loading, PercentageRoundsHalvesToEvenAndOpensTheMenuTenSecondsAfterFull) {
  rt::GameObject* o = engine.createObject("Bar");
  o->addComponent<rt::RectLayout>();
  auto* bar = o->addComponent<rt::FillImage>();
  auto* label = engine.createObject("Label")->addComponent<rt::Label>();
  auto* loader = o->addComponent<LoadingPercentage>();
  loader->PercentageCount = label;
  // An eighth per one-second frame is exact in binary, so 12.5, 37.5, 62.5 and 87.5 are true
  // halves.
  loader->speed = 0.125f;
  // One-second frames make the fill land exactly on eighths.
  const char* shown[] = {"12", "25", "38", "50", "62", "75", "88", "100"};
  // Halves go to the even neighbour: 12.5 gives 12 and 62.5 gives 62, but 37.5 gives 38 and 87.5
  // gives 88. Rounding halves up would show 13 and 63.
  for (const char* want : shown) {
    engine.runFrame(1.0);
    EXPECT_EQ(label->text, want) << "fill " << bar->fillAmount();
  }
  EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_TRUE(loader->switching());
  // MainMenuScene is not among these test scenes, so the request shows as the failed load.
  rt::LogCapture log;
  // Stops at 9.9 s after the bar filled; the following 0.2 s crosses the ten-second mark.
  engine.runFor(9.9, 0.1);
  EXPECT_FALSE(log.contains("MainMenuScene", rt::LogLevel::Error));
  engine.runFor(0.2, 0.1);
  EXPECT_TRUE(log.contains("cannot load scene \"MainMenuScene\"", rt::LogLevel::Error));
  EXPECT_EQ(label->text, "100");
}

TEST_F(Loading, AsyncLoaderActivatesWithoutASlider) {
  // The target is a static member, so it is set before the loader exists and needs no instance.
  LoadScenes::SceneName = "Target";
  rt::GameObject* o = engine.createObject("Loader");
  rt::GameObject* button = engine.createObject("Continue");
  rt::GameObject* caption = engine.createObject("Caption");
  auto* loader = o->addComponent<LoadScenes>();
  loader->ContinueButton = button;
  loader->Loadingtext = caption;
  engine.runFrame(kDt);
  EXPECT_FALSE(button->activeSelf());
  // Game time is now 0.36 s and the old scene must still be active. By 0.56 s the new one is,
  // although nothing has pressed the continue button.
  run(0.35);
  EXPECT_EQ(engine.activeScene(), "First");
  run(0.2);
  EXPECT_EQ(engine.activeScene(), "Target");
}

TEST_F(Loading, SpinnerScreenStopsItsWheelsAfter3_1Seconds) {
  rt::GameObject* o = engine.createObject("Spinner");
  o->setActive(false);
  auto* spinner = o->addComponent<loadingScreen>();
  auto* slider = o->addComponent<rt::Slider>();
  // Starts away from zero so that the reset on activation can be seen.
  slider->setValue(0.9f);
  spinner->loadingSlider = slider;
  spinner->wheel1 = engine.createObject("Wheel1");
  spinner->wheel2 = engine.createObject("Wheel2");
  o->setActive(true);
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  run(3.05);
  // The slider gains 0.3 a second, so it stands near 0.915 here.
  EXPECT_NEAR(slider->value(), 3.05f * 0.3f, 0.01f);
  EXPECT_TRUE(spinner->wheel1->activeSelf());
  run(0.1);
  EXPECT_FALSE(spinner->wheel1->activeSelf());
  EXPECT_FALSE(spinner->wheel2->activeSelf());
  // This screen only stops its wheels; it asks for no scene.
  EXPECT_EQ(engine.activeScene(), "First");
}

TEST_F(Loading, SplashMovesOnToTheSecondSceneAfterNineSeconds) {
  engine.createObject("Splash")->addComponent<SplashPanel>();
  // 8.95 s and then 9.05 s lie on either side of the nine-second limit. The panel is given no
  // scene name by the test.
  run(8.95);
  EXPECT_EQ(engine.activeScene(), "First");
  run(0.1);
  EXPECT_EQ(engine.activeScene(), "Target");
}

}  // namespace
