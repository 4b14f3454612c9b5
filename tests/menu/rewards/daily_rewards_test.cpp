// The daily-reward calendar on its template, against a clock the test moves: which day is due
// after how long, what the window shows, the claim and its doubling video, the tester's
// controls, and stored values it cannot use.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "data/PrefKeys.h"
#include "menu/Streakly.h"
#include "menu/StreaklyInterface.h"
#include "platform/core/log.h"
#include "rewards_fixture.h"

namespace {

using std::chrono::hours;

// Plays days of the reward calendar in moments: a test fills the store, loads the template with
// open, then presses buttons by their path, moves the fake clock or runs frames, and checks the
// rules, the window and the store against each other. Stored values have to be in place before
// open, since the due day is worked out from them there. The calendar outlives scene loads, so a
// second run in one test needs restartApp first. Time reaches it in two ways, through the device
// clock on coming back from the background and through the length of the frames.
const std::string kWindow = "Calendar/Canvas/Window";
const std::string kPopup = "Calendar/Canvas/RewardPopup/Panel";
const std::string kDays = kWindow + "/Days/Day";
constexpr int kDaysInCalendar = 7;  // the template's calendar: 50, 100, 150, 200, 250, 300, 500

class DailyRewards : public RewardsTest {
 protected:
  // Loads the calendar; `before` may change its settings before its start step.
  void open(const std::function<void(Streakly&, StreaklyInterface&)>& before = {}) {
    ASSERT_TRUE(loadScene("DailyRewards.json"));
    // The calendar registers itself while the scene loads, before its first frame, which leaves
    // room to change its settings in between.
    ASSERT_NE(rules(), nullptr);
    if (before) before(*rules(), *window());
    frame();
  }
  // A frame that moves no time on, so countdowns read exactly.
  void frame() { engine->runFrame(0); }
  // A claim made `ago` before now, of day `day`.
  void storeClaim(int day, rt::TimeSpan ago) {
    // Counted from the fixed start moment and not from the clock as it stands. A negative `ago`
    // puts the claim in the future: -30 h gives a stamp 30 hours after the start, as if the device
    // clock had been set back.
    rt::Prefs::setInt(PrefKeys::LastReward, day);
    rt::Prefs::setString(PrefKeys::LastRewardTime, rt::formatRoundTrip(startMoment() + -ago));
  }
  // Back from the background after the device clock moved on.
  void comeBackAfter(rt::TimeSpan away) {
    // The clock moves while the app is paused, and it is the resume that makes the rules look at
    // it again. The frame afterwards rewrites the countdown.
    engine->setAppPaused(true);
    clock.advance(away);
    engine->setAppPaused(false);
    frame();
  }
  // Looked up at every call, because restartApp and scene loads can replace or remove the
  // calendar; null when there is none.
  Streakly* rules() { return Streakly::_instance.get(); }
  StreaklyInterface* window() { return rules()->getComponent<StreaklyInterface>(); }
  int cash() { return rt::Prefs::getInt(PrefKeys::Cash); }
  // For example, tile(2, "TextReward") is "Calendar/Canvas/Window/Days/Day2/TextReward".
  std::string tile(int day, const char* part) { return kDays + std::to_string(day) + "/" + part; }
  // The days whose claimed and claimable marks show.
  std::vector<int> marked(const char* part) {
    // Filled from day 1 upwards, so the result compares directly with a sorted list.
    std::vector<int> days;
    for (int d = 1; d <= kDaysInCalendar; ++d)
      if (shown(tile(d, part))) days.push_back(d);
    return days;
  }
  std::string due() { return text(kWindow + "/TimeDue"); }
};

TEST_F(DailyRewards, WhichDayIsDueAfterHowLong) {
  // Below 24 hours nothing is due, from 24 the next day is, and at 48 the streak is lost and day 1
  // comes back. After day 7 the calendar starts over. A stamp 30 hours in the future opens the
  // next day, one 23 hours in the future does not. Where day 1 is due, the last day reads 0,
  // whether the streak broke or the calendar was completed.
  struct Case {
    int lastDay;         // -1: never claimed
    double hoursAgo;     // negative: the clock was set back since
    int due;             // 0: none
    int lastAfterCheck;  // what the rules hold as the day claimed last
  } cases[] = {
      {-1, 0, 1, 0},  {1, 0, 0, 1},  {1, 23.99, 0, 1}, {1, 24, 2, 1},  {3, 47, 4, 3}, {3, 48, 1, 0},
      {3, 500, 1, 0}, {7, 24, 1, 0}, {2, -30, 3, 2},   {2, -23, 0, 2}, {6, 30, 7, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "day " << c.lastDay << ", " << c.hoursAgo << " h ago");
    rt::Prefs::deleteAll();
    // The hours are fractions and have to be rounded to whole clock ticks: 23.99 becomes 23:59:24,
    // just short of the day.
    if (c.lastDay >= 0)
      storeClaim(c.lastDay, std::chrono::round<rt::TimeSpan>(
                                std::chrono::duration<double, std::ratio<3600>>(c.hoursAgo)));
    // Drops the calendar of the previous case, which would otherwise stay and keep its own state.
    restartApp();
    open();
    EXPECT_EQ(rules()->availableReward, c.due);
    EXPECT_EQ(rules()->lastReward, c.lastAfterCheck);
  }
}

TEST_F(DailyRewards, FirstStartOffersDayOneAndTheClaimPaysIt) {
  open();
  EXPECT_TRUE(shown("Calendar/Canvas"));
  EXPECT_EQ(due(), StreaklyInterface::kReadyText);
  EXPECT_EQ(text(kWindow + "/TimeDueBtn"), StreaklyInterface::kReadyText);
  EXPECT_TRUE(shown(kWindow + "/ClaimButton"));
  // The claim and close buttons take turns: while a reward waits there is no close button, and
  // after the claim they have swapped.
  EXPECT_FALSE(shown(kWindow + "/CloseButton"));
  EXPECT_EQ(marked("Available"), std::vector<int>{1});
  EXPECT_TRUE(marked("Claimed").empty());
  EXPECT_EQ(text(tile(1, "TextDay")), "Day 1");
  EXPECT_EQ(text(tile(2, "TextReward")), "100");

  rt::LogCapture log;
  rt::Prefs::setInt(PrefKeys::Cash, 30);
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  // 30 in store plus the 50 of day 1.
  EXPECT_EQ(cash(), 80);
  EXPECT_TRUE(shown(kPopup));
  EXPECT_EQ(text(kPopup + "/TextReward"), "80") << "the pop-up shows the new balance";
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::LastReward), 1);
  EXPECT_EQ(rt::Prefs::getString(PrefKeys::LastRewardTime), "2026-12-23T05:34:08.1234567+01:00");
  // The default of -1 tells a stored 0 from a missing key, so this proves that the claim wrote the
  // offset.
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::DebugTime, -1), 0);
  EXPECT_TRUE(log.contains(" Reward [50 Cash] Claimed!", rt::LogLevel::Debug));
  EXPECT_EQ(marked("Claimed"), std::vector<int>{1});
  EXPECT_TRUE(marked("Available").empty());
  EXPECT_FALSE(shown(kWindow + "/ClaimButton"));
  EXPECT_TRUE(shown(kWindow + "/CloseButton"));

  // The countdown text is written in a frame; this one adds no time, so the full 24 hours are
  // still shown.
  frame();
  EXPECT_EQ(due(), "Come back in 24:00:00 for your next reward");
  ASSERT_TRUE(tap(kPopup + "/CloseRewardButton"));
  EXPECT_FALSE(shown(kPopup));
  EXPECT_TRUE(shown("Calendar/Canvas")) << "keepOpen";
  ASSERT_TRUE(tap(kWindow + "/CloseButton"));
  EXPECT_FALSE(shown("Calendar/Canvas"));
}

TEST_F(DailyRewards, NextDayOpensAfterTwentyFourHoursWithoutReopening) {
  open();
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  comeBackAfter(hours{23});
  EXPECT_EQ(rules()->availableReward, 0);
  EXPECT_EQ(due(), "Come back in 01:00:00 for your next reward");
  EXPECT_FALSE(shown(kWindow + "/ClaimButton"));

  // The last hour passes on the calendar's own tally of real time, even with the game paused.
  rt::Time::setTimeScale(0);
  // One long frame brings the wait to a second short of 24 hours. The time scale is 0, so a
  // countdown on game time would not have moved.
  engine->runFrame(3599);
  EXPECT_EQ(due(), "Come back in 00:00:01 for your next reward");
  engine->runFrame(1);
  EXPECT_EQ(rules()->availableReward, 2);
  EXPECT_EQ(due(), StreaklyInterface::kReadyText);
  EXPECT_TRUE(shown(kWindow + "/ClaimButton"));
  EXPECT_EQ(marked("Available"), std::vector<int>{2});
  EXPECT_EQ(marked("Claimed"), std::vector<int>{1});
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  // 50 for day 1 and 100 for day 2.
  EXPECT_EQ(cash(), 150);
}

TEST_F(DailyRewards, StreakBrokenAtFortyEightHoursStartsAgainWithNoClaimedTiles) {
  storeClaim(3, hours{47});
  open();
  EXPECT_EQ(marked("Available"), std::vector<int>{4});
  EXPECT_EQ(marked("Claimed"), (std::vector<int>{1, 2, 3}));
  // 47 + 1 = 48 hours, exactly the point where the streak breaks.
  comeBackAfter(hours{1});
  // Coming back re-checks the rules; the window follows at its next refresh.
  EXPECT_EQ(rules()->availableReward, 1);
  window()->UpdateUI();
  EXPECT_EQ(marked("Available"), std::vector<int>{1});
  EXPECT_TRUE(marked("Claimed").empty());
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  // Day 1's amount, not the 200 of the day 4 that was on offer before.
  EXPECT_EQ(cash(), 50);
}

TEST_F(DailyRewards, ClockSetBackOpensTheNextDayAndLongerWaitsReadInHours) {
  storeClaim(2, -hours{30});
  open();
  EXPECT_EQ(rules()->availableReward, 3);

  rt::Prefs::deleteAll();
  storeClaim(2, -hours{5});
  restartApp();
  open();
  EXPECT_EQ(rules()->availableReward, 0);
  // The stamp lies 5 hours ahead and the next day opens 24 hours after it, which makes 29. The
  // hours run past 24 instead of turning into days.
  EXPECT_EQ(due(), "Come back in 29:00:00 for your next reward");
}

TEST_F(DailyRewards, ClaimingTwiceIsLoggedAndChangesNothing) {
  open();
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  const std::string stamp = rt::Prefs::getString(PrefKeys::LastRewardTime);
  // Moves the clock so that a stamp written by the second claim would differ from the first.
  clock.advance(hours{2});
  rt::LogCapture log;
  // Called directly because the claim button is hidden after the first claim.
  window()->ClaimReward();
  EXPECT_EQ(
      log.count("Error! The player is trying to claim the same reward twice.", rt::LogLevel::Error),
      1u);
  EXPECT_EQ(cash(), 50);
  EXPECT_EQ(rt::Prefs::getString(PrefKeys::LastRewardTime), stamp);
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::LastReward), 1);
}

TEST_F(DailyRewards, EachDoublingVideoPaysTheClaimAgain) {
  open();
  VideoAds* ads = addAds();
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  ASSERT_EQ(cash(), 50);
  ASSERT_TRUE(tap(kPopup + "/DoubleButton"));
  EXPECT_EQ(cash(), 50) << "nothing before the video pays";
  ads->payReward();
  EXPECT_TRUE(shown(kPopup + "/DoubleRewardPanel"));
  ASSERT_TRUE(tap(kPopup + "/DoubleButton"));
  rt::LogCapture log;
  ads->payReward();
  // 50 + 50 + 50: every video adds the day's reward again. Doubling the balance each time would
  // have given 200.
  EXPECT_EQ(cash(), 150) << "two videos add 100";
  EXPECT_EQ(text(kPopup + "/TextReward"), "150");
  EXPECT_TRUE(log.contains("Reward Doubled 50", rt::LogLevel::Debug));
  EXPECT_EQ(ads->shown, (std::vector<std::string>{"video", "interstitial"}));
}

TEST_F(DailyRewards, CashClaimsAndDoublingStopAtTheLargestBalance) {
  rt::Prefs::setInt(PrefKeys::Cash, INT_MAX - 20);
  open();
  VideoAds* ads = addAds();
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  // Only 20 of the 50 fit below INT_MAX; the sum has to stop there instead of overflowing into a
  // negative balance.
  EXPECT_EQ(cash(), INT_MAX);
  ASSERT_TRUE(tap(kPopup + "/DoubleButton"));
  ads->payReward();
  EXPECT_EQ(cash(), INT_MAX);
}

TEST_F(DailyRewards, PrizeWithoutAnAmountNamesItselfAndPaysNoCash) {
  open([](Streakly& rules, StreaklyInterface&) {
    // Changed before the start step, which writes the tiles' texts. With an amount of 0 the unit
    // stands alone, on the tile and in the pop-up.
    rules.rewards[0].unit = "Golden Badge";
    rules.rewards[0].reward = 0;
  });
  EXPECT_EQ(text(tile(1, "TextReward")), "Golden Badge");
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  EXPECT_EQ(text(kPopup + "/TextReward"), "You got Golden Badge!");
  EXPECT_EQ(cash(), 0);
}

TEST_F(DailyRewards, TestersControlsMoveTheCalendarAndTheOffsetIsStoredWithTheClaim) {
  // The switch has to be on before the start step for the panel to show.
  open([](Streakly&, StreaklyInterface& window) { window.isDebug = true; });
  ASSERT_TRUE(shown(kWindow + "/DebugPanel"));
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  ASSERT_TRUE(tap(kWindow + "/DebugPanel/AdvanceHourButton"));
  // After the hour button the countdown needs a frame to follow, while the day button below makes
  // the reward due without one.
  frame();
  EXPECT_EQ(due(), "Come back in 23:00:00 for your next reward");
  ASSERT_TRUE(tap(kWindow + "/DebugPanel/AdvanceDayButton"));
  EXPECT_EQ(rules()->availableReward, 2) << "due at once";
  EXPECT_TRUE(shown(kWindow + "/ClaimButton"));
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  // The hour and the day pressed above, 1 + 24, stored in hours.
  EXPECT_EQ(rt::Prefs::getInt(PrefKeys::DebugTime), 25);
  // The stamp includes the offset: 05:34 on the 23rd plus 25 hours is 06:34 on the 24th.
  EXPECT_EQ(rt::Prefs::getString(PrefKeys::LastRewardTime), "2026-12-24T06:34:08.1234567+01:00");

  // The next run starts with the stored offset, so the claim it made is not yet a day old.
  restartApp();
  open();
  // Stamp and clock are shifted by the same 25 hours, so the difference between them is 0 and
  // nothing is due.
  EXPECT_EQ(rules()->debugTime, rt::TimeSpan{hours{25}});
  EXPECT_EQ(rules()->availableReward, 0);

  window()->ResetStreak();
  EXPECT_FALSE(rt::Prefs::hasKey(PrefKeys::LastReward));
  EXPECT_FALSE(rt::Prefs::hasKey(PrefKeys::LastRewardTime));
  EXPECT_FALSE(rt::Prefs::hasKey(PrefKeys::DebugTime));
  // The reset clears the store at once; day 1 is looked for after a frame.
  frame();
  EXPECT_EQ(rules()->availableReward, 1);
  EXPECT_EQ(due(), StreaklyInterface::kReadyText);
}

TEST_F(DailyRewards, WithoutKeepOpenTheWindowShowsOnlyWhenADayIsDue) {
  storeClaim(1, hours{23});
  open([](Streakly& rules, StreaklyInterface&) { rules.keepOpen = false; });
  EXPECT_FALSE(shown("Calendar/Canvas"));
  // The next day opens while the window is closed; opening it later shows that day as due.
  rt::Time::setTimeScale(0);
  // Completes the 24 hours in one frame, so the tally has to run while the window is closed.
  engine->runFrame(3600);
  EXPECT_FALSE(shown("Calendar/Canvas"));
  // Showing the canvas is enough to refresh the marks; no frame runs before they are read.
  find("Calendar/Canvas")->setActive(true);
  EXPECT_EQ(marked("Available"), std::vector<int>{2});
  EXPECT_EQ(marked("Claimed"), std::vector<int>{1});
  rt::Time::setTimeScale(1);

  rt::Prefs::deleteAll();
  restartApp();
  open([](Streakly& rules, StreaklyInterface&) { rules.keepOpen = false; });
  EXPECT_TRUE(shown("Calendar/Canvas"));
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  // Without keepOpen, closing the pop-up closes the calendar with it.
  ASSERT_TRUE(tap(kPopup + "/CloseRewardButton"));
  EXPECT_FALSE(shown("Calendar/Canvas"));
}

// keepOpen keeps the window up after a claim; it does not open it at launch with nothing to
// claim. The menu's Daily Reward button still opens it (here: shown by hand).
TEST_F(DailyRewards, TheLaunchOpensTheWindowOnlyWithADayDue) {
  storeClaim(1, hours{23});
  open();
  ASSERT_TRUE(rules()->keepOpen);
  EXPECT_FALSE(shown("Calendar/Canvas"));
  find("Calendar/Canvas")->setActive(true);
  EXPECT_EQ(due(), "Come back in 01:00:00 for your next reward");

  rt::Prefs::deleteAll();
  restartApp();
  storeClaim(1, hours{25});
  open();
  EXPECT_TRUE(shown("Calendar/Canvas")) << "day 2 is due";
}

TEST_F(DailyRewards, ConnectionErrorSwitchLeavesTheWindowClosed) {
  // Nothing is stored, so day 1 would normally open the window, and keepOpen is on as well; the
  // error switch outweighs both.
  open([](Streakly& rules, StreaklyInterface&) {
    rules.isErrorConnect = true;
    rules.keepOpen = true;
  });
  EXPECT_TRUE(rules()->isInitialized);
  EXPECT_FALSE(shown("Calendar/Canvas"));
}

TEST_F(DailyRewards, StoredValuesItCannotUseAreLoggedAndTheCalendarGoesOn) {
  // Each unusable value is reported and leads to day 1 with no last day. INT_MAX hours are some
  // 245,000 years, far beyond year 9999, and 20 million hours back from 2026 are about 2,280
  // years, before year 1.
  struct Case {
    const char* what;
    std::function<void()> store;
    const char* logged;
    int due;
    int lastReward;
  } cases[] = {
      {"unreadable claim time",
       [] {
         rt::Prefs::setInt(PrefKeys::LastReward, 3);
         rt::Prefs::setString(PrefKeys::LastRewardTime, "23/12/2026 05:34");
       },
       "\"LastRewardTime\" \"23/12/2026 05:34\" is not a claim time", 1, 0},
      {"a day the calendar does not have",
       [] {
         // The stamp itself is good and 25 hours old, so only the day number can cause the
         // refusal.
         rt::Prefs::setInt(PrefKeys::LastReward, 12);
         rt::Prefs::setString(PrefKeys::LastRewardTime,
                              rt::formatRoundTrip(startMoment() + -hours{25}));
       },
       "\"LastReward\" 12 is not a day of the 7-day calendar", 1, 0},
      {"an offset past the calendar's years",
       [] { rt::Prefs::setInt(PrefKeys::DebugTime, INT_MAX); },
       "\"DebugTime\" of 2147483647 hours leaves the calendar", 1, 0},
      {"an offset to before year 1", [] { rt::Prefs::setInt(PrefKeys::DebugTime, -20'000'000); },
       "\"DebugTime\" of -20000000 hours leaves the calendar", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Prefs::deleteAll();
    c.store();
    restartApp();
    // Started before open, because the messages are written while the calendar loads its values.
    rt::LogCapture log;
    open();
    EXPECT_TRUE(log.contains(c.logged, rt::LogLevel::Error));
    EXPECT_EQ(rules()->availableReward, c.due);
    EXPECT_EQ(rules()->lastReward, c.lastReward);
    EXPECT_EQ(marked("Available"), std::vector<int>{1});
    ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
    // The claim replaces the unusable day with 1.
    EXPECT_EQ(rt::Prefs::getInt(PrefKeys::LastReward), 1);
  }
}

TEST_F(DailyRewards, KeptWindowOutlivesSceneLoadsAndLaterCopiesRemoveThemselves) {
  open();
  Streakly* kept = rules();
  ASSERT_TRUE(tap(kWindow + "/ClaimButton"));
  // Loads the same template again, which brings a second calendar beside the kept one; the copy
  // has to go.
  ASSERT_TRUE(loadScene("DailyRewards.json"));
  frame();
  EXPECT_EQ(engine->findAll<Streakly>().size(), 1u);
  EXPECT_EQ(rules(), kept);
  EXPECT_EQ(cash(), 50) << "the copy claimed nothing";

  // Kept, it would take the rest of another tree with it.
  rt::LogCapture log;
  rt::GameObject* nested = engine->createObject("Nested", engine->createObject("Menu"));
  // Inactive until the component is attached, so it wakes in the setActive(true) below, in its
  // final place under Menu.
  nested->setActive(false);
  nested->addComponent<Streakly>();
  nested->setActive(true);
  EXPECT_TRUE(
      log.contains("Streakly on \"Menu/Nested\" is not a root object; it stays with its scene",
                   rt::LogLevel::Error));
  frame();
  EXPECT_EQ(rules(), kept) << "a later copy never takes over";
  EXPECT_EQ(engine->findAll<Streakly>().size(), 1u);

  // Without isSingleton the calendar goes with its scene.
  restartApp();
  // Built by hand on a restarted app, where no calendar is left to push it out. isSingleton has to
  // be false before it wakes, hence the inactive object.
  rt::GameObject* own = engine->createObject("Calendar");
  own->setActive(false);
  own->addComponent<Streakly>()->isSingleton = false;
  own->setActive(true);
  ASSERT_NE(rules(), nullptr);
  // An empty scene takes the old one's objects away, and the instance reads null afterwards
  // instead of pointing at a removed calendar.
  ASSERT_TRUE(engine->loadSceneText(R"({"objects": []})", "empty"));
  EXPECT_EQ(rules(), nullptr);
}

}  // namespace
