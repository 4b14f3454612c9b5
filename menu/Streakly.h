// The daily-reward rules: which day of the calendar can be claimed now, the claim itself, and
// the stored state behind them ("LastRewardTime", "LastReward", "DebugTime"). A claim opens the
// next day 24 hours later; 48 hours without a claim, or a completed calendar, start it again at
// day 1.
#pragma once

#include <vector>

#include "menu/Reward.h"
#include "menu/StreaklyCore.h"

class Streakly : public StreaklyCore<Streakly> {
 public:
  static constexpr rt::TimeSpan kDay = std::chrono::hours{24};

  std::vector<Reward> rewards;                             // day d is rewards[d - 1]
  rt::DateTime lastRewardTime = rt::DateTime::minValue();  // as last read from the store
  int availableReward = 0;                                 // the day claimable now; 0: none
  int lastReward = 0;                                      // the day claimed last
  bool keepOpen = true;       // keep the window open when nothing is due and after a claim
  Event<int> onClaimPrize;    // the day, for each claim, before anything is stored
  rt::TimeSpan debugTime{0};  // a tester's offset, added to `now`

  void start() override;
  void onAppPause(bool paused) override;

  void CheckRewards();
  void ClaimPrize();
  // The calendar's entry for a day, or null (logged) for a day the calendar does not have.
  const Reward* GetReward(int day) const;
  // Until the next day opens; zero or less once it has.
  rt::TimeSpan GetTimeDifference() const;
  // Forgets every claim (a tester's control).
  void Reset();
  void InitializeTimer();
  void LoadDebugTime();

  rt::DateTime effectiveTime() const { return now + debugTime; }

 private:
  // The stored day, or 0 (logged) when it does not fit this calendar.
  int storedLastReward() const;
};
