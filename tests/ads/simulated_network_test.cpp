// The simulated networks the game runs on: settings, fill and latency, placeholders on screen,
// and callbacks from the network's own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ads/ad_networks.h"
#include "platform/ads/simulated/simulated_ad_network.h"
#include "platform/core/log.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/systems.h"

namespace adtest {
namespace {

using namespace rt::ads;

// Drives the simulated ad networks by a hand-moved clock and checks what they deliver, and when,
// against the units set up here. The fixture owns the queue, the network and the current time. A
// test starts a load or a show, calls advance(), then reads what the callbacks wrote. That order
// matters, because the callbacks run on another thread and have been delivered by the time
// advanceTo returns. The later tests leave the fixture's clock aside: they read settings files, or
// let a running engine move the time.
SimulatedAdSettings settings() {
  SimulatedAdSettings s;
  s.initSeconds = 0.5;
  s.fullScreenSeconds = 4;
  s.rewardSeconds = 2;
  s.adapters = {{"Sim.MobileAds", AdapterState::Ready}, {"Sim.Other", AdapterState::NotReady}};
  // The values are fill, latency in seconds, show failure and the test mark, in that order. So
  // "full" loads after 0.3 s and shows, "empty" answers after 0.2 s with no ad, and "broken" loads
  // after 0.1 s but fails each show.
  s.units["full"] = {1.0, 0.3, 0.0, true};
  s.units["empty"] = {0.0, 0.2, 0.0, false};
  s.units["broken"] = {1.0, 0.1, 1.0, false};
  return s;
}

class SimulatedNetworkThread : public ::testing::Test {
 protected:
  // Moves the network's clock in steps of 0.05 s up to `t`.
  void advance(double t) {
    // `t` is an absolute time, not a length: advance(0.45) and then advance(0.55) moves 0.1 s in
    // all. The 1e-9 absorbs the rounding that builds up in `now`; without it a sum just under `t`
    // would cost one step too many and could bring a later event forward. A `t` already reached
    // moves nothing.
    for (; now + 1e-9 < t; now += 0.05) net.advanceTo(now + 0.05);
  }
  // Declared before the network, which is built on it and puts work into it, so that it is also
  // destroyed after the network.
  rt::MainThreadQueue queue;
  SimulatedAdNetwork net{settings(), queue};
  double now = 0;
};

TEST_F(SimulatedNetworkThread, InitialisationReportsTheAdaptersAfterItsDelayFromItsOwnThread) {
  std::atomic<bool> done{false};
  std::thread::id caller;
  AdapterStatusMap seen;
  net.primary().initialize([&](const AdapterStatusMap& adapters) {
    caller = std::this_thread::get_id();
    seen = adapters;
    // Set last, so that once the test sees it true, the writes to `caller` and `seen` are visible
    // as well.
    done = true;
  });
  advance(0.45);
  EXPECT_FALSE(done);
  advance(0.55);
  ASSERT_TRUE(done) << "delivered before advanceTo returned";
  EXPECT_NE(caller, std::this_thread::get_id());
  EXPECT_EQ(seen, settings().adapters);
}

TEST_F(SimulatedNetworkThread, LoadsFillOrNotAfterTheirUnitsLatency) {
  std::shared_ptr<InterstitialAd> ad;
  std::optional<AdError> error;
  int answers = 0;
  auto done = [&](std::shared_ptr<InterstitialAd> a, const std::optional<AdError>& e) {
    ad = a;
    error = e;
    ++answers;
  };
  net.primary().loadInterstitial("full", {}, done);
  // With a latency of 0.3 s, the answer must fall between this check at 0.25 and the next at 0.35.
  advance(0.25);
  EXPECT_EQ(answers, 0);
  advance(0.35);
  ASSERT_EQ(answers, 1);
  ASSERT_TRUE(ad);
  EXPECT_FALSE(error);
  EXPECT_TRUE(ad->canShowAd());
  EXPECT_EQ(ad->responseInfo(), "simulated full (test)");
  net.primary().loadInterstitial("empty", {}, done);
  // Asked for at 0.35 with a latency of 0.2, this load is answered at about 0.55. A load without
  // fill still calls back, with a null ad and an error, which is why `ad` is empty again below.
  advance(1);
  EXPECT_EQ(answers, 2);
  EXPECT_FALSE(ad);
  EXPECT_EQ(error->toString(), "code 3: No fill");
}

TEST_F(SimulatedNetworkThread, AShownAdIsAPlaceholderUntilItClosesByItself) {
  std::shared_ptr<RewardedAd> ad;
  net.primary().loadRewarded("full", {}, [&](auto a, const auto&) { ad = a; });
  advance(0.3);
  ASSERT_TRUE(ad);
  std::vector<std::string> journal;
  std::mutex m;
  // The events arrive on the network's thread, so the journal is written under a lock. The test
  // reads it only after advance() has returned.
  auto note = [&](const char* what) {
    std::lock_guard lock(m);
    journal.push_back(what);
  };
  ad->onAdFullScreenContentOpened([&] { note("opened"); });
  ad->onAdImpressionRecorded([&] { note("impression"); });
  ad->onAdPaid([&](const AdValue&) { note("paid"); });
  ad->onAdFullScreenContentClosed([&] { note("closed"); });
  ad->show([&](const Reward&) { note("earned"); });
  // The ad is used up as soon as it is shown, and the placeholder is on screen at once, before the
  // clock moves again.
  EXPECT_FALSE(ad->canShowAd());
  auto screen = net.screen();
  ASSERT_TRUE(screen.fullScreen);
  EXPECT_EQ(screen.fullScreen->kind, PlaceholderKind::Rewarded);
  EXPECT_EQ(screen.fullScreen->unit, "full");
  EXPECT_TRUE(screen.fullScreen->test);
  // Shown at 0.3, the ad earns its reward 2 s later at 2.3 and closes after 4 s at 4.3. This stops
  // at 2.35, between the two, and the next advance goes to 4.35, just past the close.
  advance(now + 2.05);
  EXPECT_EQ(journal, (std::vector<std::string>{"opened", "impression", "paid", "earned"}));
  advance(now + 2.0);
  EXPECT_EQ(journal.back(), "closed");
  EXPECT_FALSE(net.screen().fullScreen);
}

TEST_F(SimulatedNetworkThread, TheFrontEndClosesAnAdEarlyAndAFallbackAdIsThenSkipped) {
  struct Listener : FallbackInitListener, FallbackLoadListener, FallbackShowListener {
    std::vector<std::string> journal;
    void onInitializationComplete() override { journal.push_back("init"); }
    void onInitializationFailed(FallbackInitError, const std::string&) override {}
    void onAdLoaded(const std::string& p) override { journal.push_back("loaded " + p); }
    void onAdFailedToLoad(const std::string& p, FallbackLoadError e, const std::string&) override {
      journal.push_back("failed " + p + " " + name(e));
    }
    void onShowFailure(const std::string& p, FallbackShowError e, const std::string&) override {
      journal.push_back("show failed " + p + " " + name(e));
    }
    void onShowStart(const std::string& p) override { journal.push_back("start " + p); }
    void onShowClick(const std::string&) override {}
    void onShowComplete(const std::string& p, FallbackCompletionState s) override {
      journal.push_back("complete " + p + " " + name(s));
    }
  } l;
  // The refused load is reported through the listener and not kept: after initialisation the unit
  // is still not ready and has to be loaded again.
  net.fallback().load("full", &l);  // before initialisation
  net.fallback().initialize("game", true, &l);
  advance(0.6);
  net.fallback().show("full", &l);  // nothing loaded yet
  net.fallback().load("full", &l);
  advance(1.0);
  net.fallback().show("full", &l);
  ASSERT_TRUE(net.screen().fullScreen);
  EXPECT_TRUE(net.screen().fullScreen->test) << "test mode marks every fallback ad";
  advance(1.5);
  // The ad went up at 1.0 and would run for 4 s, so closing it at 1.5 cuts it short and its
  // completion state is Skipped. The short advance that follows lets that callback arrive.
  EXPECT_TRUE(net.closeFullScreen());
  advance(1.55);
  EXPECT_EQ(l.journal, (std::vector<std::string>{"failed full NotInitialized", "init",
                                                 "show failed full NotReady", "loaded full",
                                                 "start full", "complete full Skipped"}));
  // The result tells whether there was an ad to close; the screen is empty by now.
  EXPECT_FALSE(net.closeFullScreen());
}

TEST_F(SimulatedNetworkThread, ShowFailuresAndASecondAdOnScreenFailToOpen) {
  std::vector<std::shared_ptr<InterstitialAd>> ads;
  std::mutex m;
  for (const char* unit : {"broken", "full", "full"})
    net.primary().loadInterstitial(unit, {}, [&](auto a, const auto&) {
      std::lock_guard lock(m);
      ads.push_back(a);
    });
  // "broken" answers at 0.1 and the two "full" loads at 0.3, so ads[0] is certain to be the broken
  // one.
  advance(0.3);
  ASSERT_EQ(ads.size(), 3u);
  std::atomic<int> failures{0};
  for (auto& ad : ads) ad->onAdFullScreenContentFailed([&](const auto&) { ++failures; });
  ads[0]->show();  // its unit always fails
  // The failed show before this one leaves the screen free, so this ad opens and stays up. That
  // makes two failures out of three shows.
  ads[1]->show();
  ads[2]->show();  // another ad is on screen
  advance(0.35);
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(net.screen().fullScreen->unit, "full");
}

TEST_F(SimulatedNetworkThread, BannersShowOnScreenOnceShownAndLoaded) {
  auto banner = net.primary().createBanner("full", AdSize::MediumRectangle, AdPosition::Bottom);
  std::atomic<int> loaded{0}, impressions{0};
  banner->onBannerAdLoaded([&] { ++loaded; });
  banner->onAdImpressionRecorded([&] { ++impressions; });
  banner->loadAd({});
  // show() returns an error or nothing, so false means it was accepted. Shown before its ad has
  // arrived, the banner keeps the request and appears when the load completes at 0.3, which is
  // also when its impression counts.
  EXPECT_FALSE(banner->show());
  EXPECT_TRUE(net.screen().banners.empty()) << "no ad yet";
  advance(0.3);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(impressions, 1);
  // Moving a visible banner changes its place without another load or show.
  EXPECT_FALSE(banner->setPosition(AdPosition::Center));
  auto screen = net.screen();
  ASSERT_EQ(screen.banners.size(), 1u);
  EXPECT_EQ(screen.banners[0].size, AdSize::MediumRectangle);
  EXPECT_EQ(screen.banners[0].position, AdPosition::Center);
  EXPECT_FALSE(banner->hide());
  EXPECT_TRUE(net.screen().banners.empty());
  auto broken = net.primary().createBanner("broken", AdSize::Banner, AdPosition::Top);
  EXPECT_TRUE(broken->show()) << "its unit fails every show";
}

TEST_F(SimulatedNetworkThread, TheSameSeedGivesTheSameFills) {
  auto fills = [](uint32_t seed) {
    SimulatedAdSettings s;
    s.seed = seed;
    // "any" is not a listed unit, so it takes these defaults: an even chance of a fill after 0.1
    // s.
    s.defaults = {0.5, 0.1, 0, false};
    rt::MainThreadQueue q;
    // Each call builds its own network, so no draws carry over from one run to the next. The 40
    // answers become a string of 1s and 0s, which makes two runs comparable at a glance.
    SimulatedAdNetwork n(s, q);
    std::string out;
    std::mutex m;
    for (int i = 0; i < 40; ++i)
      n.primary().loadRewarded("any", {}, [&](auto ad, const auto&) {
        std::lock_guard lock(m);
        out += ad ? '1' : '0';
      });
    n.advanceTo(1);
    return out;
  };
  EXPECT_EQ(fills(11), fills(11));
  EXPECT_NE(fills(11), fills(12));
  EXPECT_EQ(fills(11).size(), 40u);
}

TEST_F(SimulatedNetworkThread, QueuedWorkGoesToTheGivenMainThreadQueue) {
  net.primary().runOnMainThread([] {});
  // The work is only queued: nothing drains the queue here, so it still holds the one entry.
  EXPECT_EQ(queue.size(), 1u);
}

TEST(SimulatedAdSettingsFile, TheShippedFileReadsWithoutErrors) {
  rt::LogCapture logs;
  auto s = loadSimulatedAdSettings(std::filesystem::path(ROADTEST_ASSET_DIR) / "ads" /
                                   "simulated_network.json");
  // The capture must stay empty, since the loader reports bad values through the log and not
  // through its result.
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_EQ(s.unit("test/rewarded").fill, 1.0);
  EXPECT_TRUE(s.unit("test/rewarded").test);
  EXPECT_EQ(s.unit("never-listed").fill, s.defaults.fill);
  ASSERT_FALSE(s.adapters.empty());
}

TEST(SimulatedAdSettingsFile, BadValuesAreNamedAndDefaultsStand) {
  auto file = std::filesystem::temp_directory_path() / "roadtest_bad_sim_settings.json";
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // it is read. It mixes wrong types, a negative seed, a fill above 1, a unit that is no object
  // and an adapter without a className with values that are valid.
  std::ofstream(file) << R"({"initSeconds": "soon", "seed": -3,
      "defaults": {"fill": 1.5, "latency": 0.2},
      "units": {"u": {"showFailure": 0.25, "test": "yes"}, "v": 7},
      "adapters": [{"ready": true}, {"className": "Ok.MobileAds"}]})";
  rt::LogCapture logs;
  // Keeps the expected errors off the console; the capture still receives them.
  rt::Log::setStderr(false);
  auto s = loadSimulatedAdSettings(file);
  rt::Log::setStderr(true);
  std::filesystem::remove(file);
  const SimulatedAdSettings defaults;
  EXPECT_EQ(s.initSeconds, defaults.initSeconds);
  EXPECT_EQ(s.seed, defaults.seed);
  EXPECT_EQ(s.defaults.fill, defaults.defaults.fill);
  // Each value is judged by itself: the latency beside the rejected fill is kept, and so is the
  // showFailure beside the rejected "test".
  EXPECT_EQ(s.defaults.latency, 0.2);
  EXPECT_EQ(s.unit("u").showFailure, 0.25);
  // An adapter that does not say whether it is ready counts as Ready, and the nameless entry
  // before it is dropped.
  EXPECT_EQ(s.adapters, (AdapterStatusMap{{"Ok.MobileAds", AdapterState::Ready}}));
  for (const char* key :
       {"initSeconds", "seed", "defaults.fill", "units.u.test", "units.v", "adapters[0]"})
    EXPECT_TRUE(logs.contains(key, rt::LogLevel::Error)) << key;
  EXPECT_TRUE(loadSimulatedAdSettings(file).units.empty()) << "a missing file gives defaults";
}

// The game's own engines run the simulated networks; tests that make no systems keep the fake.
TEST(SimulatedAdSystem, EngineSystemsInstallTheSimulatedNetworks) {
  rt::Engine engine;
  {
    // The inner scope ends the systems while the engine still lives, so the last check can see
    // that they took their network away with them.
    rt::EngineSystems systems(engine);
    ASSERT_NE(SimulatedAdNetwork::current(), nullptr);
    EXPECT_EQ(&AdNetworks::primary(), &SimulatedAdNetwork::current()->primary());
    std::atomic<bool> initialised{false};
    AdNetworks::primary().initialize([&](const AdapterStatusMap&) { initialised = true; });
    engine.runFor(1.0);
    EXPECT_TRUE(initialised) << "the clock follows the engine's frames";
  }
  EXPECT_EQ(SimulatedAdNetwork::current(), nullptr);
}

}  // namespace
}  // namespace adtest
