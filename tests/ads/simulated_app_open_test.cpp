// App-open ads on the simulated primary network: fill and latency of their unit, the placeholder
// on screen, the events from the network's own thread, and one show per ad.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/ads/simulated/simulated_ad_network.h"
#include "platform/core/main_thread_queue.h"

namespace adtest {
namespace {

using namespace rt::ads;

// Runs the simulated network on a clock that the test moves by hand, so four seconds of ad time
// need no real wait. load() requests an ad and advances far enough for the answer; tests then show
// the ad and advance again to reach its events.
class SimulatedAppOpenThread : public ::testing::Test {
 protected:
  static SimulatedAdSettings settings() {
    SimulatedAdSettings s;
    s.fullScreenSeconds = 4;
    // Tests rely on "open" giving an ad and on "empty" answering with no fill, both inside the
    // 0.35 s that load() waits.
    s.units["open"] = {1.0, 0.3, 0.0, true};
    s.units["empty"] = {0.0, 0.2, 0.0, false};
    return s;
  }
  void advance(double t) {
    // Moves in steps of 0.05 s. The small tolerance keeps rounding in the repeated sum from
    // causing one step too many.
    for (; now + 1e-9 < t; now += 0.05) net.advanceTo(now + 0.05);
  }
  std::shared_ptr<AppOpenAd> load(const std::string& unit,
                                  std::optional<AdError>* error = nullptr) {
    std::shared_ptr<AppOpenAd> ad;
    // The callback writes to locals by reference, so the answer has to arrive during the advance
    // below, before this function returns.
    net.primary().loadAppOpen(unit, {}, [&](std::shared_ptr<AppOpenAd> a, const auto& e) {
      ad = std::move(a);
      if (error) *error = e;
    });
    advance(now + 0.35);
    return ad;
  }

  // Declared before `net`, which is built with it, so the queue exists first and is destroyed
  // last.
  rt::MainThreadQueue queue;
  SimulatedAdNetwork net{settings(), queue};
  double now = 0;
};

TEST_F(SimulatedAppOpenThread, AnAdLoadsShowsAsAPlaceholderAndClosesByItself) {
  std::optional<AdError> error;
  EXPECT_FALSE(load("empty", &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->toString(), "code 3: No fill");

  auto ad = load("open");
  ASSERT_TRUE(ad);
  EXPECT_EQ(ad->responseInfo(), "simulated open (test)");
  std::mutex m;
  std::vector<std::string> journal;
  std::thread::id caller;
  // Locks because the events come from the network's own thread, and keeps the id of the latest
  // caller to prove it.
  auto note = [&](const char* what) {
    std::lock_guard lock(m);
    journal.push_back(what);
    caller = std::this_thread::get_id();
  };
  ad->onAdFullScreenContentOpened([&] { note("opened"); });
  ad->onAdImpressionRecorded([&] { note("impression"); });
  ad->onAdFullScreenContentClosed([&] { note("closed"); });
  ad->show();
  auto screen = net.screen();
  ASSERT_TRUE(screen.fullScreen);
  EXPECT_EQ(screen.fullScreen->kind, PlaceholderKind::AppOpen);
  EXPECT_EQ(screen.fullScreen->unit, "open");
  // 3.9 s of the 4 s display time: opened and impression have been reported, closed has not. The
  // 0.2 s further down crosses the limit.
  advance(now + 3.9);
  EXPECT_EQ(journal, (std::vector<std::string>{"opened", "impression"}));
  EXPECT_NE(caller, std::this_thread::get_id());
  advance(now + 0.2);
  EXPECT_EQ(journal.back(), "closed");
  EXPECT_FALSE(net.screen().fullScreen);
}

TEST_F(SimulatedAppOpenThread, AnAdIsShownOnceAndNotOverAnotherAd) {
  auto first = load("open");
  auto second = load("open");
  ASSERT_TRUE(first && second);
  std::mutex m;
  std::vector<std::string> failures;
  for (auto* ad : {first.get(), second.get()})
    ad->onAdFullScreenContentFailed([&](const std::optional<AdError>& e) {
      std::lock_guard lock(m);
      failures.push_back(e ? e->message : "none");
    });
  first->show();
  second->show();
  // Lets the first ad run out, so its second show fails for having been shown already and not
  // because the screen is taken.
  advance(now + 4.1);
  first->show();
  advance(now + 0.1);
  EXPECT_EQ(failures,
            (std::vector<std::string>{"another ad is on screen", "the ad has already been shown"}));
  EXPECT_FALSE(net.screen().fullScreen);
}

}  // namespace
}  // namespace adtest
