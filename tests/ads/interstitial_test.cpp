// The interstitial waterfall: primary high tier, the fallback network after a failure to open,
// and back.
#include <thread>

#include "ads_fixture.h"

namespace adtest {
namespace {

using rt::ads::AdError;
using rt::ads::FallbackCompletionState;
using M = VexaAdmobAdsManager;

// Drives one manager against fake ad networks and checks both its calls to them and the state it
// shares through statics, such as AdsHandler::iAdStatus, Interstitial_HighEcpm and Int_Vantor. A
// primary ad goes through load, fill and show; its events then log at once but change state only
// when frame() runs the queued work. Callbacks from the fallback network take effect without a
// frame, which is why those tests check right after firing.
class AdsInterstitial : public AdsTest {
 protected:
  void SetUp() override { m = startedManager(); }
  // A primary interstitial asked for and delivered.
  std::shared_ptr<rt::ads::FakeInterstitialAd> loaded(
      std::optional<std::string> response = "resp-1") {
    m->LoadInterstitialAd();
    // The fake can only fill a request that is pending, so the load has to come first. A response
    // of nullopt stands for an ad that brings no response text.
    return fake.primary.fillInterstitial(std::move(response));
  }
  // The slot moved to the fallback network by a primary ad that failed to open.
  void failToOpen() {
    auto ad = loaded();
    m->ShowInterstitialAd();
    ad->fireFailedToOpen(AdError{1, "broken"});
    // The failure event only queues the move; until this frame runs, the slot is still on the
    // primary.
    frame();
  }
  M* m = nullptr;
};

TEST_F(AdsInterstitial, ASecondLoadWhileLoadingOrReadyAsksForNothing) {
  m->LoadInterstitialAd();
  m->LoadInterstitialAd();
  EXPECT_EQ(fake.primary.pendingInterstitialLoads(), std::vector<std::string>{"t-int"});
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::Loading);
  fake.primary.fillInterstitial();
  m->LoadInterstitialAd();
  EXPECT_TRUE(m->IsInterstitialAdReady());
  EXPECT_EQ(fake.log->count("primary.loadInterstitial"), 1u);
  // Entries count requests that went out, not calls: three calls to LoadInterstitialAd leave one
  // entry.
  EXPECT_EQ(M::Int_Vantor.size(), 1u);
  EXPECT_EQ(events("Admob_iAd_LoadRequest_H_Ecpm"), 1u);
}

TEST_F(AdsInterstitial, ALoadThatBringsNoAdReportsItAndLetsTheNextRequestThrough) {
  struct Case {
    std::optional<AdError> error;
    const char* text;
  };
  const Case cases[] = {
      {AdError{3, "No fill"}, "Interstitial ad failed to load an ad with error : code 3: No fill"},
      {std::nullopt,
       "Unexpected error: Interstitial load event fired with null ad and null error."},
  };
  // The second round also shows that NoInventory does not block a new request, unlike Loading.
  for (const auto& c : cases) {
    clearRecords();
    m->LoadInterstitialAd();
    ASSERT_TRUE(fake.primary.failInterstitial(c.error));
    EXPECT_EQ(events(c.text), 1u);
    EXPECT_TRUE(debugLine(std::string("Vexa >> ") + c.text));
    EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::NoInventory);
    EXPECT_TRUE(M::Interstitial_HighEcpm);
    // A primary load that brings no ad does not bring in the fallback; only a failure to open
    // does.
    EXPECT_TRUE(fake.fallback.loads().empty());
  }
  // Each request left its entry: a later failure to open reloads once per request.
  EXPECT_EQ(M::Int_Vantor.size(), 2u);
  m->LoadInterstitialAd();
  EXPECT_EQ(fake.primary.pendingInterstitialLoads().size(), 1u);
}

TEST_F(AdsInterstitial, ALoadedAdReportsItsResponseAndGetsSixHandlersInOrder) {
  auto ad = loaded("adapter=X");
  EXPECT_EQ(events("Interstitial ad loaded with response : adapter=X"), 1u);
  EXPECT_EQ(ad->attachedHandlers(), (std::vector<std::string>{"paid", "impression", "clicked",
                                                              "opened", "closed", "failed"}));
  m->ShowInterstitialAd();
  ad->fireClosed();
  frame();
  loaded(std::nullopt);
  // The event text is matched whole: the line ending in adapter=X is still recorded and is not
  // counted here.
  EXPECT_EQ(events("Interstitial ad loaded with response : "), 1u);
}

TEST_F(AdsInterstitial, AShownAdRunsItsWholeLifeThroughTheMainThreadQueue) {
  auto ad = loaded();
  clearRecords();
  m->ShowInterstitialAd();
  EXPECT_EQ(ad->shows(), 1);
  EXPECT_EQ(analytics.events(), std::vector<std::string>{"Admob_iAd_WillDisplay_H_Ecpm"});

  // Handlers run on a network thread: they log at once, and change nothing before a frame.
  std::thread network([&] {
    ad->fireOpened();
    ad->fireImpression();
    ad->firePaid({1500, "USD"});
    ad->fireClicked();
  });
  // Joining before the checks means all four events have been raised, so unchanged state below
  // shows that the handlers deferred their work, not that they had yet to run.
  network.join();
  EXPECT_EQ(events("Interstitial ad full screen content opened."), 1u);
  EXPECT_EQ(events("Interstitial ad recorded an impression."), 1u);
  EXPECT_EQ(events("Interstitial ad paid 1500 USD."), 1u);
  EXPECT_EQ(events("Interstitial ad was clicked."), 1u);
  // Filling the ad did not change the status either. It stays Loading until the queued work of the
  // shown ad runs.
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::Loading);
  EXPECT_EQ(M::Int_Vantor.size(), 1u);

  frame();
  // Opened, then the impression, in the order the network raised them.
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::Loaded);
  EXPECT_EQ(events("Admob_iAd_Displayed_H_Ecpm"), 1u);
  EXPECT_EQ(events("Admob_iAd_Loaded_H_Ecpm"), 1u);
  // The shown ad has taken out the entry its request added, so a later failure to open will not
  // reload on its behalf.
  EXPECT_EQ(M::Int_Vantor.size(), 0u);

  ad->fireClosed();
  frame();
  EXPECT_EQ(events("Interstitial ad full screen content closed."), 1u);
  EXPECT_EQ(events("Admob_iAd_Closed_H_Ecpm"), 1u);
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::NotLoaded);
  EXPECT_TRUE(ad->destroyed());
  EXPECT_EQ(m->Interstitial_High_Ecpm.load(), nullptr);
  EXPECT_FALSE(m->IsInterstitialAdReady());
  EXPECT_TRUE(M::Interstitial_HighEcpm);
  EXPECT_TRUE(fake.primary.pendingInterstitialLoads().empty()) << "closing loads nothing";
}

TEST_F(AdsInterstitial, ShowingWithNothingShowableDoesNothing) {
  m->ShowInterstitialAd();
  auto ad = loaded();
  // The ad is loaded but refuses to show, which covers the second way to have nothing showable;
  // the call before any load covers the first.
  ad->setCanShow(false);
  clearRecords();
  m->ShowInterstitialAd();
  EXPECT_EQ(ad->shows(), 0);
  EXPECT_TRUE(analytics.events().empty());
  EXPECT_TRUE(M::Interstitial_HighEcpm);
}

TEST_F(AdsInterstitial, AFailureToOpenMovesTheSlotToTheFallbackOncePerOutstandingRequest) {
  m->LoadInterstitialAd();
  fake.primary.failInterstitial(AdError{3, "No fill"});  // leaves its entry behind
  auto ad = loaded();
  m->ShowInterstitialAd();
  // With no error given, the logged text simply ends after the colon.
  ad->fireFailedToOpen(std::nullopt);
  EXPECT_EQ(events("Interstitial ad failed to open full screen content with error : "), 1u);
  EXPECT_TRUE(M::Interstitial_HighEcpm) << "only a frame moves the slot";
  frame();
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::NoInventory);
  EXPECT_EQ(events("Admob_iAd_NoInventery_H_Ecpm"), 1u);
  EXPECT_TRUE(M::VantorAds);
  EXPECT_FALSE(M::Interstitial_HighEcpm);
  // One load for each entry in Int_Vantor: the request that got no fill left one and the ad that
  // failed to open left another, so the fallback is asked twice for the same placement.
  ASSERT_EQ(fake.fallback.loads().size(), 2u);
  for (const auto& load : fake.fallback.loads()) {
    EXPECT_EQ(load.placementId, "t-fb-int");
    // The manager passes itself as the listener, so the fallback's load results come back to its
    // own callbacks.
    EXPECT_EQ(load.listener, m);
  }
  EXPECT_EQ(events("Load_Vantor_Int"), 2u);

  clearRecords();
  m->ShowInterstitialAd();
  EXPECT_EQ(analytics.events(), std::vector<std::string>{"vantor_interstitial_loaded"});
  EXPECT_EQ(fake.fallback.shows(), std::vector<std::string>{"t-fb-int"});
}

TEST_F(AdsInterstitial, FallbackLoadResultsKeepTheSlotOnTheFallback) {
  failToOpen();
  ASSERT_TRUE(fake.fallback.fireAdLoaded("t-fb-int"));
  EXPECT_TRUE(debugLine("Enter1"));
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::Loaded);
  EXPECT_TRUE(M::VantorAds);

  ASSERT_TRUE(
      fake.fallback.fireAdFailedToLoad("t-fb-int", rt::ads::FallbackLoadError::NoFill, "empty"));
  EXPECT_TRUE(debugLine("Error loading Ad Unit: t-fb-int - NoFill - empty"));
  EXPECT_TRUE(M::VantorAds);
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::NoInventory);
  fake.log->clear();
  // While the slot is on the fallback, the same call goes there. The exact call list below also
  // proves that the primary was not asked.
  m->LoadInterstitialAd();
  EXPECT_EQ(calls(), std::vector<std::string>{"fallback.loadWithListener t-fb-int"});
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::NoInventory) << "not changed on this branch";
}

TEST_F(AdsInterstitial, AFallbackShowFailureReturnsToThePrimaryWithoutLoading) {
  failToOpen();
  m->ShowInterstitialAd();  // before the fallback ad has loaded: asked all the same
  EXPECT_EQ(fake.fallback.shows().size(), 1u);
  fake.log->clear();
  ASSERT_TRUE(fake.fallback.fireShowFailure("t-fb-int", rt::ads::FallbackShowError::NotReady,
                                            "not loaded"));
  EXPECT_TRUE(debugLine("Error showing Ad Unit t-fb-int: NotReady - not loaded"));
  EXPECT_TRUE(M::Interstitial_HighEcpm);
  // A status left at Loading would make the next LoadInterstitialAd ask for nothing, and the slot
  // could not recover.
  EXPECT_NE(AdsHandler::iAdStatus, AdsLoadingStatus::Loading);
  EXPECT_TRUE(calls().empty());
  m->LoadInterstitialAd();
  EXPECT_EQ(fake.primary.pendingInterstitialLoads().size(), 1u);
}

TEST_F(AdsInterstitial, EveryFallbackCompletionStateReturnsToThePrimary) {
  for (auto state : {FallbackCompletionState::Completed, FallbackCompletionState::Skipped,
                     FallbackCompletionState::Unknown}) {
    SCOPED_TRACE(rt::ads::name(state));
    // Each round ends with the slot back on the primary, so it has to be put on the fallback again
    // before the next state is tried.
    M::VantorAds = true;
    AdsHandler::iAdStatus = AdsLoadingStatus::Loaded;
    m->ShowInterstitialAd();
    logs.clear();
    fake.log->clear();
    fake.fallback.fireShowStart("t-fb-int");
    fake.fallback.fireShowClick("t-fb-int");
    ASSERT_TRUE(fake.fallback.fireShowComplete("t-fb-int", state));
    EXPECT_TRUE(M::Interstitial_HighEcpm);
    EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::NotLoaded);
    EXPECT_TRUE(debugLine("Ad_completed"));
    EXPECT_TRUE(calls().empty()) << "no load is started";
  }
}

// A scene may ask for the next interstitial while one is on screen; closing the old one must not
// throw the new one away.
TEST_F(AdsInterstitial, ClosingAnAdKeepsANewerOneLoadedDuringTheShow) {
  auto first = loaded();
  m->ShowInterstitialAd();
  first->fireOpened();
  // The opened event's work must run before the next load: until then the status is still Loading,
  // and the request below would be ignored.
  frame();
  m->LoadInterstitialAd();
  auto second = fake.primary.fillInterstitial("resp-2");
  ASSERT_TRUE(second);
  first->fireClosed();
  frame();
  EXPECT_TRUE(first->destroyed());
  EXPECT_FALSE(second->destroyed());
  // The closing ad may empty the slot only if the slot still holds that same ad. Here it holds the
  // second one, so only the first is destroyed.
  EXPECT_EQ(m->Interstitial_High_Ecpm.load(), second);
  EXPECT_TRUE(m->IsInterstitialAdReady());
}

TEST_F(AdsInterstitial, APlacementEqualToBothFallbackIdsCountsAsTheInterstitial) {
  m->ADMOB_ID->Vantor_RewardedVideo = m->ADMOB_ID->Vantor_Interstitial_ID;
  // Called on the manager directly, so no fallback load has to be outstanding. With both ids equal
  // the interstitial branch wins: its slot moves to the fallback while the rewarded slot keeps its
  // high tier.
  m->onAdFailedToLoad("t-fb-int", rt::ads::FallbackLoadError::Timeout, "slow");
  EXPECT_TRUE(M::VantorAds);
  EXPECT_TRUE(M::RewardVideo_High_Ecpm);
  EXPECT_FALSE(debugLine("Ad_Failed"));
}

TEST_F(AdsInterstitial, CallbacksForAnUnknownPlacementOnlyLog) {
  m->onAdLoaded("someone-else");
  m->onShowComplete("someone-else", FallbackCompletionState::Completed);
  // This line is logged before the placement is compared, so it appears even for an id that
  // matches neither slot; the flags and the status keep their starting values.
  EXPECT_TRUE(debugLine("Enter1"));
  EXPECT_TRUE(M::Interstitial_HighEcpm);
  EXPECT_TRUE(M::RewardVideo_High_Ecpm);
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::NotLoaded);
}

}  // namespace
}  // namespace adtest
