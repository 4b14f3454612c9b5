// Rewarded video (primary, then fallback) and rewarded interstitial, with their grants.
#include <thread>

#include "ads_fixture.h"

namespace adtest {
namespace {

using rt::ads::AdError;
using rt::ads::FallbackCompletionState;
using M = VexaAdmobAdsManager;

// Starts a manager before each test and drives it from both sides: the test calls the manager's
// load and show methods, then fires the network's events by hand through the fakes. Log lines can
// be checked as soon as an event fires, while grants are main-thread work and need a frame()
// first, so the usual order is show, fire, frame, check.
class AdsRewarded : public AdsTest {
 protected:
  void SetUp() override { m = startedManager(); }
  // A reward callback that counts its calls in `grants[tag]`.
  AdsHandler::RewardUserDelegate rewardFor(int tag) {
    // Reading `grants[tag]` inserts a zero for an unpaid tag, so `grants.empty()` only proves that
    // no callback ran if no such read came before it.
    return [this, tag] { ++grants[tag]; };
  }
  // Answers the video load that start-up leaves pending, so a test needs no load request of its
  // own.
  std::shared_ptr<rt::ads::FakeRewardedAd> loadedVideo() {
    return fake.primary.fillRewarded("video-resp");
  }
  // The video slot moved to the fallback by a primary video that failed to open.
  void videoOnFallback() {
    // Uses tag 0 for the show that fails, so that a test can tell a wrongly paid old callback from
    // its own.
    auto ad = loadedVideo();
    m->ShowRewardedVideo(rewardFor(0));
    ad->fireFailedToOpen(AdError{1, "broken"});
    frame();
    // A failed ASSERT in a helper returns from the helper only; the calling test still runs on.
    ASSERT_TRUE(M::VantorRewarded);
  }
  M* m = nullptr;
  std::map<int, int> grants;
};

TEST_F(AdsRewarded, StartUpAsksForOneVideoAndRefusesMoreWhileItLoads) {
  EXPECT_EQ(fake.primary.pendingRewardedLoads(), std::vector<std::string>{"t-rv"});
  EXPECT_EQ(AdsHandler::rAdStatus, AdsLoadingStatus::Loading);
  // The impression test below expects this container to be empty again once an impression has been
  // handled.
  EXPECT_EQ(M::RewardVideo_Vantor.size(), 1u);
  // The start-up load is still unanswered, so this request must be dropped: the pending list keeps
  // one entry instead of growing to two.
  m->LoadRewardedVideo();
  EXPECT_EQ(fake.primary.pendingRewardedLoads().size(), 1u);
}

TEST_F(AdsRewarded, AVideoLoadThatBringsNoAdLetsTheNextRequestThrough) {
  fake.primary.failRewarded(AdError{3, "No fill"});
  EXPECT_TRUE(debugLine("Rewarded ad failed to load an ad with error : code 3: No fill"));
  // Any status but Loading would do for the next request to pass; the load two steps down is
  // answered, which proves that it got through.
  EXPECT_EQ(AdsHandler::rAdStatus, AdsLoadingStatus::NoInventory);
  m->LoadRewardedVideo();
  // An answer with neither ad nor error has its own log line, and it too must release the slot, or
  // the last load in this test would be refused.
  fake.primary.failRewarded(std::nullopt);
  EXPECT_TRUE(
      debugLine("Unexpected error: Rewarded load event fired with null ad and null error."));
  // A failed load leaves the slot on the primary network and asks the fallback for nothing; only a
  // failure to open moves it, as a later test shows.
  EXPECT_TRUE(M::RewardVideo_High_Ecpm);
  EXPECT_TRUE(fake.fallback.loads().empty());
  m->LoadRewardedVideo();
  EXPECT_EQ(fake.primary.pendingRewardedLoads().size(), 1u);
}

TEST_F(AdsRewarded, NothingLoadedShowsNothingAndGrantsNothing) {
  m->ShowRewardedVideo(rewardFor(1));
  frame(3);
  // The show call is counted before it is known whether an ad exists, while the will-display event
  // needs one. That is why the counts are 1 and 0.
  EXPECT_EQ(events("Admob_rAd_ShowCall_H_Ecpm"), 1u);
  EXPECT_EQ(events("Admob_rAd_WillDisplay_H_Ecpm"), 0u);
  EXPECT_TRUE(grants.empty());
}

TEST_F(AdsRewarded, APrimaryVideoGrantsOnceWhenItOpensAndReloadsWhenItCloses) {
  auto ad = loadedVideo();
  EXPECT_TRUE(debugLine("Rewarded ad loaded with response : video-resp"));
  // The comparison covers order as well as content, so adding, dropping or reordering a handler
  // registration in the manager breaks it.
  EXPECT_EQ(ad->attachedHandlers(), (std::vector<std::string>{"paid", "impression", "clicked",
                                                              "opened", "closed", "failed"}));
  m->ShowRewardedVideo(rewardFor(1));
  EXPECT_EQ(ad->shows(), 1);
  EXPECT_EQ(events("Admob_rAd_WillDisplay_H_Ecpm"), 1u);
  // The events come from a second thread, as a network would send them. The join() makes
  // everything that thread wrote visible to the checks that follow.
  std::thread network([&] {
    ad->fireOpened();
    // The opening is what pays. The earned reward is logged, and must not add a second grant to
    // the one checked below.
    ad->fireEarnedReward({2.5, "coins"});
    ad->fireClosed();
  });
  network.join();
  EXPECT_TRUE(debugLine("Rewarded ad granted a reward: 2.5 coins"));
  EXPECT_TRUE(grants.empty()) << "the grant is main-thread work";
  frame();
  EXPECT_EQ(grants[1], 1);
  EXPECT_EQ(events("Admob_rAd_Displayed_H_Ecpm"), 1u);
  EXPECT_EQ(events("Admob_rAd_Closed_H_Ecpm"), 1u);
  EXPECT_TRUE(debugLine("Vexa >> Admob:rad:Closed_H_Ecpm"));
  // The start-up load was already answered by loadedVideo(), so the one entry here is the reload
  // that closing asked for.
  EXPECT_EQ(fake.primary.pendingRewardedLoads(), std::vector<std::string>{"t-rv"});
  // Further frames would reveal a grant that was queued twice or left in the queue.
  frame(3);
  EXPECT_EQ(grants[1], 1);
}

TEST_F(AdsRewarded, AnImpressionMarksTheVideoLoaded) {
  auto ad = loadedVideo();
  // No open event is fired, so the impression alone must set the status, send the loaded event and
  // empty the container.
  ad->fireImpression();
  frame();
  EXPECT_EQ(AdsHandler::rAdStatus, AdsLoadingStatus::Loaded);
  EXPECT_EQ(events("Admob_rAd_Loaded_H_Ecpm"), 1u);
  EXPECT_EQ(M::RewardVideo_Vantor.size(), 0u);
  EXPECT_TRUE(M::RewardVideo_High_Ecpm);
}

TEST_F(AdsRewarded, AFailureToOpenMovesTheVideoToTheFallbackWithoutAReward) {
  auto ad = loadedVideo();
  m->ShowRewardedVideo(rewardFor(1));
  // Without an error object the expected log text simply ends after the colon; the handler has to
  // cope with the missing value.
  ad->fireFailedToOpen(std::nullopt);
  EXPECT_TRUE(debugLine("Rewarded ad failed to open full screen content with error : "));
  frame();
  EXPECT_TRUE(grants.empty());
  EXPECT_EQ(events("Admob_rAd_NoInventery_H_Ecpm"), 1u);
  EXPECT_EQ(AdsHandler::rAdStatus, AdsLoadingStatus::NoInventory);
  // Moving to the fallback starts a load there at once. It carries no listener, so its result
  // cannot change the manager's state, unlike the reload after a completed fallback video, which
  // names the manager.
  ASSERT_EQ(fake.fallback.loads().size(), 1u);
  EXPECT_EQ(fake.fallback.loads()[0].placementId, "t-fb-rv");
  EXPECT_EQ(fake.fallback.loads()[0].listener, nullptr) << "nobody hears of this load";
}

TEST_F(AdsRewarded, ACompletedFallbackVideoGrantsAndReloadsTheFallback) {
  videoOnFallback();
  m->ShowRewardedVideo(rewardFor(2));
  EXPECT_EQ(fake.fallback.shows(), std::vector<std::string>{"t-fb-rv"});
  std::thread network(
      [&] { fake.fallback.fireShowComplete("t-fb-rv", FallbackCompletionState::Completed); });
  network.join();
  EXPECT_TRUE(debugLine("Vantor Ads Rewarded Ad Completed"));
  EXPECT_TRUE(debugLine("Ad_completed"));
  // Completion first puts the slot back on the primary. The slot returns to the fallback only when
  // the reload is answered, which fireAdLoaded() does at the end of this test.
  EXPECT_TRUE(M::RewardVideo_High_Ecpm) << "briefly on the primary network";
  // The first load dates from the switch inside videoOnFallback(); the second is the reload caused
  // by the completion.
  ASSERT_EQ(fake.fallback.loads().size(), 2u);
  EXPECT_EQ(fake.fallback.loads()[1].listener, m);
  frame();
  EXPECT_EQ(grants[2], 1);
  // The callback of the primary show that failed was replaced by the second show, so it must stay
  // unpaid.
  EXPECT_EQ(grants[0], 0);
  ASSERT_TRUE(fake.fallback.fireAdLoaded("t-fb-rv"));
  EXPECT_TRUE(M::VantorRewarded);
  EXPECT_EQ(AdsHandler::rAdStatus, AdsLoadingStatus::Loaded);
}

TEST_F(AdsRewarded, AFailedFallbackReloadKeepsTheSlotOnTheFallback) {
  videoOnFallback();
  m->ShowRewardedVideo(rewardFor(1));
  ASSERT_TRUE(fake.fallback.fireShowComplete("t-fb-rv", FallbackCompletionState::Completed));
  // Answers the reload that the completion has just started; it has the manager as its listener,
  // so the failure is heard and logged.
  ASSERT_TRUE(
      fake.fallback.fireAdFailedToLoad("t-fb-rv", rt::ads::FallbackLoadError::NoFill, "none"));
  EXPECT_TRUE(debugLine("Error loading Ad Unit: t-fb-rv - NoFill - none"));
  EXPECT_TRUE(debugLine("Ad_Failed"));
  EXPECT_TRUE(M::VantorRewarded);
  // A status stuck at Loading would make the manager refuse later video requests, as the start-up
  // test shows.
  EXPECT_NE(AdsHandler::rAdStatus, AdsLoadingStatus::Loading);
}

TEST_F(AdsRewarded, ASkippedOrUnknownFallbackVideoChangesNothing) {
  for (auto state : {FallbackCompletionState::Skipped, FallbackCompletionState::Unknown}) {
    SCOPED_TRACE(rt::ads::name(state));
    // The slot flags are static, so the first pass of the loop would leak into the second. The
    // reset clears them, and the fallback is then chosen by setting the flag directly instead of
    // through a failed primary show.
    VexaAdmobAdsManager::ResetRunState();
    VexaAdmobAdsManager::VantorRewarded = true;
    m->ShowRewardedVideo(rewardFor(3));
    // Counted after the show, so that a difference later can only come from the completion event.
    // The log is emptied here for the same reason.
    const size_t loadsBefore = fake.fallback.loads().size();
    logs.clear();
    ASSERT_TRUE(fake.fallback.fireShowComplete("t-fb-rv", state));
    frame();
    EXPECT_TRUE(M::VantorRewarded);
    EXPECT_EQ(fake.fallback.loads().size(), loadsBefore);
    EXPECT_TRUE(logs.lines().empty());
  }
  EXPECT_EQ(grants[3], 0);
}

TEST_F(AdsRewarded, AFallbackShowFailureReturnsToAnEmptyPrimary) {
  videoOnFallback();
  m->ShowRewardedVideo(rewardFor(4));
  ASSERT_TRUE(
      fake.fallback.fireShowFailure("t-fb-rv", rt::ads::FallbackShowError::NotReady, "no ad"));
  EXPECT_TRUE(debugLine("Error showing Ad Unit t-fb-rv: NotReady - no ad"));
  EXPECT_TRUE(M::RewardVideo_High_Ecpm);
  // NotLoaded rather than NoInventory: the slot is back on the primary network, but without an ad
  // to show.
  EXPECT_EQ(AdsHandler::rAdStatus, AdsLoadingStatus::NotLoaded);
  // Emptied so that the exact comparisons below see only the second show: one show-call event and
  // no call to a network.
  clearRecords();
  m->ShowRewardedVideo(rewardFor(5));
  EXPECT_EQ(analytics.events(), std::vector<std::string>{"Admob_rAd_ShowCall_H_Ecpm"});
  EXPECT_TRUE(calls().empty()) << "the failed primary ad cannot be shown again";
  frame();
  EXPECT_TRUE(grants.empty());
}

TEST_F(AdsRewarded, OnlyTheLastRequestsCallbackIsPaid) {
  auto ad = loadedVideo();
  m->ShowRewardedVideo(rewardFor(1));
  m->ShowRewardedInterstitialAd(rewardFor(2));  // nothing to show, but it replaces the callback
  // The video opens, yet the callback handed over with the interstitial is paid: both formats
  // share one stored callback, and the latest request owns it.
  ad->fireOpened();
  frame();
  EXPECT_EQ(grants[1], 0);
  EXPECT_EQ(grants[2], 1);
}

TEST_F(AdsRewarded, ARewardedInterstitialPaysWhenItClosesAndLoadsTheNext) {
  EXPECT_EQ(fake.primary.pendingRewardedInterstitialLoads(), std::vector<std::string>{"t-ri"});
  m->LoadRewardedInterstitial();
  EXPECT_EQ(fake.primary.pendingRewardedInterstitialLoads().size(), 1u) << "refused: loading";
  auto ad = fake.primary.fillRewardedInterstitial("ri-resp");
  EXPECT_TRUE(debugLine("Rewarded interstitial ad loaded with response : ri-resp"));
  EXPECT_TRUE(m->IsRewardedInterstitialAdReady());
  m->ShowRewardedInterstitialAd(rewardFor(7));
  EXPECT_EQ(ad->shows(), 1);
  EXPECT_EQ(events("Admob_riAd_ShowCall_H_Ecpm"), 1u);
  ad->fireOpened();
  ad->fireImpression();
  ad->fireClicked();
  frame();
  // Opening already resets the status, before the ad is closed and before the next load is asked
  // for.
  EXPECT_EQ(AdsHandler::riAdStatus, AdsLoadingStatus::NotLoaded);
  EXPECT_EQ(events("Admob_riAd_Displayed_H_Ecpm"), 1u);
  EXPECT_TRUE(debugLine("Rewarded interstitial ad has presented."));
  EXPECT_TRUE(debugLine("Rewarded interstitial ad recorded an impression."));
  EXPECT_TRUE(debugLine("Rewarded interstitial ad was clicked."));
  // A rewarded video would have paid by now, since it pays on opening; this format waits for the
  // close.
  EXPECT_TRUE(grants.empty());
  ad->fireClosed();  // before the network reported any earned reward
  frame();
  EXPECT_EQ(grants[7], 1);
  // Closing gives up the shown ad and asks for another, so readiness stays false until that load
  // is answered.
  EXPECT_FALSE(m->IsRewardedInterstitialAdReady());
  EXPECT_EQ(events("Admob_riAd_Closed_H_Ecpm"), 1u);
  EXPECT_EQ(fake.primary.pendingRewardedInterstitialLoads(), std::vector<std::string>{"t-ri"});
}

TEST_F(AdsRewarded, ARewardedInterstitialThatFailsToShowStaysReady) {
  auto ad = fake.primary.fillRewardedInterstitial();
  m->ShowRewardedInterstitialAd(rewardFor(1));
  ad->fireFailedToOpen(AdError{1, "busy"});
  frame();
  EXPECT_TRUE(debugLine("Admob:riad:FailedToShow:HCPM"));
  EXPECT_EQ(AdsHandler::riAdStatus, AdsLoadingStatus::NotLoaded);
  // Readiness follows the ad that is still held, not the status, so the two disagree here:
  // NotLoaded, yet ready. The second show below reaches the same ad object and raises its count to
  // 2.
  EXPECT_TRUE(m->IsRewardedInterstitialAdReady());
  EXPECT_TRUE(grants.empty());
  m->ShowRewardedInterstitialAd(rewardFor(1));
  EXPECT_EQ(ad->shows(), 2);
}

TEST_F(AdsRewarded, ARewardedInterstitialLoadWithoutAnAdLetsTheNextThrough) {
  fake.primary.failRewardedInterstitial(AdError{2, "timeout"});
  EXPECT_TRUE(
      debugLine("Rewarded interstitial ad failed to load an ad with error : code 2: timeout"));
  m->LoadRewardedInterstitial();
  // This answers the second request, which shows that the timeout above did not leave the format
  // blocked.
  fake.primary.failRewardedInterstitial(std::nullopt);
  EXPECT_TRUE(debugLine(
      "Unexpected error: Rewarded interstitial load event fired with null ad and null error."));
  EXPECT_EQ(AdsHandler::riAdStatus, AdsLoadingStatus::NoInventory);
  EXPECT_FALSE(m->IsRewardedInterstitialAdReady());
  m->ShowRewardedInterstitialAd(rewardFor(1));
  frame();
  EXPECT_TRUE(grants.empty());
}

TEST_F(AdsRewarded, TheDefaultRewardIsLoggedOnlyWhenAShownAdPays) {
  auto ad = loadedVideo();
  m->ShowRewardVideo();
  // The frame gives a grant queued by the call itself the chance to run, so the absence of the
  // line means that none was queued.
  frame();
  EXPECT_FALSE(debugLine("RewardGiven")) << "not at the time of the call";
  M::Logs = true;  // the line is not behind the switch
  ad->fireOpened();
  frame();
  EXPECT_EQ(count(rt::LogLevel::Debug, "RewardGiven"), 1u);
}

}  // namespace
}  // namespace adtest
