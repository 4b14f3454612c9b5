// The ad interface's own operations and the scene components that call it.
#include "ads/AdCallingFn.h"
#include "ads/AdsCalling.h"
#include "ads/EnableAds.h"
#include "ads/LoadingAds.h"
#include "ads/ShowBigBanner.h"
#include "ads/ShowBigBannerLoading.h"
#include "ads/adsManager.h"
#include "ads/callingAd.h"
#include "ads/callingAdsFun.h"
#include "ads/showAD.h"
#include "ads_fixture.h"
#include "platform/core/time.h"

namespace adtest {
namespace {

// An ad handler that writes down each call; rewarded shows keep their callback for the test.
class RecordingHandler : public AdsHandler {
 public:
  // Holds the calls in the order they arrive. Tests compare the whole list, so an extra, missing
  // or reordered call fails them.
  std::vector<std::string> calls;
  RewardUserDelegate lastReward;

  // The comma operator notes the query and then yields false, so this handler reports every format
  // as not ready.
  bool IsInterstitialAdReady() override { return note("IsInterstitialAdReady"), false; }
  void ShowInterstitialAd() override { note("ShowInterstitialAd"); }
  void LoadInterstitialAd() override { note("LoadInterstitialAd"); }
  bool IsSmallFirstBannerReady() override { return note("IsSmallFirstBannerReady"), false; }
  void Load_SmallBanner1() override { note("Load_SmallBanner1"); }
  void Show_SmallBanner1() override { note("Show_SmallBanner1"); }
  void Hide_SmallBanner1Event() override { note("Hide_SmallBanner1Event"); }
  bool IsSecondBannerReady() override { return note("IsSecondBannerReady"), false; }
  void Load_SmallBanner2() override { note("Load_SmallBanner2"); }
  void Show_SmallBanner2() override { note("Show_SmallBanner2"); }
  void Hide_SmallBanner2Event() override { note("Hide_SmallBanner2Event"); }
  bool IsMediumBannerReady() override { return note("IsMediumBannerReady"), false; }
  void LoadMediumBanner() override { note("LoadMediumBanner"); }
  void ShowMediumBanner(BannerPosition pos) override {
    // The position becomes part of the entry as its integer value, which lets tests tell
    // placements apart, such as "ShowMediumBanner 4" from "ShowMediumBanner 6".
    note("ShowMediumBanner " + std::to_string(static_cast<int>(pos)));
  }
  void HideMediumBannerEvent() override { note("HideMediumBannerEvent"); }
  bool IsRewardedAdReady() override { return note("IsRewardedAdReady"), false; }
  void LoadRewardedVideo() override { note("LoadRewardedVideo"); }
  void ShowRewardedVideo(RewardUserDelegate d) override {
    note("ShowRewardedVideo");
    // Kept and not called, so the test decides when, how often and whether the reward arrives.
    lastReward = std::move(d);
  }
  void LoadRewardedInterstitial() override { note("LoadRewardedInterstitial"); }
  void ShowRewardedInterstitialAd(RewardUserDelegate d) override {
    note("ShowRewardedInterstitialAd");
    lastReward = std::move(d);
  }
  bool IsRewardedInterstitialAdReady() override {
    return note("IsRewardedInterstitialAdReady"), false;
  }

 private:
  void note(std::string c) { calls.push_back(std::move(c)); }
};

// Builds small scenes of ad components. The components reach whatever handler the scene holds,
// either the recorder from addHandler() or a started manager, and a scene without one is a case of
// its own.
class AdScene : public AdsTest {
 protected:
  RecordingHandler* addHandler() {
    return engine.createObject("Handler")->addComponent<RecordingHandler>();
  }
  template <class T>
  T* addComponent(const char* name = "Component", bool shown = true) {
    rt::GameObject* o = engine.createObject(name);
    // Set before the component is added, so with `shown` false the component begins on an inactive
    // object. A test can then activate it at a chosen moment, or call its methods without its
    // start-up calls entering the record.
    o->setActive(shown);
    return o->addComponent<T>();
  }
  using Calls = std::vector<std::string>;
};

TEST_F(AdScene, RewardedRequestsAlternateWhetherOrNotAnAdShows) {
  VexaAdmobAdsManager* m = startedManager();  // nothing loaded at all
  // Four requests make two full rounds of video then interstitial. Each one flips the turn
  // although nothing is loaded, so after an even number the counter is back at 0.
  for (int i = 0; i < 4; ++i) m->ShowRewardedAdsBoth([] {});
  const std::vector<std::string> shows = {"Admob_rAd_ShowCall_H_Ecpm", "Admob_riAd_ShowCall_H_Ecpm",
                                          "Admob_rAd_ShowCall_H_Ecpm",
                                          "Admob_riAd_ShowCall_H_Ecpm"};
  EXPECT_EQ(analytics.events(), shows);
  EXPECT_EQ(m->alternation(), 0);
}

TEST_F(AdScene, WithoutAHandlerEverySceneCallIsSkippedAndNoRewardArrives) {
  auto* ad = addComponent<showAD>();
  rt::GameObject* reward = engine.createObject("Reward");
  // Hidden first, so that a reward arriving by mistake would become visible as an activation.
  reward->setActive(false);
  ad->reward = reward;
  addComponent<AdCallingFn>();
  addComponent<AdsCalling>();
  addComponent<ShowBigBanner>();
  addComponent<ShowBigBannerLoading>()->HideBigBanner();
  ad->showReward();
  ad->showBanner();
  ad->bigBanner();
  // Sixty frames give start-up code and delayed calls time to run, not just the direct calls
  // above.
  frame(60);
  EXPECT_FALSE(reward->activeSelf());
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(AdScene, SceneStartAsksForAnInterstitialAndBothSmallBanners) {
  RecordingHandler* h = addHandler();
  addComponent<AdCallingFn>();
  addComponent<AdsCalling>();
  frame();
  const Calls once = {"LoadInterstitialAd", "Show_SmallBanner1", "Show_SmallBanner2"};
  // Both components make the same three calls in the same order, one component after the other, so
  // the expected list is the sequence repeated and not interleaved.
  Calls twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(h->calls, twice);
}

TEST_F(AdScene, ShowingAnInterstitialAsksForTheNextHalfASecondLaterEvenWithoutAHandler) {
  auto* fn = addComponent<AdCallingFn>();
  auto* calling = addComponent<AdsCalling>();
  // Lets the start-up calls go by while there is no handler; otherwise their LoadInterstitialAd
  // would end up in the list checked below.
  frame();
  fn->ShowInterstitial();
  calling->ShowInterstitial();
  calling->gameObject().setActive(false);  // its panel closes right after the tap
  // The handler is looked up when the delay ends, not at the tap. The show requests are therefore
  // lost, but both delayed loads reach the new handler, including the one whose object is inactive
  // by then.
  RecordingHandler* h = addHandler();      // a handler appears in the meantime
  // 0.45 s and then 0.55 s in total bracket the half second from both sides.
  engine.runFor(0.45, 0.01);
  EXPECT_TRUE(h->calls.empty());
  engine.runFor(0.1, 0.01);
  EXPECT_EQ(h->calls, (Calls{"LoadInterstitialAd", "LoadInterstitialAd"}));
}

TEST_F(AdScene, BannerSwapsOfTheSceneComponents) {
  RecordingHandler* h = addHandler();
  // Inactive, so only the direct call to HideBanner() is recorded. Despite its name, it also
  // brings up the medium banner, and does so before hiding the small one.
  auto* fn = addComponent<AdCallingFn>("Fn", false);
  fn->HideBanner();
  EXPECT_EQ(h->calls, (Calls{"ShowMediumBanner 4", "Hide_SmallBanner1Event"}));

  h->calls.clear();
  auto* big = addComponent<ShowBigBanner>("Big", false);
  // Activation swaps small for medium and deactivation swaps back; the four expected calls are
  // these two pairs in order.
  big->gameObject().setActive(true);
  big->gameObject().setActive(false);
  EXPECT_EQ(h->calls, (Calls{"Hide_SmallBanner1Event", "ShowMediumBanner 4",
                             "HideMediumBannerEvent", "Show_SmallBanner1"}));

  h->calls.clear();
  auto* loading = addComponent<ShowBigBannerLoading>("Loading", false);
  loading->gameObject().setActive(true);
  // Unlike ShowBigBanner, this component hides the medium banner without bringing small banner one
  // back, so the list ends after three calls.
  loading->HideBigBanner();
  EXPECT_EQ(h->calls,
            (Calls{"Hide_SmallBanner1Event", "ShowMediumBanner 4", "HideMediumBannerEvent"}));

  h->calls.clear();
  auto* ad = addComponent<showAD>("Ad", false);
  ad->showBanner();
  ad->loadInter();
  ad->showInt();
  // Asks for position 6, where the other components use 4, and leaves the small banners alone.
  ad->bigBanner();
  EXPECT_EQ(h->calls, (Calls{"Show_SmallBanner1", "Show_SmallBanner2", "LoadInterstitialAd",
                             "ShowInterstitialAd", "ShowMediumBanner 6"}));
}

TEST_F(AdScene, ABigBannerThatGoesAwayAsksForSmallBannerOneEvenIfItWasHidden) {
  VexaAdmobAdsManager* m = startedManager();
  auto small = banner("t-sb1-m");
  small->fireLoaded();
  frame();
  // The banner is loaded but hidden on purpose before the big one appears, so nothing of it is on
  // screen to be restored.
  m->Hide_SmallBanner1Event();
  auto* big = addComponent<ShowBigBanner>("Big", false);
  big->gameObject().setActive(true);
  EXPECT_FALSE(small->visible());
  EXPECT_TRUE(banner("t-mb-m")->visible());
  // Going inactive requests small banner one without remembering whether it was visible before, so
  // the hidden banner comes up.
  big->gameObject().setActive(false);
  EXPECT_TRUE(small->visible());
  EXPECT_FALSE(banner("t-mb-m")->visible());
}

TEST_F(AdScene, AGrantedRewardShowsTheRewardObject) {
  RecordingHandler* h = addHandler();
  auto* ad = addComponent<showAD>();
  rt::GameObject* reward = engine.createObject("Reward");
  reward->setActive(false);
  ad->reward = reward;
  ad->showReward();
  EXPECT_EQ(h->calls, Calls{"ShowRewardedVideo"});
  EXPECT_FALSE(reward->activeSelf());
  // Plays the network's part. The request alone left the object hidden; only running the stored
  // callback reveals it.
  h->lastReward();
  EXPECT_TRUE(reward->activeSelf());
  // The second request goes to the interstitial because requests alternate between the two
  // formats, here as in the manager.
  ad->showReward();
  EXPECT_EQ(h->calls.back(), "ShowRewardedInterstitialAd");
  // A callback whose script is gone does nothing.
  rt::destroy(&ad->gameObject());
  frame();
  // The reward object itself outlives the script, so a callback that still acted would show up as
  // an activation.
  reward->setActive(false);
  h->lastReward();
  EXPECT_FALSE(reward->activeSelf());
}

// ---- The loading overlay ----

class LoadingOverlay : public AdScene {
 protected:
  // The overlay is made inactive before LoadingAds is added, so its sequence waits for ShowInt().
  // The two objects refer to each other: the handler activates the overlay through `Loading`, and
  // the overlay calls back through its own `handler` to show the interstitial.
  void SetUp() override {
    handler = addHandler();
    overlay = engine.createObject("Overlay");
    overlay->setActive(false);
    overlay->addComponent<LoadingAds>()->handler = handler;
    handler->Loading = overlay;
  }
  // Steps of 0.01 s until `seconds` of real time have passed.
  void run(double seconds) { engine.runFor(seconds, 0.01); }
  RecordingHandler* handler = nullptr;
  rt::GameObject* overlay = nullptr;
  int notified = 0;
};

// Checked a hundredth of a second either side of each moment.
TEST_F(LoadingOverlay, TimingsWithAndWithoutTimeScaledClosing) {
  for (bool timeScaled : {true, false}) {
    SCOPED_TRACE(timeScaled ? "IsTimeScaled" : "not IsTimeScaled");
    handler->calls.clear();
    notified = 0;
    // The expected timeline is: interstitial at 0.2 s, callback at 0.3 s, overlay closed at 0.3 s
    // with the flag set and at 0.4 s without it. The second pass also shows that a closed overlay
    // can be used again.
    handler->ShowInt([this] { ++notified; }, timeScaled);
    EXPECT_TRUE(overlay->activeSelf());
    run(0.19);
    EXPECT_TRUE(handler->calls.empty());
    run(0.02);  // 0.21
    EXPECT_EQ(handler->calls, Calls{"ShowInterstitialAd"});
    run(0.08);  // 0.29
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(overlay->activeSelf());
    run(0.02);  // 0.31
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(overlay->activeSelf(), !timeScaled);
    run(0.08);  // 0.39
    EXPECT_EQ(overlay->activeSelf(), !timeScaled);
    run(0.02);  // 0.41
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(notified, 1);
  }
}

TEST_F(LoadingOverlay, ASecondShowIntReplacesTheCallbackWithoutRestarting) {
  int first = 0, second = 0;
  handler->ShowInt([&] { ++first; }, true);
  run(0.15);
  handler->ShowInt([&] { ++second; }, true);
  // Now 0.31 s after the first call but only 0.16 s after the second. The callback due at 0.3 s
  // has run, so the second call did not restart the clock; a restart would have delayed it to 0.45
  // s.
  run(0.16);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(overlay->activeSelf()) << "closed 0.3 s after the first call";
  // The callback stays set: showing the overlay another way calls it again.
  overlay->setActive(true);
  run(0.31);
  EXPECT_EQ(second, 2);
}

TEST_F(LoadingOverlay, AtTimeScaleZeroTheOverlayWaits) {
  rt::Time::setTimeScale(0);
  handler->ShowInt([this] { ++notified; }, true);
  // Two real seconds pass without even the 0.2 s step being reached, so the waits count scaled
  // time.
  run(2);
  EXPECT_TRUE(handler->calls.empty());
  EXPECT_TRUE(overlay->activeSelf());
  rt::Time::setTimeScale(1);
  // After resuming, the sequence still takes its normal 0.3 s to reach the callback and the close.
  run(0.31);
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(overlay->activeSelf());
}

TEST_F(LoadingOverlay, WithoutAHandlerItStillNotifiesAndCloses) {
  // Clears only the overlay's own reference. ShowInt() is still called on the handler, so the
  // overlay opens and runs its timing with nobody to ask for the interstitial.
  overlay->getComponent<LoadingAds>()->handler = nullptr;
  handler->ShowInt([this] { ++notified; }, false);
  // The flag is false, so closing is due at 0.4 s and not at 0.3 s.
  run(0.41);
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_TRUE(handler->calls.empty());
}

TEST_F(LoadingOverlay, ShowIntWithoutAnOverlayDoesNothing) {
  handler->Loading = nullptr;
  handler->ShowInt([this] { ++notified; }, true);
  handler->Loading = engine.createObject("Plain");  // no LoadingAds on it
  handler->ShowInt([this] { ++notified; }, true);
  run(1);
  EXPECT_EQ(notified, 0);
  // `Notify` is static and stays set once stored, so a callback left behind by a refused call
  // could be run by an overlay shown later.
  EXPECT_FALSE(LoadingAds::Notify);
}

// ---- The game's own overlay ----

class OwnOverlay : public AdScene {
 protected:
  void SetUp() override {
    manager = addComponent<adsManager>("AdsOverlay");
    canvas = engine.createObject("Canvas");
    ads = engine.createObject("Ads");
    canvas->setActive(false);
    ads->setActive(false);
    manager->canvasObject = canvas;
    manager->adsObject = ads;
    // One frame lets the component start up before a test calls it.
    frame();
  }
  adsManager* manager = nullptr;
  rt::GameObject* canvas = nullptr;
  rt::GameObject* ads = nullptr;
};

TEST_F(OwnOverlay, ShowAdsHidesBothAfterThreeSecondsAndLeavesTimeAlone) {
  manager->showAds();
  EXPECT_TRUE(canvas->activeSelf() && ads->activeSelf());
  // 2.9 s and then 3.05 s bracket the three-second limit.
  engine.runFor(2.9, 0.05);
  EXPECT_TRUE(canvas->activeSelf());
  engine.runFor(0.15, 0.05);
  EXPECT_FALSE(canvas->activeSelf() || ads->activeSelf());
  EXPECT_FLOAT_EQ(rt::Time::timeScale(), 1);
}

TEST_F(OwnOverlay, ShowAds1RunsTimeThenLeavesTheGamePaused) {
  // Begins paused, so that the switch to 1 is the work of showAds1() and not the state it found.
  rt::Time::setTimeScale(0);
  manager->showAds1();
  EXPECT_FLOAT_EQ(rt::Time::timeScale(), 1);
  engine.runFor(3.05, 0.05);
  EXPECT_FALSE(canvas->activeSelf() || ads->activeSelf());
  EXPECT_FLOAT_EQ(rt::Time::timeScale(), 0);
  // Even when the game was running before.
  rt::Time::setTimeScale(1);
  manager->showAds1();
  engine.runFor(3.05, 0.05);
  // The earlier scale is not restored: the game was running at 1 and still ends at 0. Whoever
  // calls showAds1() has to resume time afterwards.
  EXPECT_FLOAT_EQ(rt::Time::timeScale(), 0);
}

TEST_F(OwnOverlay, TheFirstOverlayIsKeptAndLaterOnesRemoveThemselves) {
  EXPECT_EQ(adsManager::instance.get(), manager);
  auto* later = addComponent<adsManager>("Later");
  // The handle reads as empty once its object is destroyed, whereas the raw `later` pointer must
  // not be used after the frames below.
  rt::Handle<rt::GameObject> laterObject(&later->gameObject());
  frame(2);
  EXPECT_FALSE(laterObject);
  // The first overlay must also survive a change of scene, and still be the only one found
  // afterwards.
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [{"name": "Next"}]})", "next", "Next"));
  EXPECT_EQ(engine.findFirst<adsManager>(), manager);
}

TEST_F(AdScene, ComponentsWithoutBehaviourLoadFromSceneFiles) {
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [{"name": "A", "scripts": [
      {"class": "callingAd"}, {"class": "callingAdsFun"},
      {"class": "EnableAds", "CPAdsEnableTimer": 2.5}]}]})",
                                   "carriers"));
  EXPECT_FLOAT_EQ(engine.findFirst<EnableAds>()->CPAdsEnableTimer, 2.5f);
  EXPECT_TRUE(engine.findFirst<callingAd>() && engine.findFirst<callingAdsFun>());
  // An off and on cycle runs whatever activation code the classes have; the empty log then shows
  // that neither loading nor the cycle complained.
  engine.find("A")->setActive(false);
  engine.find("A")->setActive(true);
  frame();
  EXPECT_TRUE(logs.lines().empty());
}

}  // namespace
}  // namespace adtest
