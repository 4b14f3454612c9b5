// Start-up of the mediation manager: identifier sets, both networks' initialisation, the adapter
// check, the network check and the debug-log switch.
#include <algorithm>

#include "ads/Admob_LogHelper.h"
#include "ads_fixture.h"
#include "platform/core/app.h"

namespace adtest {
namespace {

using rt::ads::AdapterState;

// Takes the ad manager from waking to its first loads, with fake networks that record each call
// made to them. makeManager() wakes the manager, the next frame() starts it and initialises both
// networks, and completeInitialization() hands it the adapter states that decide whether loading
// begins. Tests then compare the call log, the analytics events and the log lines. Part of the
// manager's state is static and outlives the object, so a test that makes several managers resets
// that state before each one and destroys each before the next.
class AdsStartup : public AdsTest {
 protected:
  // Positions in the call log of the entries that begin with `prefix`.
  std::vector<size_t> positions(std::string_view prefix) const {
    std::vector<size_t> out;
    // The log is read once, so the positions belong to one state of it. They come out in ascending
    // order: [0] is the earliest match, and no match gives an empty list.
    auto c = calls();
    for (size_t i = 0; i < c.size(); ++i)
      if (std::string_view(c[i]).starts_with(prefix)) out.push_back(i);
    return out;
  }
};

TEST_F(AdsStartup, WakingKeepsTheScreenOnSurvivesLoadsAndTakesTheLogSwitch) {
  VexaAdmobAdsManager* m = makeManager({.disableDebugLogs = true});
  EXPECT_EQ(rt::App::headless().sleepTimeout, -1);
  // True goes with silenced lines here: the manager was made with disableDebugLogs set, and no
  // frame has run, so the value is taken on waking.
  EXPECT_TRUE(VexaAdmobAdsManager::Logs);
  ASSERT_TRUE(engine.loadSceneText(R"({"objects": [{"name": "Other"}]})", "other", "Other"));
  // Finding the same pointer after another scene has loaded shows that the object was carried
  // over, not made again.
  EXPECT_EQ(engine.findFirst<VexaAdmobAdsManager>(), m);
}

TEST_F(AdsStartup, TheTestSwitchChoosesTheIdentifierSetAndTheFallbackTestMode) {
  for (bool testMode : {true, false}) {
    SCOPED_TRACE(testMode ? "test set" : "release set");
    // Clears what the previous round left in static members, so that the release set starts from
    // the same state as the test set.
    VexaAdmobAdsManager::ResetRunState();
    const std::string set = testMode ? "t" : "r";
    VexaAdmobAdsManager* m = makeManager({.testMode = testMode});
    // ADMOB_ID points at one of the manager's own two sets, so the comparison is of addresses, not
    // of the identifiers in them.
    EXPECT_EQ(m->ADMOB_ID, testMode ? &m->TestAdmob_Ads_ID : &m->AndroidAdmob_Ads_ID);
    frame();
    EXPECT_EQ(fake.fallback.gameId(), testMode ? "test-game" : "release-game");
    EXPECT_EQ(fake.fallback.testMode(), testMode);
    fake.primary.completeInitialization({{"MobileAds", AdapterState::Ready}});
    // The interstitial has to be asked for; the other kinds checked below were already requested
    // when initialisation completed.
    m->LoadInterstitialAd();
    // back() picks the newest request, so one left pending by the round before is not mistaken for
    // this round's.
    EXPECT_EQ(fake.primary.pendingInterstitialLoads().back(), id(set, "int"));
    EXPECT_EQ(fake.primary.pendingRewardedLoads().back(), id(set, "rv"));
    EXPECT_EQ(fake.primary.pendingRewardedInterstitialLoads().back(), id(set, "ri"));
    EXPECT_TRUE(banner(id(set, "sb1-m")) && banner(id(set, "sb2-m")) && banner(id(set, "mb-m")));
    // The object goes away in the frame that follows. The log is cleared after that frame, so
    // nothing from this manager's end shows up in the next round.
    rt::destroy(&m->gameObject());
    frame();
    fake.log->clear();
  }
}

TEST_F(AdsStartup, StartInitialisesThePrimaryNetworkThenTheFallbackOne) {
  makeManager();
  EXPECT_TRUE(calls().empty()) << "nothing before the object starts";
  frame();
  // The primary network has not reported completion at this point, so the fallback's
  // initialisation does not wait for it.
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"primary.initialize", "fallback.initialize test-game test"}));
  EXPECT_EQ(analytics.events(), std::vector<std::string>{"AdmobInitializing"});
}

TEST_F(AdsStartup, EachReadyAdapterSendsInitializedAndOnlyAMatchingNameOpensLoading) {
  VexaAdmobAdsManager* m = makeManager();
  frame();
  // Drops the two initialize calls, so that the list compared below begins with the first load.
  fake.log->clear();
  fake.primary.completeInitialization({{"Partner.MobileAds", AdapterState::NotReady},
                                       {"Partner.Bidding", AdapterState::Ready},
                                       {"Vendor.ExampleClass", AdapterState::Ready}});
  // Two of the three adapters are ready, hence two events. Of those two, just the name with
  // "ExampleClass" opens loading; "Partner.MobileAds" has a matching name but is not ready. The
  // list below therefore holds a single pass of the loads.
  EXPECT_EQ(events("AdmobInitialized"), 2u);
  EXPECT_TRUE(m->isAdmobInitialized);
  // The five start-up loads, in order: both small slots, the medium rectangle, the rewarded
  // interstitial, the rewarded video. No interstitial: scenes ask for that.
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "primary.createBanner t-sb1-m banner 0", "banner.loadAd t-sb1-m",
                         "banner.hide t-sb1-m", "primary.createBanner t-sb2-m banner 1",
                         "banner.loadAd t-sb2-m", "banner.hide t-sb2-m",
                         "primary.createBanner t-mb-m medium-rectangle 4", "banner.loadAd t-mb-m",
                         "banner.hide t-mb-m", "primary.loadRewardedInterstitial t-ri",
                         "primary.loadRewarded t-rv"}));
}

TEST_F(AdsStartup, ANameWithBothMarkersRunsTheLoadsTwiceExampleClassFirst) {
  makeManager();
  frame();
  fake.log->clear();
  fake.primary.completeInitialization({{"ExampleClass.MobileAds", AdapterState::Ready}});
  // The second pass finds both rewarded kinds loading and makes new banner objects.
  EXPECT_EQ(positions("primary.createBanner t-sb1-m").size(), 2u);
  EXPECT_EQ(positions("primary.createBanner t-mb-m").size(), 2u);
  EXPECT_EQ(positions("primary.loadRewarded t-rv").size(), 1u);
  // Going by the list in the test above, the rewarded load ends a pass at index 10, so the second
  // t-sb1-m banner can come at 11 at the earliest. The check fails if the two passes are
  // interleaved.
  EXPECT_LT(positions("primary.loadRewarded t-rv")[0],
            positions("primary.createBanner t-sb1-m")[1]);
  // The list is static and keeps the banner of each pass, not just the newest.
  EXPECT_EQ(VexaAdmobAdsManager::First_Small_Banner_Low_Ecpm.size(), 2u);
}

TEST_F(AdsStartup, WithoutAMatchingReadyAdapterNothingLoadsOrShows) {
  // No adapters at all, a matching name that is not ready, and ready adapters without a match:
  // "mobileads" in lower case does not count, so the comparison is case-sensitive.
  const rt::ads::AdapterStatusMap maps[] = {
      {},
      {{"Vendor.MobileAds", AdapterState::NotReady}},
      {{"Vendor.mobileads", AdapterState::Ready}, {"Other", AdapterState::Ready}},
  };
  for (const auto& adapters : maps) {
    VexaAdmobAdsManager::ResetRunState();
    VexaAdmobAdsManager* m = makeManager();
    frame();
    fake.log->clear();
    fake.primary.completeInitialization(adapters);
    m->LoadInterstitialAd();
    m->ShowInterstitialAd();
    m->LoadRewardedVideo();
    m->LoadRewardedInterstitial();
    m->Show_SmallBanner1();
    m->ShowMediumBanner(BannerPosition::Center);
    EXPECT_FALSE(m->isAdmobInitialized);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(calls().empty()) << calls().front();
    rt::destroy(&m->gameObject());
    frame();
  }
}

TEST_F(AdsStartup, NoNetworkMakesEveryLoadDoNothing) {
  rt::App::headless().network = rt::Reachability::NotReachable;
  VexaAdmobAdsManager* m = startedManager();
  // Initialisation succeeds without a connection. It is the loads that check for one, each time
  // they are called.
  EXPECT_TRUE(m->isAdmobInitialized);
  m->LoadInterstitialAd();
  m->Load_SmallBanner1();
  m->Load_SmallBanner2();
  m->LoadMediumBanner();
  m->LoadRewardedVideo();
  m->LoadRewardedInterstitial();
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(analytics.events().empty());
  // A load that was turned away must not leave the slot marked as loading, so that the same call
  // goes through once there is a network, as it does below.
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::NotLoaded);
  // Carrier data is a network too.
  rt::App::headless().network = rt::Reachability::ViaCarrier;
  m->LoadInterstitialAd();
  EXPECT_EQ(fake.primary.pendingInterstitialLoads().size(), 1u);
}

TEST_F(AdsStartup, FallbackInitialisationResults) {
  makeManager({.disableDebugLogs = true});
  frame();
  fake.fallback.fireInitializationComplete();
  // Completion sends an analytics event and writes a debug line of the same name. The switch holds
  // back the line alone.
  EXPECT_EQ(events("vantor_advertisement_initialized_done"), 1u);
  EXPECT_FALSE(debugLine("Vexa >> vantor_advertisement_initialized_done"));
  fake.fallback.fireInitializationFailed(rt::ads::FallbackInitError::InvalidGameId, "bad id");
  EXPECT_TRUE(debugLine("vantor_advertisement_initialization_failed: InvalidGameId - bad id"))
      << "written whatever the switch says";
}

TEST_F(AdsStartup, TheSwitchSilencesDebugLinesOnlyWhileAlwaysOnAndErrorLinesStay) {
  VexaAdmobAdsManager* m = startedManager({.disableDebugLogs = true});
  banner("t-sb1-m")->fireLoadFailed(rt::ads::AdError{3, "No fill"});
  // The banner's failure is handled on the main thread, so a frame has to run before its lines can
  // be looked for.
  frame();
  m->onAdLoaded("t-fb-int");
  EXPECT_TRUE(errorLine("Banner view failed to load an ad with error : code 3: No fill"));
  EXPECT_TRUE(debugLine("Enter1"));
  EXPECT_FALSE(debugLine("FirstSmallBanner_M_Fail_Ecpm"));
  EXPECT_FALSE(debugLine("Vexa >> Admob_AB_LoadRequest_M_Ecpm"));
  // Goes through the captured lines of every level, so a prefixed line that the checks above do
  // not name is caught too.
  for (const auto& line : logs.lines())
    EXPECT_FALSE(line.text.starts_with("Vexa >> ")) << line.text;
  // The analytics side of a text event is not behind the switch (the fallback load has moved the
  // interstitial slot to the fallback network).
  m->LoadInterstitialAd();
  EXPECT_EQ(events("Load_Vantor_Int"), 1u);
}

TEST_F(AdsStartup, IdentifiersAndSlotFlagsReadAndWriteByName) {
  VexaAdmobAdsManager* m = makeManager();
  const rt::TypeInfo& type = m->type();
  // Reading the field gives the contents of the set that ADMOB_ID points to, here the test set,
  // and not an address.
  EXPECT_EQ(type.field("ADMOB_ID")->get(m).toString().find("t-int") != std::string::npos, true);
  rt::DecodeContext ctx;
  // Writing one slot flag by name also settles the others: with VantorAds on,
  // Interstitial_HighEcpm must read false.
  ASSERT_TRUE(type.field("VantorAds")->set(m, rt::Value(true), ctx));
  EXPECT_FALSE(VexaAdmobAdsManager::Interstitial_HighEcpm);
  EXPECT_TRUE(type.field("Interstitial_HighEcpm")->get(m).isBool());
  // The status is written as a plain number, 3 for NoInventory, and lands in the static member of
  // AdsHandler although it is set through the manager's type.
  ASSERT_TRUE(type.field("iAdStatus")->set(m, rt::Value(3), ctx));
  EXPECT_EQ(AdsHandler::iAdStatus, AdsLoadingStatus::NoInventory);
}

}  // namespace
}  // namespace adtest
