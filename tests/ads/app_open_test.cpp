// The app-open ad on the fake primary network: its 4-hour life on the UTC clock, the show and its
// handlers, the test unit, one manager per run, and the app coming back from the background.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ads/AppResumeEvent.h"
#include "ads/appOpenManager.h"
#include "platform/ads/simulated/fake_ad_network.h"
#include "platform/clock/wall_clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace adtest {
namespace {

using namespace std::chrono_literals;
using rt::LogLevel;
using rt::ads::AdError;
using rt::ads::FakeAppOpenAd;

const rt::DateTime kStart = rt::makeDateTime(2026, 3, 1, 12, 0, 0);

rt::TimeSpan hours(double h) {
  return std::chrono::duration_cast<rt::TimeSpan>(
      std::chrono::duration<double, std::ratio<3600>>(h));
}

class AppOpen : public ::testing::Test {
 protected:
  AppOpen() {
    appOpenManager::instance = nullptr;
    rt::Log::setStderr(false);
  }
  ~AppOpen() override { rt::Log::setStderr(true); }

  // A scene with a manager (and a resume relay bound to showAppOpen), started.
  appOpenManager* startedManager(bool testAds = false) {
    const std::string scene =
        std::string(
            R"({"objects": [{"name": "AppOpen", "scripts": [{"class": "appOpenManager", )") +
        R"("Admob_App_Open": "r-open", "TestAdmob_App_Open": "t-open", "TestAds": )" +
        (testAds ? "true" : "false") +
        R"(}, {"class": "AppResumeEvent", "onResume": [{"target": "AppOpen", "op": "showAppOpen"}]}]}]})";
    EXPECT_TRUE(engine.loadSceneText(scene, "app open scene", "AppOpenScene"));
    frame();
    return engine.findFirst<appOpenManager>();
  }
  // startedManager with its first load filled and handed to the main thread.
  appOpenManager* loadedManager(std::shared_ptr<FakeAppOpenAd>& ad) {
    appOpenManager* m = startedManager();
    ad = fake.primary.fillAppOpen();
    frame();
    return m;
  }
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) engine.runFrame(1.0 / 60);
  }
  size_t lines(LogLevel level, std::string_view text) const {
    size_t n = 0;
    for (const auto& line : logs.lines())
      if (line.level == level && line.text == text) ++n;
    return n;
  }
  size_t loads() const { return fake.log->count("primary.loadAppOpen"); }

  rt::Engine engine;
  rt::ads::FakeAdNetworks fake{engine.mainThreadQueue()};
  rt::FakeWallClock clock{kStart};
  rt::LogCapture logs;
};

TEST_F(AppOpen, StartLoadsOneAdAndTheResultArrivesOnTheMainThread) {
  appOpenManager* m = startedManager();
  EXPECT_EQ(fake.primary.pendingAppOpenLoads(), std::vector<std::string>{"r-open"});
  EXPECT_EQ(lines(LogLevel::Debug, "load"), 1u);
  clock.advance(10s);
  auto ad = fake.primary.fillAppOpen();
  EXPECT_FALSE(m->hasAd()) << "the result waits for the main thread";
  clock.advance(5s);
  frame();
  EXPECT_TRUE(m->hasAd());
  EXPECT_EQ(lines(LogLevel::Debug, "App open ad loaded"), 1u);
  EXPECT_EQ(m->loadedAt().utc, (kStart + 15s).utc) << "stamped when the main thread takes it";
}

TEST_F(AppOpen, TheTestUnitReplacesTheConfiguredOneForTheWholeRun) {
  appOpenManager* m = startedManager(/*testAds=*/true);
  EXPECT_EQ(m->Admob_App_Open, "t-open");
  auto ad = fake.primary.fillAppOpen();
  frame();
  m->showAppOpen();
  ad->fireClosed();
  frame();
  EXPECT_EQ(fake.primary.pendingAppOpenLoads(), std::vector<std::string>{"t-open"});
  EXPECT_EQ(fake.log->count("primary.loadAppOpen r-open"), 0u);
}

// The age is fractional hours since the load, on the UTC clock; exactly 4 h is too old, and an
// expired ad is not replaced by anything but a scene's own LoadAd.
TEST_F(AppOpen, AnAdIsShownOnlyWhileItIsUnderFourHoursOld) {
  struct Case {
    double ageHours;
    bool shown;
  };
  for (Case c : {Case{0, true}, Case{3.9, true}, Case{4.0 - 1e-6, true}, Case{4.0, false},
                 Case{30, false}}) {
    SCOPED_TRACE(c.ageHours);
    clock.set(kStart);
    std::shared_ptr<FakeAppOpenAd> ad;
    appOpenManager* m = loadedManager(ad);
    clock.advance(hours(c.ageHours));
    const size_t loadsBefore = loads();
    logs.clear();
    m->showAppOpen();
    EXPECT_EQ(ad->shows(), c.shown ? 1 : 0);
    EXPECT_EQ(lines(LogLevel::Debug, "show"), 1u);
    EXPECT_EQ(loads(), loadsBefore) << "showing starts no load";
    frame();
    EXPECT_EQ(loads(), loadsBefore);
    engine.destroy(&m->gameObject());  // it would survive the next case's scene
    frame();
  }
}

TEST_F(AppOpen, ASecondShowWhileTheAdIsOnScreenOnlyLogs) {
  std::shared_ptr<FakeAppOpenAd> ad;
  appOpenManager* m = loadedManager(ad);
  m->showAppOpen();
  ad->fireOpened();
  ad->firePaid({1200, "USD"});
  ad->fireImpression();
  frame();
  EXPECT_TRUE(m->showingAd());
  std::vector<std::string> expected{"show", "Displayed app open ad", "Recorded ad impression"};
  std::vector<std::string> seen;
  for (const auto& line : logs.lines())
    if (line.text != "load" && line.text != "App open ad loaded") seen.push_back(line.text);
  EXPECT_EQ(seen, expected);

  logs.clear();
  fake.log->clear();
  m->showAppOpen();
  EXPECT_EQ(ad->shows(), 1);
  EXPECT_TRUE(fake.log->entries().empty());
  ASSERT_EQ(logs.lines().size(), 1u);
  EXPECT_EQ(logs.lines()[0].text, "show");
}

TEST_F(AppOpen, AClosedAdIsGoneUntilTheNextLoadSucceeds) {
  std::shared_ptr<FakeAppOpenAd> ad;
  appOpenManager* m = loadedManager(ad);
  m->showAppOpen();
  ad->fireImpression();
  ad->fireClosed();
  frame();
  EXPECT_EQ(lines(LogLevel::Debug, "Closed app open ad"), 1u);
  EXPECT_FALSE(m->hasAd());
  EXPECT_FALSE(m->showingAd());
  EXPECT_EQ(loads(), 2u);
  m->showAppOpen();
  EXPECT_EQ(ad->shows(), 1);

  clock.advance(1h);
  auto next = fake.primary.fillAppOpen();
  frame();
  m->showAppOpen();
  EXPECT_EQ(next->shows(), 1);
}

TEST_F(AppOpen, AFailedShowDropsTheAdAndLoadsAnother) {
  std::shared_ptr<FakeAppOpenAd> ad;
  appOpenManager* m = loadedManager(ad);
  m->showAppOpen();
  ad->fireFailedToOpen(AdError{1, "another ad is on screen"});
  frame();
  EXPECT_FALSE(m->hasAd());
  EXPECT_FALSE(m->showingAd());
  EXPECT_EQ(fake.primary.pendingAppOpenLoads().size(), 1u);
  EXPECT_EQ(logs.count("", LogLevel::Error), 0u);
}

// A failed load is quiet and not retried; the ad held before stays usable. A load that brings
// neither an ad nor an error is bad data: an error line, and the ad held stays too.
TEST_F(AppOpen, FailedAndEmptyLoadsKeepTheAdHeld) {
  std::shared_ptr<FakeAppOpenAd> ad;
  appOpenManager* m = loadedManager(ad);
  m->LoadAd();
  logs.clear();
  ASSERT_TRUE(fake.primary.failAppOpen(AdError{3, "No fill"}));
  frame(3);
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_TRUE(fake.primary.pendingAppOpenLoads().empty()) << "no retry";

  m->LoadAd();
  ASSERT_TRUE(fake.primary.failAppOpen(std::nullopt));
  frame();
  EXPECT_EQ(lines(LogLevel::Error,
                  "App open ad load answered with neither an ad nor an error; the ad held is kept"),
            1u);
  EXPECT_EQ(lines(LogLevel::Debug, "App open ad loaded"), 0u);
  m->showAppOpen();
  EXPECT_EQ(ad->shows(), 1);
}

// A device clock set back before the load gives no trustworthy age: the ad waits, with an error
// line, until the clock has passed the load time again.
TEST_F(AppOpen, AClockSetBackHoldsTheAdBack) {
  std::shared_ptr<FakeAppOpenAd> ad;
  appOpenManager* m = loadedManager(ad);
  clock.set(kStart + hours(-2));
  m->showAppOpen();
  EXPECT_EQ(ad->shows(), 0);
  EXPECT_TRUE(
      logs.contains("App open ad: the device clock reads 2026-03-01T10:00:00", LogLevel::Error));
  EXPECT_TRUE(logs.contains("before the ad's load time 2026-03-01T12:00:00", LogLevel::Error));
  clock.set(kStart + hours(1));
  m->showAppOpen();
  EXPECT_EQ(ad->shows(), 1);
}

TEST_F(AppOpen, TheFirstManagerStaysForTheRunAndLaterCopiesRemoveThemselves) {
  appOpenManager* first = startedManager();
  ASSERT_TRUE(engine.loadSceneText(
      R"({"objects": [{"name": "Copy", "scripts": [{"class": "appOpenManager"}]}]})", "copy",
      "Copy"));
  rt::Handle<rt::GameObject> copy(engine.find("Copy"));
  frame(2);
  EXPECT_FALSE(copy);
  EXPECT_EQ(appOpenManager::instance.get(), first);
  EXPECT_EQ(engine.findFirst<appOpenManager>(), first);
}

TEST_F(AppOpen, ComingBackFromTheBackgroundShowsTheAd) {
  std::shared_ptr<FakeAppOpenAd> ad;
  loadedManager(ad);
  engine.setAppPaused(true);
  EXPECT_EQ(ad->shows(), 0);
  engine.setAppPaused(false);
  EXPECT_EQ(ad->shows(), 1);
}

using AppOpenThread = AppOpen;

// The network answers and fires the ad's events from its own threads while the main thread runs
// frames; the manager sees each of them on the main thread only.
TEST_F(AppOpenThread, CallbacksFromNetworkThreadsReachTheManagerThroughTheMainThreadQueue) {
  appOpenManager* m = startedManager();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::shared_ptr<FakeAppOpenAd> ad;
    std::thread([&] { ad = fake.primary.fillAppOpen(); }).join();
    frame();
    ASSERT_TRUE(m->hasAd());
    m->showAppOpen();
    ASSERT_EQ(ad->shows(), 1);
    // A show either fails before it opens or opens, records its impression and closes.
    std::thread network([&] {
      if (round % 2) {
        ad->fireOpened();
        ad->fireImpression();
        ad->fireClosed();
      } else {
        ad->fireFailedToOpen(AdError{0, "internal"});
      }
    });
    for (int i = 0; i < 50 && fake.primary.pendingAppOpenLoads().empty(); ++i) frame();
    network.join();
    frame();
    ASSERT_EQ(fake.primary.pendingAppOpenLoads().size(), 1u);
    EXPECT_FALSE(m->hasAd());
    EXPECT_FALSE(m->showingAd());
  }
  EXPECT_EQ(loads(), 21u);
}

}  // namespace
}  // namespace adtest
